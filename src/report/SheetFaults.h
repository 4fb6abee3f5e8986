#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ErrorRecord.h"

/// The cells at fault of one sheet: every error that names the sheet placed
/// on the cell of its row and column, or on the row's first column when it
/// names no column the sheet has. Rows and columns are 1-based.
class SheetFaults {
public:
    /// A cell of the sheet.
    struct Cell {
        std::int32_t row;
        int column;
    };

    /// Places the errors of `records` that name the sheet `sheet` (letter
    /// case ignored) and a row; `headers` are the sheet's normalised headers
    /// by column number (empty where a column has none).
    SheetFaults(const std::string& sheet, const std::vector<ErrorRecord>& records,
                const std::vector<std::optional<std::string>>& headers);

    /// The comment of the cell at `row` and `column`: the message lines of
    /// every error placed there, one error after another; null when the cell
    /// is not at fault.
    const std::string* CommentFind(std::int32_t row, int column) const;
    /// Every cell at fault with its comment, row by row, column by column.
    const std::map<std::pair<std::int32_t, int>, std::string>& CommentsGet() const;
    /// The cell of records[index], when that error is placed on this sheet.
    std::optional<Cell> PlaceGet(std::size_t index) const;

private:
    std::map<std::pair<std::int32_t, int>, std::string> comments_;
    std::map<std::size_t, Cell> places_;
};
