#pragma once

#include <string>
#include <vector>

// Fixture workbooks written from tables, as a spreadsheet program writes them
// (every text in the shared-string table):
//
//     support::WriteWorkbook(folder.Path() + "/book.xlsx", {
//         {"Devices", {{"Device Alias", "Protocol"},
//                      {"plc1", "Modbus Master"}}},
//         {"Signals", {{"device_alias", "signal_alias", "", "comment"},
//                      {"plc1", "s1", "", "kept apart"}}},
//     });
namespace support {

/// One sheet: its name and its rows from row 1, each row its cells from
/// column A. An empty text leaves that cell out (no cell at all); an empty row
/// leaves the row out; every other text is written as a string cell, exactly.
struct SheetData {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

/// Writes an XLSX workbook at `path` with `sheets` in their order, replacing
/// an existing file. Throws std::runtime_error when it cannot be written (for
/// example a sheet name a workbook does not allow).
void WriteWorkbook(const std::string& path, const std::vector<SheetData>& sheets);

}  // namespace support
