#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "excel/ExcelReader.h"
#include "excel/RowTable.h"
#include "validation/SchemaValidator.h"

/// A row of a sheet of the workbook, as a message names it.
struct WorkbookPlace {
    std::string sheet;            // "Devices" or "Signals"
    std::int32_t row = 0;         // 0: the row was not found
    std::optional<RowMap> cells;  // the row's cells as typed, when found

    /// The cell of `column` as typed, or nothing when the row was not found or has no such cell.
    std::optional<std::string_view> Typed(std::string_view column) const {
        return cells ? cells->Find(column) : std::nullopt;
    }
};

/// The workbook rows behind the documents of a run. Keeps the cells, as
/// typed, of the Signals rows that checks read beside the documents (as views
/// of their sheet's texts: the table must outlive this object), and finds the row of a device or a signal for a message: the
/// sheet is read again for that, as typed, only when a message needs it, so
/// a clean run pays nothing for it.
class WorkbookRows : public SchemaRowCells {
public:
    /// Rows of the workbook open in `reader`, which must outlive this object.
    explicit WorkbookRows(ExcelReader& reader);

    /// The columns whose cells SignalKeep keeps from now on.
    void ColumnsKeep(const std::vector<std::string>& columns);
    /// Keeps the cells of the kept columns of one Signals row, by its aliases, when it has any.
    void SignalKeep(const RowMap& row);
    /// The cell of a kept column of the Signals row of (device, signal), or nothing.
    std::optional<std::string_view> SignalCell(std::string_view device, std::string_view signal,
                                               const std::string& column) const override;

    /// The first Devices row with this device alias (row 0 when none).
    WorkbookPlace DevicePlace(const std::string& device) const;
    /// The first Signals row with these device and signal aliases (row 0 when none).
    WorkbookPlace SignalPlace(const std::string& device, const std::string& signal) const;

private:
    /// A sheet read for messages, with the first row of every device alias
    /// and of every (device, signal) pair, so that a run with many errors
    /// finds each row at once.
    struct Sheet {
        RowTable rows;
        std::map<std::pair<std::string_view, std::string_view>, RowMap> first_rows;  // signal "" for a device
    };

    WorkbookPlace Find(const std::string& sheet, const std::string& device, const std::string* signal) const;
    const Sheet* SheetGet(const std::string& sheet) const;

    ExcelReader& reader_;
    std::vector<std::string> columns_;
    // Views of the rows' alias cells and of the rows.
    // the cells of the kept columns, in their order, as typed
    std::map<std::pair<std::string_view, std::string_view>, std::vector<std::optional<std::string_view>>> kept_;
    mutable std::map<std::string, std::unique_ptr<Sheet>> sheets_;  // read for messages; null: unreadable
};
