#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "excel/RowTable.h"

class XlsxSheet;

/// Makes a sheet's table from the rows an XlsxSheet gives: the first row with
/// a value is the header, whose normalised texts name the columns; a later
/// row keeps its cells in headed columns (the first cell of a row in columns
/// of one header) and is left out, and counted, when none of them holds a
/// value. The rest of a sheet is read either at once or in pieces, each into
/// a SheetRows of its own, which are then joined in order.
class SheetRows {
public:
    /// Reads the rows of `sheet` up to the first with a value, the header;
    /// false when no row has one.
    bool HeaderRead(XlsxSheet& sheet);
    /// Rows for a piece of the same sheet: this header, no rows.
    SheetRows PieceStart() const;
    /// Reads the rest of `sheet`. Rows out of order are put in number order;
    /// throws DamagedWorkbookError "Row number <n> appears twice." when two
    /// rows (the header among them) have one number.
    void RestRead(XlsxSheet& sheet);
    /// Reads the piece `piece` of the sheet; false when it meets what it
    /// cannot decide alone: a row whose number does not ascend, or
    /// XmlScanner::GiveUp. The rows read are then of no use.
    bool PieceRead(XlsxSheet& piece);
    /// Whether the rows of `pieces`, read in order, ascend throughout, so that
    /// joining them gives what reading them at once gives.
    static bool Ascending(const std::vector<SheetRows>& pieces);
    /// Appends the rows of `pieces` in order to these rows, which hold the
    /// header only and made each piece by PieceStart.
    void Join(std::vector<SheetRows>&& pieces);

    /// The table read; these rows are empty afterwards.
    RowTable TableTake();
    /// How many rows after the header were left out for holding no value.
    std::size_t EmptyRowsGet() const;

private:
    enum class Order { Any, Ascending };
    struct Cell {
        SheetColumns::Id id;
        std::string_view text;
    };

    bool RowTake(XlsxSheet& sheet, Order order);

    RowTable table_;
    // The column id of every headed column number (kNone for the others).
    std::vector<SheetColumns::Id> ids_;
    std::int32_t header_row_ = 0;
    std::size_t empty_rows_ = 0;
    // Every row number, once rows came out of order.
    std::unordered_set<std::int32_t> seen_;
    std::vector<Cell> cells_;
};
