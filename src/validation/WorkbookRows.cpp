#include "validation/WorkbookRows.h"

#include <stdexcept>

namespace {

const std::string kDeviceAliasColumn = "device_alias";
const std::string kSignalAliasColumn = "signal_alias";

}  // namespace

WorkbookRows::WorkbookRows(ExcelReader& reader) : reader_(reader) {}

void WorkbookRows::ColumnsKeep(const std::vector<std::string>& columns) {
    columns_ = columns;
}

void WorkbookRows::SignalKeep(const RowMap& row) {
    RowMap cells;
    for (const std::string& column : columns_) {
        if (const std::string* cell = CellFind(row, column)) {
            cells.emplace(column, *cell);
        }
    }
    const std::string* device = CellFind(row, kDeviceAliasColumn);
    const std::string* signal = CellFind(row, kSignalAliasColumn);
    if (!cells.empty() && device != nullptr && signal != nullptr) {
        kept_.emplace(std::make_pair(*device, *signal), std::move(cells));
    }
}

const std::string* WorkbookRows::SignalCell(std::string_view device, std::string_view signal,
                                            const std::string& column) const {
    if (kept_.empty()) {
        return nullptr;
    }
    const auto found = kept_.find(std::make_pair(std::string(device), std::string(signal)));
    return found == kept_.end() ? nullptr : CellFind(found->second, column);
}

WorkbookPlace WorkbookRows::DevicePlace(const std::string& device) const {
    return Find("Devices", device, nullptr);
}

WorkbookPlace WorkbookRows::SignalPlace(const std::string& device, const std::string& signal) const {
    return Find("Signals", device, &signal);
}

WorkbookPlace WorkbookRows::Find(const std::string& sheet, const std::string& device,
                                 const std::string* signal) const {
    WorkbookPlace place{sheet, 0, nullptr};
    const Sheet* read = SheetGet(sheet);
    if (read == nullptr) {
        return place;
    }
    const auto first = read->first_rows.find(std::make_pair(device, signal == nullptr ? std::string() : *signal));
    if (first != read->first_rows.end()) {
        place.row = first->second;
        place.cells = &read->rows.at(first->second);
    }
    return place;
}

const WorkbookRows::Sheet* WorkbookRows::SheetGet(const std::string& sheet) const {
    auto found = sheets_.find(sheet);
    if (found == sheets_.end()) {
        std::unique_ptr<Sheet> read;
        try {
            read = std::make_unique<Sheet>(Sheet{reader_.SheetRead(sheet), {}});
        } catch (const std::runtime_error&) {
            // A message without its row is still the message: the run fails anyway.
        }
        if (read != nullptr) {
            // Rows in sheet order, so that the first row of a key stays.
            for (const auto& [number, row] : read->rows) {
                const std::string* device = CellFind(row, kDeviceAliasColumn);
                if (device == nullptr) {
                    continue;
                }
                read->first_rows.emplace(std::make_pair(*device, std::string()), number);
                if (const std::string* signal = CellFind(row, kSignalAliasColumn)) {
                    read->first_rows.emplace(std::make_pair(*device, *signal), number);
                }
            }
        }
        found = sheets_.emplace(sheet, std::move(read)).first;
    }
    return found->second.get();
}
