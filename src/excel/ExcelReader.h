#pragma once

#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "excel/RowTable.h"

/// A workbook or sheet whose content is damaged (not a zip, malformed XML, a
/// shared-string index out of range, a row number beyond 32 bits). Callers that
/// tolerate a missing sheet must not tolerate this.
class DamagedWorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XlsxWorkbook;
class XlsxSheet;
class SheetRows;

/// Opens the input workbook and reads one named sheet at a time into rows
/// keyed by normalised column header.
class ExcelReader {
public:
    ExcelReader();
    ~ExcelReader();
    ExcelReader(const ExcelReader&) = delete;
    ExcelReader& operator=(const ExcelReader&) = delete;

    /// Opens the workbook at `path`; throws std::runtime_error
    /// "Failed to open file - <path>." when it cannot be opened (as a
    /// DamagedWorkbookError when the file is no readable workbook).
    void OpenFile(const std::string& path);
    /// Reads the sheet named `sheetName` (letter case ignored) completely;
    /// throws std::runtime_error when no file is open, the sheet is missing,
    /// or it has no data row, and DamagedWorkbookError "Failed to read sheet
    /// - <name>. <damage>" when the sheet or its shared strings are damaged.
    /// Prints a line for every row without a value that it leaves out. A sheet
    /// read ahead is taken from that read, as if it were read now.
    RowTable SheetRead(const std::string& sheetName);
    /// Starts reading the sheet `sheetName` on another thread, for the next
    /// SheetRead of that name. Other reads wait while it opens its part, and
    /// for all of it when the part streams from the archive.
    void SheetReadAhead(const std::string& sheetName);
    /// The path last passed to OpenFile.
    std::string GetFilePath() const;
    /// The least bytes of each piece when the rest of a sheet after its header
    /// is read in pieces on several threads, unless set: below a few megabytes
    /// one thread reads as fast.
    static constexpr std::size_t kPieceBytes = std::size_t{2} << 20;
    /// Sets the least bytes of a piece (tests make it small, so that small
    /// sheets are read in pieces too).
    static void PieceBytesSet(std::size_t bytes);
    /// A header cell's text as rows are keyed by it: blanks removed, ASCII
    /// letters made lower case.
    static std::string HeaderNormalise(std::string_view text);
    /// Whether a cell's text counts as a value: it holds more than blanks (a
    /// cell of blanks typed far below the data is no value, nor is a row of
    /// such cells a row).
    static bool HoldsValue(std::string_view text);
    /// Records the header cell `text` of `column` in `headers` (normalised
    /// headers by column number); the first header of a column stays.
    static void HeaderPlace(std::vector<std::optional<std::string>>& headers, std::size_t column,
                            std::string_view text);

private:
    /// A sheet as read, with the rows left out for holding no value, and the
    /// failure that ended the read (null when none).
    struct Reading {
        RowTable table;
        std::size_t empty_rows = 0;
        std::exception_ptr failure;
    };

    Reading SheetLoad(const std::string& sheetName);
    static RowTable RowsRead(XlsxSheet& sheet, std::size_t& emptyRows);
    static bool PiecesRead(XlsxSheet& sheet, SheetRows& rows);
    void ReadAheadEnd();

    std::unique_ptr<XlsxWorkbook> file_;
    std::string file_path_;
    std::mutex file_mutex_;  // one use of the archive at a time
    std::string ahead_name_;
    std::future<Reading> ahead_;  // after file_: a read ahead ends before the workbook closes
};
