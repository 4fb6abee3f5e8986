#pragma once

#include <string>
#include <vector>

/// One sheet of a workbook kept as text: its name and its rows from row 1,
/// each row its cells from column A. An empty text is a cell without value.
struct SheetSource {
    std::string name;
    std::vector<std::vector<std::string>> rows;
    /// Per column: a note shown on its header cell; empty or missing for none.
    std::vector<std::string> notes = {};
    /// Per column: the only values its cells take, offered as a drop-down
    /// list; empty or missing for any value.
    std::vector<std::vector<std::string>> choices = {};

    /// Reads a sheet source file: one row per line, cells separated by tabs,
    /// no quoting; the sheet is named after the file name without its
    /// extension. Throws std::runtime_error when the file cannot be read or
    /// holds no row.
    static SheetSource Read(const std::string& path);

    /// Column index of the header cell `header` in the first row; throws
    /// std::runtime_error when the sheet has no such header.
    std::size_t ColumnGet(const std::string& header) const;
};
