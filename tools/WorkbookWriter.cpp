/*
 * Builds an XLSX file from sheets of text rows with libxlsxwriter. The public write call creates
 * the workbook, sets its properties and one shared bold header format, then adds the sheets in the
 * order given. Each non-empty cell below the first row becomes a number only if the number test
 * shows that its text would come back unchanged; otherwise it stays a string. Library errors
 * become std::runtime_error, and the workbook is closed on both the normal and the exception path.
 */
#include "WorkbookWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <xlsxwriter.h>

namespace tools {
namespace {

// Creation time written into the document properties; a fixed value keeps
// the bytes of the file a function of its content alone.
constexpr time_t kCreated = 1704067200;  // 2024-01-01 00:00:00 UTC
constexpr double kMaximumColumnWidth = 60.0;

void Check(lxw_error error, const std::string& what) {
    if (error != LXW_NO_ERROR) {
        throw std::runtime_error("Cannot " + what + ": " + lxw_strerror(error) + ".");
    }
}

// Characters shown per column, counting a UTF-8 sequence as one.
std::size_t DisplayLength(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so only the other bytes are counted: "é" is
    // C3 A9 and counts as 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void WriteSheet(lxw_workbook* workbook, lxw_format* headerFormat, const SheetSource& sheet) {
    // The library returns null for a name it rejects, such as one already used in this workbook.
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
    if (worksheet == nullptr) {
        throw std::runtime_error("Cannot add the sheet " + sheet.name + ".");
    }
    std::vector<std::size_t> widths;
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        const std::vector<std::string>& cells = sheet.rows[row];
        // Rows may differ in length. Taking the maximum keeps a shorter row from dropping the
        // widths gathered so far.
        widths.resize(std::max(widths.size(), cells.size()), 0);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const std::string& text = cells[column];
            // An empty text writes no cell, but its column still has an entry in widths and so
            // counts for the sizing and the filter range.
            if (text.empty()) {
                continue;
            }
            const auto r = static_cast<lxw_row_t>(row);
            const auto c = static_cast<lxw_col_t>(column);
            lxw_format* format = row == 0 ? headerFormat : nullptr;
            const lxw_error error = row > 0 && WorkbookWriter::IsNumberText(text)
                                        ? worksheet_write_number(worksheet, r, c, std::strtod(text.c_str(), nullptr), format)
                                        : worksheet_write_string(worksheet, r, c, text.c_str(), format);
            Check(error, "write a cell of the sheet " + sheet.name);
            widths[column] = std::max(widths[column], DisplayLength(text));
        }
    }
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // Two characters of padding are added before the cap, so a longest text of 5 gives 7, and
        // 58 or more gives 60.
        const double width = std::min(kMaximumColumnWidth, static_cast<double>(widths[column]) + 2.0);
        Check(worksheet_set_column(worksheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                   width, nullptr),
              "size a column of the sheet " + sheet.name);
    }
    worksheet_freeze_panes(worksheet, 1, 0);
    // The range is zero-based and inclusive: 3 rows of 2 columns give (0, 0) to (2, 1). A sheet
    // with only a header gets no filter.
    if (!widths.empty() && sheet.rows.size() > 1) {
        Check(worksheet_autofilter(worksheet, 0, 0, static_cast<lxw_row_t>(sheet.rows.size() - 1),
                                   static_cast<lxw_col_t>(widths.size() - 1)),
              "filter the sheet " + sheet.name);
    }
}

}  // namespace

bool WorkbookWriter::IsNumberText(const std::string& text) {
    // Leading zeros, signs other than "-", blanks and exponents would not
    // survive the trip through a number cell, nor would more than 15 digits.
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    const std::size_t integerStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    const std::size_t integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0')) {
        return false;
    }
    if (i < text.size()) {
        if (text[i] != '.' || i + 1 == text.size()) {
            return false;
        }
        for (++i; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
        }
        // "1.50" would come back as "1.5". Whole numbers such as "10" never reach this test.
        if (text.back() == '0') {
            return false;
        }
    }
    // The length leaves out the sign but includes the decimal point.
    if (text.size() - integerStart > 16) {
        return false;
    }
    // The cell stores the number as "%.16G" prints it; keep only texts that
    // come back identical.
    char stored[64];
    // This also rejects small values that print with an exponent: "0.00001" comes back as "1E-05".
    std::snprintf(stored, sizeof stored, "%.16G", std::strtod(text.c_str(), nullptr));
    return text == stored;
}

void WorkbookWriter::Write(const std::string& path, const std::vector<SheetSource>& sheets) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        throw std::runtime_error("Cannot create the workbook " + path + ".");
    }
    try {
        lxw_doc_properties properties = {};
        properties.created = kCreated;
        Check(workbook_set_properties(workbook, &properties), "set the workbook properties");
        lxw_format* headerFormat = workbook_add_format(workbook);
        format_set_bold(headerFormat);
        for (const SheetSource& sheet : sheets) {
            WriteSheet(workbook, headerFormat, sheet);
        }
    } catch (...) {
        // Closing also frees the workbook and the formats it owns. The result is ignored so that
        // the first error reaches the caller.
        workbook_close(workbook);
        throw;
    }
    // This stays outside the try block because workbook_close frees the workbook even when it
    // fails, and the handler would close it a second time.
    Check(workbook_close(workbook), "write the workbook " + path);
}

}  // namespace tools
