/*
 * Places a run's errors on the cells of one sheet. The constructor does all the work and fills two
 * maps: the message text by cell, and the cell by the error's index in the full record list. The
 * getters only look things up in them, so an error skipped by the constructor has no place.
 */
#include "report/SheetFaults.h"

#include "app/StringFunc.h"

SheetFaults::SheetFaults(const std::string& sheet, const std::vector<ErrorRecord>& records,
                         const std::vector<std::optional<std::string>>& headers) {
    // The first column of a headed column, where an error without a column
    // of the sheet marks its row.
    int firstColumn = 1;
    std::map<std::string, int> columns;
    // Runs from the last column down to 1, so the leftmost of duplicate headers wins and
    // firstColumn ends on the leftmost headed column. Without headers it stays 1.
    for (std::size_t column = headers.size(); column-- > 1;) {
        if (headers[column]) {
            columns[*headers[column]] = static_cast<int>(column);
            firstColumn = static_cast<int>(column);
        }
    }
    const std::string sheetName = StringFunc::ToLower(sheet);
    for (std::size_t index = 0; index < records.size(); ++index) {
        const ErrorRecord& record = records[index];
        if (record.row < 1 || StringFunc::ToLower(record.sheet) != sheetName) {
            continue;
        }
        const auto column = columns.find(record.column);
        const Cell cell{record.row, column == columns.end() ? firstColumn : column->second};
        places_.emplace(index, cell);
        // Creates the entry even for an error without message lines, so its cell still counts as
        // at fault.
        std::string& comment = comments_[{cell.row, cell.column}];
        for (const std::string& line : record.lines) {
            comment += comment.empty() ? "" : "\n";
            comment += line;
        }
    }
}

const std::string* SheetFaults::CommentFind(std::int32_t row, int column) const {
    const auto found = comments_.find({row, column});
    return found == comments_.end() ? nullptr : &found->second;
}

const std::map<std::pair<std::int32_t, int>, std::string>& SheetFaults::CommentsGet() const {
    return comments_;
}

std::optional<SheetFaults::Cell> SheetFaults::PlaceGet(std::size_t index) const {
    const auto found = places_.find(index);
    if (found == places_.end()) {
        return std::nullopt;
    }
    return found->second;
}
