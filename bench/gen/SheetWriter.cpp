/*
 * Maps normalised column titles to positions and writes cells into the current row through
 * libxlsxwriter. The constructor writes the header as row 0 and fills the map; RowBegin then moves
 * down, and the cell methods look their column up. Library errors become exceptions through Check.
 */
#include "SheetWriter.h"

#include <cctype>
#include <stdexcept>

namespace {

std::string Normalise(const std::string& title) {
    std::string name;
    // The cast matters: tolower is undefined for negative char values, such as UTF-8 bytes.
    for (char c : title) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

}  // namespace

SheetWriter::SheetWriter(lxw_workbook* workbook, const std::string& name, const std::vector<std::string>& titles)
    : sheet_(workbook_add_worksheet(workbook, name.c_str())) {
    if (sheet_ == nullptr) {
        throw std::runtime_error("cannot add sheet " + name);
    }
    for (lxw_col_t column = 0; column < titles.size(); ++column) {
        columns_.emplace(Normalise(titles[column]), column);
        Check(worksheet_write_string(sheet_, 0, column, titles[column].c_str(), nullptr));
    }
}

void SheetWriter::RowBegin() {
    // Row 0 is the header, so this must precede the first data cell.
    ++row_;
}

void SheetWriter::Text(const std::string& column, const std::string& value) {
    Check(worksheet_write_string(sheet_, row_, ColumnGet(column), value.c_str(), nullptr));
}

void SheetWriter::Number(const std::string& column, double value) {
    Check(worksheet_write_number(sheet_, row_, ColumnGet(column), value, nullptr));
}

void SheetWriter::Formula(const std::string& column, const std::string& formula, const std::string& result) {
    Check(worksheet_write_formula_str(sheet_, row_, ColumnGet(column), formula.c_str(), nullptr, result.c_str()));
}

std::string SheetWriter::CellReference(const std::string& column) const {
    std::string letters;
    // Letters have no zero digit, hence the minus one in each step: column index 26 gives 27, then
    // 1, and so "AA".
    for (unsigned number = ColumnGet(column) + 1u; number > 0; number = (number - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (number - 1) % 26));
    }
    return letters + std::to_string(row_ + 1);
}

lxw_row_t SheetWriter::RowsGet() const {
    return row_;
}

lxw_col_t SheetWriter::ColumnGet(const std::string& column) const {
    auto found = columns_.find(column);
    if (found == columns_.end()) {
        // The key must already be normalised; "Device_Alias" is not found.
        throw std::logic_error("no column " + column);
    }
    return found->second;
}

void SheetWriter::Check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        throw std::runtime_error(std::string("xlsx writing failed: ") + lxw_strerror(error));
    }
}
