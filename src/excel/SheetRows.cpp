#include "excel/SheetRows.h"

#include <optional>
#include <string>

#include "excel/ExcelReader.h"
#include "excel/XlsxSheet.h"
#include "excel/XmlScanner.h"

bool SheetRows::HeaderRead(XlsxSheet& sheet) {
    // Normalised header by column number, from the first row that holds a
    // value; empty when there is none.
    std::vector<std::optional<std::string>> headers;
    std::string_view text;
    while (headers.empty() && sheet.NextRow()) {
        header_row_ = sheet.LastRowIndex();
        bool value = false;
        while (sheet.NextCell(text)) {
            ExcelReader::HeaderPlace(headers, static_cast<std::size_t>(sheet.LastColumnIndex()), text);
            value = value || ExcelReader::HoldsValue(text);
        }
        if (!value) {
            headers.clear();
        }
    }
    // Columns of one header share an id.
    ids_.assign(headers.size(), SheetColumns::kNone);
    for (std::size_t column = 0; column < headers.size(); ++column) {
        if (headers[column]) {
            ids_[column] = table_.ColumnAdd(*headers[column]);
        }
    }
    return !headers.empty();
}

SheetRows SheetRows::PieceStart() const {
    SheetRows piece;
    for (SheetColumns::Id id = 0; id < table_.Columns().Count(); ++id) {
        piece.table_.ColumnAdd(table_.Columns().NameGet(id));
    }
    piece.ids_ = ids_;
    piece.header_row_ = header_row_;
    return piece;
}

void SheetRows::RestRead(XlsxSheet& sheet) {
    while (sheet.NextRow()) {
        RowTake(sheet, Order::Any);
    }
    if (!seen_.empty()) {
        table_.RowsSort();
    }
}

bool SheetRows::PieceRead(XlsxSheet& piece) {
    try {
        while (piece.NextRow()) {
            if (!RowTake(piece, Order::Ascending)) {
                return false;
            }
        }
    } catch (const XmlScanner::GiveUp&) {
        return false;
    }
    return true;
}

bool SheetRows::Ascending(const std::vector<SheetRows>& pieces) {
    std::optional<std::int32_t> last;
    for (const SheetRows& piece : pieces) {
        if (piece.table_.empty()) {
            continue;
        }
        if (last && piece.table_.RowAt(0).Number() <= *last) {
            return false;
        }
        last = piece.table_.RowAt(piece.table_.size() - 1).Number();
    }
    return true;
}

void SheetRows::Join(std::vector<SheetRows>&& pieces) {
    std::size_t rows = 0;
    for (const SheetRows& piece : pieces) {
        rows += piece.table_.size();
    }
    for (SheetRows& piece : pieces) {
        table_.RowsAppend(std::move(piece.table_));
        table_.RowsReserve(rows);
        empty_rows_ += piece.empty_rows_;
        piece = SheetRows();
    }
}

RowTable SheetRows::TableTake() {
    return std::move(table_);
}

std::size_t SheetRows::EmptyRowsGet() const {
    return empty_rows_;
}

// Adds the current row of `sheet`, or counts it empty; false, adding nothing,
// for a row that does not ascend when `order` asks for ascending rows.
bool SheetRows::RowTake(XlsxSheet& sheet, Order order) {
    cells_.clear();
    bool valueHeaded = false;
    std::string_view text;
    while (sheet.NextCell(text)) {
        const std::size_t column = static_cast<std::size_t>(sheet.LastColumnIndex());
        if (column < ids_.size() && ids_[column] != SheetColumns::kNone) {
            cells_.push_back(Cell{ids_[column], text});
            valueHeaded = valueHeaded || ExcelReader::HoldsValue(text);
        }
    }
    if (!valueHeaded) {
        ++empty_rows_;
        return true;
    }
    // Two rows of one number (which no spreadsheet program writes) would
    // leave one of them out unnoticed. Rows come in ascending order from
    // every writer; a part that has them in another order is read in number
    // order, and its numbers are then checked against all before.
    const std::int32_t number = sheet.LastRowIndex();
    const bool ascends = table_.empty() || table_.RowAt(table_.size() - 1).Number() < number;
    if (order == Order::Ascending && (!ascends || number == header_row_)) {
        return false;
    }
    if (seen_.empty() && !ascends) {
        seen_.insert(header_row_);
        for (const RowMap before : table_) {
            seen_.insert(before.Number());
        }
    }
    if (number == header_row_ || (!seen_.empty() && !seen_.insert(number).second)) {
        throw DamagedWorkbookError("Row number " + std::to_string(number) + " appears twice.");
    }
    RowMap row = table_.RowAdd(number);
    for (const Cell& cell : cells_) {
        if (!row.Find(cell.id)) {
            row.Set(cell.id, cell.text);
        }
    }
    return true;
}
