#include "report/WorkbookAnnotation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <map>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <xlsxwriter.h>

#include "app/AtomicFile.h"
#include "app/FileSystem.h"
#include "app/StringFunc.h"
#include "excel/ExcelReader.h"
#include "excel/XlsxSheet.h"
#include "excel/XlsxWorkbook.h"
#include "pack/WorkbookWriter.h"
#include "report/SheetFaults.h"

namespace {

constexpr lxw_color_t kFaultColor = 0xFF0000;
constexpr const char* kErrorsSheet = "Errors";
const char* const kErrorsHeaders[] = {"Cell",     "Sheet",  "Row",   "Column", "Value",
                                      "Protocol", "Device", "Check", "Message"};
constexpr double kErrorsWidths[] = {16, 12, 8, 20, 20, 22, 16, 20, 80};

struct Formats {
    lxw_format* header;
    lxw_format* fault;
    lxw_format* wrapped;
};

using FaultCells = std::map<std::pair<std::int32_t, int>, std::string>;
constexpr std::int32_t kMaxRow = 1048576;

// A copied sheet: its name and where each error placed on it lies.
struct SheetCopy {
    std::string name;
    SheetFaults faults;
};

// A data cell whose text a number cell keeps exactly is written as a number.
void CellWrite(lxw_worksheet* worksheet, std::int32_t row, int column, const std::string& text, lxw_format* format,
               bool header, const std::string& sheet) {
    WorkbookWriter::CellWrite(worksheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1), text,
                              format, !header, "write a cell of the sheet " + sheet);
}

void CommentWrite(lxw_worksheet* worksheet, std::int32_t row, int column, const std::string& comment,
                  const std::string& sheet) {
    WorkbookWriter::NoteWrite(worksheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1), comment,
                              "comment a cell of the sheet " + sheet);
}

// Normalised headers by column number of the row just read.
std::vector<std::optional<std::string>> HeadersOf(const std::vector<std::pair<int, std::string>>& cells) {
    std::vector<std::optional<std::string>> headers;
    for (const auto& [column, text] : cells) {
        ExcelReader::HeaderPlace(headers, static_cast<std::size_t>(column), text);
    }
    return headers;
}

// Marks the cells at fault from `next` on that lie in rows up to `row`,
// whose delivered cells are `cells`: fills those that hold no value and
// comments every one; advances `next`.
void FaultsMark(lxw_worksheet* worksheet, FaultCells::const_iterator& next, FaultCells::const_iterator end,
                std::int32_t row, const std::vector<std::pair<int, std::string>>& cells, lxw_format* fault,
                const std::string& sheet) {
    for (; next != end && next->first.first <= row; ++next) {
        const auto [faultRow, column] = next->first;
        const bool delivered =
            faultRow == row && std::any_of(cells.begin(), cells.end(),
                                           [column = column](const auto& cell) { return cell.first == column; });
        if (!delivered) {
            WorkbookWriter::Check(worksheet_write_blank(worksheet, static_cast<lxw_row_t>(faultRow - 1),
                                                        static_cast<lxw_col_t>(column - 1), fault),
                                  "fill a cell of the sheet " + sheet);
        }
        CommentWrite(worksheet, faultRow, column, next->second, sheet);
    }
}

// Copies the sheet `name` into `worksheet`: the rows above the header and
// the header as read, then the data rows with the cells at fault filled and
// commented; gives where the errors lie on it. Rows go out in sheet order,
// as the writer keeps only the current row: the cells at fault of a row are
// marked with it, those of rows without values before the next row.
SheetCopy SheetCopyWrite(XlsxWorkbook& workbook, const std::string& name, lxw_worksheet* worksheet,
                         const Formats& formats, const std::vector<ErrorRecord>& records) {
    std::unique_ptr<XlsxSheet> sheet = workbook.SheetOpen(name);
    std::optional<SheetFaults> faults;
    FaultCells::const_iterator next;
    std::vector<std::pair<int, std::string>> cells;
    std::string_view text;
    while (sheet->NextRow()) {
        const std::int32_t row = sheet->LastRowIndex();
        cells.clear();
        bool value = false;
        while (sheet->NextCell(text)) {
            cells.emplace_back(sheet->LastColumnIndex(), text);
            value = value || ExcelReader::HoldsValue(text);
        }
        // The header is the first row that holds a value; errors lie below it.
        const bool header = !faults && value;
        if (header) {
            faults.emplace(name, records, HeadersOf(cells));
            next = faults->CommentsGet().lower_bound({row, 0});
            worksheet_freeze_panes(worksheet, static_cast<lxw_row_t>(row), 0);
        }
        if (faults) {
            FaultsMark(worksheet, next, faults->CommentsGet().end(), row - 1, {}, formats.fault, name);
        }
        for (const auto& [column, cellText] : cells) {
            const bool atFault = faults && faults->CommentFind(row, column) != nullptr;
            lxw_format* format = atFault ? formats.fault : header ? formats.header : nullptr;
            CellWrite(worksheet, row, column, cellText, format, header, name);
        }
        if (faults) {
            FaultsMark(worksheet, next, faults->CommentsGet().end(), row, cells, formats.fault, name);
        }
    }
    if (!faults) {
        faults.emplace(name, records, std::vector<std::optional<std::string>>{});
        next = faults->CommentsGet().begin();
    }
    FaultsMark(worksheet, next, faults->CommentsGet().end(), kMaxRow, {}, formats.fault, name);
    return SheetCopy{name, std::move(*faults)};
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += text.empty() ? "" : "\n";
        text += line;
    }
    return text;
}

// "Devices!C5" for the cell's link text, and its internal link.
std::pair<std::string, std::string> CellReferenceForm(const std::string& sheet, const SheetFaults::Cell& cell) {
    char reference[32];
    lxw_rowcol_to_cell(reference, static_cast<lxw_row_t>(cell.row - 1), static_cast<lxw_col_t>(cell.column - 1));
    std::string quoted = "'";
    for (char c : sheet) {
        quoted += c == '\'' ? "''" : std::string(1, c);
    }
    quoted += "'";
    return {sheet + "!" + reference, "internal:" + quoted + "!" + reference};
}

std::optional<std::pair<std::string, SheetFaults::Cell>> PlaceFind(const std::vector<SheetCopy>& copies,
                                                                   std::size_t index) {
    for (const SheetCopy& copy : copies) {
        if (const std::optional<SheetFaults::Cell> cell = copy.faults.PlaceGet(index)) {
            return std::make_pair(copy.name, *cell);
        }
    }
    return std::nullopt;
}

void ErrorsSheetWrite(lxw_worksheet* worksheet, const Formats& formats, const std::vector<ErrorRecord>& records,
                      const std::vector<SheetCopy>& copies) {
    const std::string what = std::string("write the sheet ") + kErrorsSheet;
    for (lxw_col_t column = 0; column < std::size(kErrorsHeaders); ++column) {
        WorkbookWriter::Check(worksheet_write_string(worksheet, 0, column, kErrorsHeaders[column], formats.header),
                              what);
        WorkbookWriter::Check(worksheet_set_column(worksheet, column, column, kErrorsWidths[column], nullptr), what);
    }
    worksheet_freeze_panes(worksheet, 1, 0);
    std::size_t links = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const ErrorRecord& record = records[index];
        const auto r = static_cast<lxw_row_t>(index + 1);
        if (const auto place = PlaceFind(copies, index)) {
            const auto [text, link] = CellReferenceForm(place->first, place->second);
            // A sheet holds a limited number of links; the rest name their cell only.
            const lxw_error error =
                links++ < LXW_MAX_NUMBER_URLS
                    ? worksheet_write_url_opt(worksheet, r, 0, link.c_str(), nullptr, text.c_str(), nullptr)
                    : worksheet_write_string(worksheet, r, 0, text.c_str(), nullptr);
            WorkbookWriter::Check(error, what);
        }
        const std::string* texts[] = {&record.sheet,    &record.column, &record.value,
                                      &record.protocol, &record.device, &record.check};
        const lxw_col_t columns[] = {1, 3, 4, 5, 6, 7};
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            if (!texts[i]->empty()) {
                WorkbookWriter::Check(worksheet_write_string(worksheet, r, columns[i], texts[i]->c_str(), nullptr),
                                      what);
            }
        }
        if (record.row > 0) {
            WorkbookWriter::Check(worksheet_write_number(worksheet, r, 2, record.row, nullptr), what);
        }
        WorkbookWriter::Check(worksheet_write_string(worksheet, r, 8, Joined(record.lines).c_str(), formats.wrapped),
                              what);
    }
}

// A name for the list of errors that no sheet of the workbook bears.
std::string ErrorsSheetName(const std::vector<std::string>& sheets) {
    std::string name = kErrorsSheet;
    for (int number = 2;; ++number) {
        if (std::none_of(sheets.begin(), sheets.end(), [&name](const std::string& sheet) {
                return StringFunc::ToLower(sheet) == StringFunc::ToLower(name);
            })) {
            return name;
        }
        name = std::string(kErrorsSheet) + " " + std::to_string(number);
    }
}

void WorkbookWrite(const std::string& workbookPath, const std::vector<ErrorRecord>& records,
                   const std::string& temporaryPath) {
    XlsxWorkbook input(workbookPath);
    const std::vector<std::string> sheets = input.SheetNamesGet();
    // Rows are written in order and not kept: the copy of a big plant costs
    // no memory beyond the row at hand.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(temporaryPath.c_str(), &options);
    if (workbook == nullptr) {
        throw std::runtime_error("Cannot create the file.");
    }
    try {
        WorkbookWriter::PropertiesSet(workbook);
        Formats formats{workbook_add_format(workbook), workbook_add_format(workbook), workbook_add_format(workbook)};
        format_set_bold(formats.header);
        format_set_pattern(formats.fault, LXW_PATTERN_SOLID);
        format_set_bg_color(formats.fault, kFaultColor);
        format_set_text_wrap(formats.wrapped);
        const std::string errorsName = ErrorsSheetName(sheets);
        lxw_worksheet* errors = workbook_add_worksheet(workbook, errorsName.c_str());
        if (errors == nullptr) {
            throw std::runtime_error("Cannot add the sheet " + errorsName + ".");
        }
        std::vector<SheetCopy> copies;
        for (const std::string& name : sheets) {
            lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.c_str());
            if (worksheet == nullptr) {
                throw std::runtime_error("Cannot add the sheet " + name + ".");
            }
            copies.push_back(SheetCopyWrite(input, name, worksheet, formats, records));
        }
        ErrorsSheetWrite(errors, formats, records, copies);
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    WorkbookWriter::Check(workbook_close(workbook), "write the file");
}

}  // namespace

void WorkbookAnnotation::Write(const std::string& workbookPath, const std::vector<ErrorRecord>& records,
                               const std::string& path) {
    const std::string failed = "Failed to write annotated workbook - " + path + ".";
    // The copy keeps only the values: written over the workbook, it would
    // lose the workbook's formulas and formats.
    if (FileSystem::IsSameFile(workbookPath, path)) {
        throw std::runtime_error(failed + " It is the input workbook.");
    }
    try {
        // The staged file is made here, so that a folder that cannot take it
        // is told in the run's own words; the workbook library, which would
        // print its own complaint on standard error, then only rewrites it.
        AtomicFile file(path);
        WorkbookWrite(workbookPath, records, file.TemporaryPathGet());
        file.Complete();
        boost::filesystem::rename(file.TemporaryPathGet(), file.TargetPathGet());
        file.Release();
    } catch (const std::exception& failure) {
        throw std::runtime_error(failed + " " + failure.what());
    }
}
