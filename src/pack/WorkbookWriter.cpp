/*
 * Turns sheet sources into one XLSX file through libxlsxwriter, with shared steps for error
 * checks, cells and notes. Write opens the workbook, adds the source sheets, then hands each to
 * WriteSheet, which writes cells, column widths, notes, drop-down lists, the frozen header and the
 * filter in that order. One ListsSheet serves the whole run and takes the drop-down lists that
 * cannot be stored inline. Error codes passed to Check become exceptions, and Write closes the
 * workbook on the failing path as well as on the good one.
 */
#include "pack/WorkbookWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <xlsxwriter.h>

namespace {

// Creation time written into the document properties: a fixed value keeps
// the bytes of the file a function of its content alone.
constexpr time_t kCreated = 1704067200;  // 2024-01-01 00:00:00 UTC
constexpr double kMaximumColumnWidth = 60.0;

// Characters shown per column, counting a UTF-8 sequence as one.
std::size_t DisplayLength(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Excel keeps a drop-down list given inline to this many characters, its
// items separated by commas; longer lists, and items holding a comma, are
// kept in a hidden sheet of lists instead.
constexpr std::size_t kInlineListLength = 255;
const char* const kListsSheet = "Lists";
constexpr lxw_row_t kNoteLineHeight = 15;
constexpr std::size_t kNoteLineLength = 60;

// Needs at least one choice: with none, `length - 1` would wrap to a huge value. Each item is
// counted with a separator and the last separator is taken off again, so "On" and "Off" give 3 + 4
// - 1 = 6. Sizes are in bytes, so accented texts reach the limit sooner than their character
// count.
bool FitsInline(const std::vector<std::string>& choices) {
    std::size_t length = 0;
    for (const std::string& choice : choices) {
        if (choice.find(',') != std::string::npos) {
            return false;
        }
        length += choice.size() + 1;
    }
    return length - 1 <= kInlineListLength;
}

// The sheet of lists, one column per list that does not fit inline; made on
// first need, after the sheets that use it.
class ListsSheet {
public:
    explicit ListsSheet(lxw_workbook* workbook) : workbook_(workbook) {}

    // The formula of a range holding `choices`.
    std::string Add(const std::vector<std::string>& choices) {
        if (worksheet_ == nullptr) {
            worksheet_ = workbook_add_worksheet(workbook_, kListsSheet);
            // The library refuses a sheet name already in use, so a source sheet called "Lists"
            // leads to this exception.
            if (worksheet_ == nullptr) {
                throw std::runtime_error(std::string("Cannot add the sheet ") + kListsSheet + ".");
            }
            worksheet_hide(worksheet_);
        }
        for (std::size_t row = 0; row < choices.size(); ++row) {
            WorkbookWriter::Check(worksheet_write_string(worksheet_, static_cast<lxw_row_t>(row), column_,
                                                         choices[row].c_str(), nullptr),
                                  std::string("write the sheet ") + kListsSheet);
        }
        char range[64];
        // A first list of three items gives "=Lists!$A$1:$A$3", and the next list goes to column
        // B. The list must not be empty, because the last row is its size minus one.
        lxw_rowcol_to_range_abs(range, 0, column_, static_cast<lxw_row_t>(choices.size() - 1), column_);
        ++column_;
        return std::string("=") + kListsSheet + "!" + range;
    }

private:
    lxw_workbook* workbook_;
    lxw_worksheet* worksheet_ = nullptr;
    lxw_col_t column_ = 0;
};

void WriteChoices(lxw_worksheet* worksheet, lxw_col_t column, const std::vector<std::string>& choices,
                  ListsSheet& lists, const std::string& sheet) {
    // `validation` holds only pointers, so `items` and `formula` are declared outside the branches
    // to stay alive until the library call below has read them.
    lxw_data_validation validation = {};
    std::vector<char*> items;
    std::string formula;
    if (FitsInline(choices)) {
        validation.validate = LXW_VALIDATION_TYPE_LIST;
        for (const std::string& choice : choices) {
            items.push_back(const_cast<char*>(choice.c_str()));
        }
        // The library finds the end of the list by this null pointer.
        items.push_back(nullptr);
        validation.value_list = items.data();
    } else {
        validation.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        formula = lists.Add(choices);
        validation.value_formula = const_cast<char*>(formula.c_str());
    }
    // Starts below the header and runs to the last row a sheet can have, so rows typed in later
    // get the list too.
    WorkbookWriter::Check(worksheet_data_validation_range(worksheet, 1, column, LXW_ROW_MAX - 1, column, &validation),
                          "add a drop-down list to the sheet " + sheet);
}

void WriteSheet(lxw_worksheet* worksheet, lxw_format* headerFormat, const SheetSource& sheet, ListsSheet& lists) {
    std::vector<std::size_t> widths;
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        const std::vector<std::string>& cells = sheet.rows[row];
        widths.resize(std::max(widths.size(), cells.size()), 0);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const std::string& text = cells[column];
            // An empty text writes no cell, yet its column still counts in `widths` and so is
            // sized and filtered.
            if (text.empty()) {
                continue;
            }
            // Header texts stay strings even when they look like numbers; only later rows may
            // become number cells.
            WorkbookWriter::CellWrite(worksheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), text,
                                      row == 0 ? headerFormat : nullptr, row > 0,
                                      "write a cell of the sheet " + sheet.name);
            widths[column] = std::max(widths[column], DisplayLength(text));
        }
    }
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // Two characters of margin, up to the limit: a longest text of 10 gives 12, one of 80
        // gives 60.
        const double width = std::min(kMaximumColumnWidth, static_cast<double>(widths[column]) + 2.0);
        WorkbookWriter::Check(worksheet_set_column(worksheet, static_cast<lxw_col_t>(column),
                                                   static_cast<lxw_col_t>(column), width, nullptr),
                              "size a column of the sheet " + sheet.name);
    }
    for (std::size_t column = 0; column < sheet.notes.size(); ++column) {
        if (!sheet.notes[column].empty()) {
            WorkbookWriter::NoteWrite(worksheet, 0, static_cast<lxw_col_t>(column), sheet.notes[column],
                                      "note a header of the sheet " + sheet.name);
        }
    }
    for (std::size_t column = 0; column < sheet.choices.size(); ++column) {
        if (!sheet.choices[column].empty()) {
            WriteChoices(worksheet, static_cast<lxw_col_t>(column), sheet.choices[column], lists, sheet.name);
        }
    }
    worksheet_freeze_panes(worksheet, 1, 0);
    // A sheet with only a header gets no filter. The test on `widths` also keeps `widths.size() -
    // 1` from wrapping when the rows hold no cells.
    if (!widths.empty() && sheet.rows.size() > 1) {
        WorkbookWriter::Check(worksheet_autofilter(worksheet, 0, 0, static_cast<lxw_row_t>(sheet.rows.size() - 1),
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
    // "0" and "0.5" pass this test, "007" and ".5" do not.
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
        // "1.50" would come back as "1.5", so it stays text.
        if (text.back() == '0') {
            return false;
        }
    }
    if (text.size() - integerStart > 16) {
        return false;
    }
    // The cell stores the number as "%.16G" prints it; keep only texts that
    // come back identical.
    char stored[64];
    // Catches what the checks above let through: "0.00001" would be printed as "1E-05", so it
    // stays a string.
    std::snprintf(stored, sizeof stored, "%.16G", std::strtod(text.c_str(), nullptr));
    return text == stored;
}

void WorkbookWriter::Write(const std::string& path, const std::vector<SheetSource>& sheets) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        throw std::runtime_error("Cannot create the workbook " + path + ".");
    }
    try {
        PropertiesSet(workbook);
        lxw_format* headerFormat = workbook_add_format(workbook);
        format_set_bold(headerFormat);
        // Every sheet is added before any is written, so that a sheet of
        // lists, when one is needed, comes after them.
        std::vector<lxw_worksheet*> worksheets;
        for (const SheetSource& sheet : sheets) {
            worksheets.push_back(workbook_add_worksheet(workbook, sheet.name.c_str()));
            if (worksheets.back() == nullptr) {
                throw std::runtime_error("Cannot add the sheet " + sheet.name + ".");
            }
        }
        // Shared by all sheets because it keeps the next free column; one per sheet would try to
        // add the same sheet name twice.
        ListsSheet lists(workbook);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            WriteSheet(worksheets[i], headerFormat, sheets[i], lists);
        }
    } catch (...) {
        // Closing is also what frees the workbook. Its result is dropped so that the caller gets
        // the first error.
        workbook_close(workbook);
        throw;
    }
    // Stands outside the try block: the close frees the workbook even when it fails, and the
    // handler above would then close it a second time.
    WorkbookWriter::Check(workbook_close(workbook), "write the workbook " + path);
}

void WorkbookWriter::Check(lxw_error error, const std::string& what) {
    if (error != LXW_NO_ERROR) {
        throw std::runtime_error("Cannot " + what + ": " + lxw_strerror(error) + ".");
    }
}

void WorkbookWriter::PropertiesSet(lxw_workbook* workbook) {
    lxw_doc_properties properties = {};
    properties.created = kCreated;
    WorkbookWriter::Check(workbook_set_properties(workbook, &properties), "set the workbook properties");
}

void WorkbookWriter::CellWrite(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const std::string& text,
                               lxw_format* format, bool asNumber, const std::string& what) {
    const lxw_error error =
        asNumber && IsNumberText(text)
            ? worksheet_write_number(worksheet, row, column, std::strtod(text.c_str(), nullptr), format)
            : worksheet_write_string(worksheet, row, column, text.c_str(), format);
    WorkbookWriter::Check(error, what);
}

void WorkbookWriter::NoteWrite(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const std::string& note,
                               const std::string& what) {
    lxw_comment_options options = {};
    options.width = 420;
    // A line is taken as 60 bytes, and each line break adds one more. A note of 130 bytes with one
    // break gives 2 + 1 + 1 = 4 lines and a height of 4 * 15 + 10 = 70; from 40 lines on the
    // height stays at 600.
    const std::size_t lines =
        note.size() / kNoteLineLength + 1 + static_cast<std::size_t>(std::count(note.begin(), note.end(), '\n'));
    options.height = static_cast<uint16_t>(std::min<std::size_t>(600, kNoteLineHeight * lines + 10));
    WorkbookWriter::Check(worksheet_write_comment_opt(worksheet, row, column, note.c_str(), &options), what);
}
