#include "excel/ExcelReader.h"

#include <iostream>
#include <optional>
#include <vector>

#include "excel/XlsxSheet.h"
#include "excel/XlsxWorkbook.h"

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
    if (!sheet.NextRow()) {
        return table;
    }
    // Normalised header by column number; the first header of a column stays.
    std::vector<std::optional<std::string>> headers;
    std::string_view text;
    while (sheet.NextCell(text)) {
        std::size_t column = static_cast<std::size_t>(sheet.LastColumnIndex());
        if (column >= headers.size()) {
            headers.resize(column + 1);
        }
        if (!headers[column]) {
            headers[column] = HeaderNormalise(text);
        }
    }
    while (sheet.NextRow()) {
        RowMap row;
        while (sheet.NextCell(text)) {
            std::size_t column = static_cast<std::size_t>(sheet.LastColumnIndex());
            if (column < headers.size() && headers[column]) {
                row.try_emplace(*headers[column], text);
            }
        }
        if (row.empty()) {
            std::cout << "Found empty row in excel, skipping.\n";
        } else {
            table.try_emplace(table.end(), sheet.LastRowIndex(), std::move(row));
        }
    }
    return table;
}

std::string ExcelReader::GetFilePath() const {
    return file_path_;
}

std::string ExcelReader::HeaderNormalise(std::string_view text) {
    std::string header;
    header.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        header += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return header;
}
