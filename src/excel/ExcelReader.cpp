#include "excel/ExcelReader.h"

#include <algorithm>
#include <iostream>
#include <tuple>
#include <optional>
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
    if (!file_) {
        throw std::runtime_error("Failed to read sheet. No file is open.");
    }
    RowTable table;
    try {
        std::unique_ptr<XlsxSheet> sheet = file_->SheetOpen(sheetName);
        if (!sheet) {
            throw std::runtime_error("Failed to open sheet - " + sheetName + ".");
        }
        table = SheetRead(*sheet);
    } catch (const DamagedWorkbookError& damage) {
        throw DamagedWorkbookError("Failed to read sheet - " + sheetName + ". " + damage.what());
    }
    if (table.empty()) {
        throw std::runtime_error("Failed to read any values in sheet - " + sheetName + ".");
    }
    return table;
}

RowTable ExcelReader::SheetRead(XlsxSheet& sheet) {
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
    // A row's cells are put into its map in header order, each at the map's
    // end, which spares the tree its search: `ranks` gives every headed
    // column the place of its header among the sorted headers (equal headers
    // share a place), and the cells sorted by (place, order of delivery) keep
    // the first cell of a header.
    std::vector<const std::string*> sorted;
    for (const auto& header : headers) {
        if (header) {
            sorted.push_back(&*header);
        }
    }
    std::sort(sorted.begin(), sorted.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const std::string* a, const std::string* b) { return *a == *b; }),
                 sorted.end());
    std::vector<int> ranks(headers.size(), -1);
    for (std::size_t column = 0; column < headers.size(); ++column) {
        if (headers[column]) {
            ranks[column] = static_cast<int>(
                std::lower_bound(sorted.begin(), sorted.end(), &*headers[column],
                                 [](const std::string* a, const std::string* b) { return *a < *b; }) -
                sorted.begin());
        }
    }
    struct Cell {
        int rank;
        std::size_t order;
        std::string_view text;
    };
    std::vector<Cell> cells;
    std::string_view text;
    while (sheet.NextRow()) {
        cells.clear();
        bool valueHeaded = false;
        while (sheet.NextCell(text)) {
            std::size_t column = static_cast<std::size_t>(sheet.LastColumnIndex());
            if (column < ranks.size() && ranks[column] >= 0) {
                cells.push_back(Cell{ranks[column], cells.size(), text});
                valueHeaded = valueHeaded || HoldsValue(text);
            }
        }
        if (!valueHeaded) {
            std::cout << "Found empty row in excel, skipping.\n";
            continue;
        }
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
        });
        RowMap row;
        int last = -1;
        for (const Cell& cell : cells) {
            if (cell.rank != last) {
                row.emplace_hint(row.end(), std::piecewise_construct, std::forward_as_tuple(*sorted[cell.rank]),
                                 std::forward_as_tuple(cell.text));
                last = cell.rank;
            }
        }
        // Two rows of one number (which no spreadsheet program writes) would
        // leave one of them out unnoticed.
        const std::int32_t number = sheet.LastRowIndex();
        const std::size_t rows = table.size();
        table.try_emplace(table.end(), number, std::move(row));
        if (number == headerRow || table.size() == rows) {
            throw DamagedWorkbookError("Row number " + std::to_string(number) + " appears twice.");
        }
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
