/*
 * Loads a tab-separated text file as one sheet, named after the file, and finds columns by their
 * header. Read fills the rows, the first of which serves as the header row, and ColumnGet turns a
 * header into an index for the rows below it. Rows keep the length they have in the file, so an
 * index can lie past the end of a shorter row.
 */
#include "pack/SheetSource.h"

#include <fstream>
#include <stdexcept>

namespace {

std::vector<std::string> SplitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type tab = line.find('\t', start);
        // Empty cells are kept so that columns stay aligned: "a", two tabs and "b" give three
        // cells, and a trailing tab gives an empty last one.
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return cells;
        }
        start = tab + 1;
    }
}

std::string StemOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string::size_type dot = name.find_last_of('.');
    // A dot in first place is part of the name, so ".tsv" stays whole; "a.b.tsv" becomes "a.b".
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

SheetSource SheetSource::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot read sheet source " + path + ".");
    }
    SheetSource sheet;
    sheet.name = StemOf(path);
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so Windows line ends leave a carriage return that
        // would stick to the last cell.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // SplitCells would make one empty cell of a blank line; a row without cells marks it as
        // blank and keeps the row numbers in step with the file.
        sheet.rows.push_back(line.empty() ? std::vector<std::string>() : SplitCells(line));
    }
    // The loop ends the same way at the end of the file and on a read error; only this test keeps
    // a half-read sheet from passing as complete.
    if (in.bad()) {
        throw std::runtime_error("Cannot read sheet source " + path + ".");
    }
    if (sheet.rows.empty()) {
        throw std::runtime_error("Sheet source " + path + " holds no row.");
    }
    return sheet;
}

std::size_t SheetSource::ColumnGet(const std::string& header) const {
    // Needs at least one row, which Read ensures. Of two equal headers the first one counts.
    const std::vector<std::string>& headers = rows.front();
    for (std::size_t column = 0; column < headers.size(); ++column) {
        if (headers[column] == header) {
            return column;
        }
    }
    throw std::runtime_error("Sheet " + name + " has no column " + header + ".");
}
