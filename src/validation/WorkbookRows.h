#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "excel/ExcelReader.h"
#include "validation/SchemaValidator.h"

/// A row of a sheet of the workbook, as a message names it.
struct WorkbookPlace {
    std::string sheet;              // "Devices" or "Signals"
    std::int32_t row = 0;           // 0: the row was not found
    const RowMap* cells = nullptr;  // the row's cells as typed, when found
};

/// The workbook rows behind the documents of a run. Keeps the few signal
/// cells that checks read beside the documents, and finds the row of a device
/// or a signal for a message: the sheet is read again for that, as typed,
/// only when a message needs it, so a clean run pays nothing for it.
class WorkbookRows : public SchemaRowCells {
public:
    /// Rows of the workbook open in `reader`, which must outlive this object.
    explicit WorkbookRows(ExcelReader& reader);

    /// The columns whose cells SignalKeep keeps from now on.
    void ColumnsKeep(const std::vector<std::string>& columns);
    /// Keeps the cells of the kept columns of one Signals row, by its aliases.
    void SignalKeep(const RowMap& row);
    /// A kept cell of the Signals row of (device, signal), or null.
    const std::string* SignalCell(std::string_view device, std::string_view signal,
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
        std::map<std::pair<std::string, std::string>, std::int32_t> first_rows;  // signal "" for a device
    };

    WorkbookPlace Find(const std::string& sheet, const std::string& device, const std::string* signal) const;
    const Sheet* SheetGet(const std::string& sheet) const;

    ExcelReader& reader_;
    std::vector<std::string> columns_;
    std::map<std::pair<std::string, std::string>, RowMap, std::less<>> kept_;
    mutable std::map<std::string, std::unique_ptr<Sheet>> sheets_;   // read for messages; null: unreadable
};
