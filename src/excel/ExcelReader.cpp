#include "excel/ExcelReader.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <unordered_set>
#include <vector>

#include "excel/XlsxSheet.h"
#include "excel/XlsxWorkbook.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

ExcelReader::ExcelReader() = default;

ExcelReader::~ExcelReader() = default;

void ExcelReader::OpenFile(const std::string& path) {
    ReadAheadEnd();
    file_path_ = path;
    file_.reset();
    try {
        file_ = std::make_unique<XlsxWorkbook>(path);
    } catch (const DamagedWorkbookError&) {
        throw DamagedWorkbookError("Failed to open file - " + path + ".");
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Failed to open file - " + path + ".");
    }
}

RowTable ExcelReader::SheetRead(const std::string& sheetName) {
    Reading reading;
    if (ahead_.valid() && ahead_name_ == sheetName) {
        reading = ahead_.get();
    } else {
        reading = SheetLoad(sheetName);
    }
    for (std::size_t row = 0; row < reading.empty_rows; ++row) {
        std::cout << "Found empty row in excel, skipping.\n";
    }
    if (reading.failure) {
        std::rethrow_exception(reading.failure);
    }
    return std::move(reading.table);
}

void ExcelReader::SheetReadAhead(const std::string& sheetName) {
    ReadAheadEnd();
    ahead_name_ = sheetName;
    ahead_ = std::async(std::launch::async, [this, sheetName] { return SheetLoad(sheetName); });
}

void ExcelReader::ReadAheadEnd() {
    if (ahead_.valid()) {
        ahead_.wait();
        ahead_ = {};
    }
}

ExcelReader::Reading ExcelReader::SheetLoad(const std::string& sheetName) {
    const std::lock_guard<std::mutex> lock(file_mutex_);
    Reading reading;
    try {
        if (!file_) {
            throw std::runtime_error("Failed to read sheet. No file is open.");
        }
        try {
            std::unique_ptr<XlsxSheet> sheet = file_->SheetOpen(sheetName);
            if (!sheet) {
                throw std::runtime_error("Failed to open sheet - " + sheetName + ".");
            }
            reading.table = RowsRead(*sheet, reading.empty_rows);
        } catch (const DamagedWorkbookError& damage) {
            throw DamagedWorkbookError("Failed to read sheet - " + sheetName + ". " + damage.what());
        }
        if (reading.table.empty()) {
            throw std::runtime_error("Failed to read any values in sheet - " + sheetName + ".");
        }
    } catch (const std::exception&) {
        reading.failure = std::current_exception();
    }
    return reading;
}

RowTable ExcelReader::RowsRead(XlsxSheet& sheet, std::size_t& emptyRows) {
    RowTable table;
    // Normalised header by column number, from the first row that holds a
    // value; empty when there is none.
    std::vector<std::optional<std::string>> headers;
    std::int32_t headerRow = 0;
    while (headers.empty() && sheet.NextRow()) {
        headerRow = sheet.LastRowIndex();
        headers = HeadersRead(sheet);
    }
    if (headers.empty()) {
        return table;
    }
    // The column id of every headed column number (columns of one header
    // share an id; the first cell of a row in them stays).
    std::vector<SheetColumns::Id> ids(headers.size(), SheetColumns::kNone);
    for (std::size_t column = 0; column < headers.size(); ++column) {
        if (headers[column]) {
            ids[column] = table.ColumnAdd(*headers[column]);
        }
    }
    struct Cell {
        SheetColumns::Id id;
        std::string_view text;
    };
    std::vector<Cell> cells;
    std::unordered_set<std::int32_t> seen;  // every row number, once rows came out of order
    std::string_view text;
    while (sheet.NextRow()) {
        cells.clear();
        bool valueHeaded = false;
        while (sheet.NextCell(text)) {
            const std::size_t column = static_cast<std::size_t>(sheet.LastColumnIndex());
            if (column < ids.size() && ids[column] != SheetColumns::kNone) {
                cells.push_back(Cell{ids[column], text});
                valueHeaded = valueHeaded || HoldsValue(text);
            }
        }
        if (!valueHeaded) {
            ++emptyRows;
            continue;
        }
        // Two rows of one number (which no spreadsheet program writes) would
        // leave one of them out unnoticed. Rows come in ascending order from
        // every writer; a part that has them in another order is read in
        // number order, and its numbers are then checked against all before.
        const std::int32_t number = sheet.LastRowIndex();
        if (seen.empty() && !table.empty() && table.RowAt(table.size() - 1).Number() >= number) {
            seen.insert(headerRow);
            for (const RowMap before : table) {
                seen.insert(before.Number());
            }
        }
        if (number == headerRow || (!seen.empty() && !seen.insert(number).second)) {
            throw DamagedWorkbookError("Row number " + std::to_string(number) + " appears twice.");
        }
        RowMap row = table.RowAdd(number);
        for (const Cell& cell : cells) {
            if (!row.Find(cell.id)) {
                row.Set(cell.id, cell.text);
            }
        }
    }
    if (!seen.empty()) {
        table.RowsSort();
    }
    return table;
}

std::string ExcelReader::GetFilePath() const {
    return file_path_;
}

std::vector<std::optional<std::string>> ExcelReader::HeadersRead(XlsxSheet& sheet) {
    std::vector<std::optional<std::string>> headers;
    bool value = false;
    std::string_view text;
    while (sheet.NextCell(text)) {
        HeaderPlace(headers, static_cast<std::size_t>(sheet.LastColumnIndex()), text);
        value = value || HoldsValue(text);
    }
    if (!value) {
        headers.clear();
    }
    return headers;
}

void ExcelReader::HeaderPlace(std::vector<std::optional<std::string>>& headers, std::size_t column,
                              std::string_view text) {
    if (column >= headers.size()) {
        headers.resize(column + 1);
    }
    if (!headers[column]) {
        headers[column] = HeaderNormalise(text);
    }
}

bool ExcelReader::HoldsValue(std::string_view text) {
    return !std::all_of(text.begin(), text.end(), IsBlank);
}

std::string ExcelReader::HeaderNormalise(std::string_view text) {
    std::string header;
    header.reserve(text.size());
    for (char c : text) {
        if (IsBlank(c)) {
            continue;
        }
        header += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return header;
}
