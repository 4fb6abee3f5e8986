/*
 * Writes tables of text to an XLSX file through libxlsxwriter, one worksheet for each table. The
 * first failure is remembered as text and stops the writing, and it is thrown only after the
 * workbook has been closed.
 */
#include "support/WorkbookBuilder.h"

#include <stdexcept>

#include <xlsxwriter.h>

namespace support {

void WriteWorkbook(const std::string& path, const std::vector<SheetData>& sheets) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        throw std::runtime_error("Cannot create workbook " + path + ".");
    }
    std::string failure;
    for (const SheetData& sheet : sheets) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
        if (worksheet == nullptr) {
            failure = "Cannot add sheet \"" + sheet.name + "\" to " + path + ".";
            break;
        }
        // The row loop also tests failure, since the break below leaves only the cell loop.
        for (std::size_t row = 0; row < sheet.rows.size() && failure.empty(); ++row) {
            for (std::size_t column = 0; column < sheet.rows[row].size(); ++column) {
                const std::string& text = sheet.rows[row][column];
                if (text.empty()) {
                    continue;
                }
                lxw_error error = worksheet_write_string(worksheet, static_cast<lxw_row_t>(row),
                                                         static_cast<lxw_col_t>(column), text.c_str(), nullptr);
                if (error != LXW_NO_ERROR) {
                    failure = "Cannot write a cell of sheet \"" + sheet.name + "\": " + lxw_strerror(error) + ".";
                    break;
                }
            }
        }
        if (!failure.empty()) {
            break;
        }
    }
    // Closing is what writes the file and frees the workbook, so it also runs after a failure;
    // throwing earlier would leak it. An error from closing is reported only if nothing failed
    // before.
    lxw_error closed = workbook_close(workbook);
    if (failure.empty() && closed != LXW_NO_ERROR) {
        failure = "Cannot write workbook " + path + ": " + lxw_strerror(closed) + ".";
    }
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
}

}  // namespace support
