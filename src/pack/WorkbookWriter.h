#pragma once

#include <string>
#include <vector>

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
};

