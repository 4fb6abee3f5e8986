#pragma once

#include <string>
#include <vector>

#include <xlsxwriter.h>

#include "pack/SheetSource.h"

/// Writes sheet sources as an XLSX workbook that a spreadsheet program shows
/// well (bold, frozen and filtered header row, columns sized to their texts,
/// notes on headers, drop-down lists where a column has fixed values) and
/// from which the converter reads back exactly the source texts. The same
/// sheets always give the same bytes.
class WorkbookWriter {
public:
    /// Writes `sheets`, in their order, into a workbook at `path`, replacing
    /// an existing file; throws std::runtime_error when it cannot.
    static void Write(const std::string& path, const std::vector<SheetSource>& sheets);

    /// True when `text` is written as a number cell: a decimal number that a
    /// number cell stores with exactly these characters, so that it reads
    /// back unchanged.
    static bool IsNumberText(const std::string& text);

    /// The pieces of writing a workbook with the library that the writers of
    /// this program share. Each throws std::runtime_error "Cannot <what>:
    /// <the library's reason>." when the library fails.
    /// Throws as above unless `error` is no error.
    static void Check(lxw_error error, const std::string& what);
    /// Sets the document properties: a fixed creation time keeps the bytes of
    /// a file a function of its content alone.
    static void PropertiesSet(lxw_workbook* workbook);
    /// Writes `text` into the cell (0-based), as a number when `asNumber` and
    /// IsNumberText, else as a string; `what` ends the failure's text.
    static void CellWrite(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const std::string& text,
                          lxw_format* format, bool asNumber, const std::string& what);
    /// Writes `note` as the comment of the cell (0-based), sized to its text.
    static void NoteWrite(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const std::string& note,
                          const std::string& what);
};
