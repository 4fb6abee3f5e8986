/*
 * Keeps the cells that checks read beside the documents and looks up the workbook row a message
 * should name. SignalKeep fills kept_ from rows the caller passes in, and SignalCell answers from
 * it without reading the workbook. DevicePlace and SignalPlace go through Find to SheetGet, which
 * reads a sheet on first demand and indexes it by alias pair. Both maps hold views of cell texts,
 * so the tables behind them must stay alive.
 */
#include "validation/WorkbookRows.h"

#include <algorithm>
#include <stdexcept>

namespace {

const std::string kDeviceAliasColumn = "device_alias";
const std::string kSignalAliasColumn = "signal_alias";

}  // namespace

WorkbookRows::WorkbookRows(ExcelReader& reader) : reader_(reader) {}

// Call before the first SignalKeep: entries already kept are not rebuilt, and SignalCell indexes
// them by position in the current list.
void WorkbookRows::ColumnsKeep(const std::vector<std::string>& columns) {
    columns_ = columns;
}

// The cells are kept as typed: a receiver that changes one of them later (a
// request converted, sources added from a formula) does not change what the
// checks read. Their texts stay in the sheet's arena either way.
void WorkbookRows::SignalKeep(const RowMap& row) {
    const std::optional<std::string_view> device = row.Find(kDeviceAliasColumn);
    const std::optional<std::string_view> signal = row.Find(kSignalAliasColumn);
    if (!device || !signal) {
        return;
    }
    std::vector<std::optional<std::string_view>> cells;
    cells.reserve(columns_.size());
    for (const std::string& column : columns_) {
        // An absent cell still takes its slot, so positions match columns_: with columns {a, b}, a
        // row holding just b gives {nothing, b}.
        cells.push_back(row.Find(column));
    }
    if (std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.has_value(); })) {
        // On a repeated alias pair, emplace leaves the earlier row's cells in place.
        kept_.emplace(std::make_pair(*device, *signal), std::move(cells));
    }
}

std::optional<std::string_view> WorkbookRows::SignalCell(std::string_view device, std::string_view signal,
                                                         const std::string& column) const {
    const auto place = std::find(columns_.begin(), columns_.end(), column);
    if (kept_.empty() || place == columns_.end()) {
        return std::nullopt;
    }
    const auto found = kept_.find(std::make_pair(device, signal));
    // The column's offset in columns_ is also its index in the kept cells.
    return found == kept_.end() ? std::nullopt : found->second[static_cast<std::size_t>(place - columns_.begin())];
}

WorkbookPlace WorkbookRows::DevicePlace(const std::string& device) const {
    return Find("Devices", device, nullptr);
}

WorkbookPlace WorkbookRows::SignalPlace(const std::string& device, const std::string& signal) const {
    return Find("Signals", device, &signal);
}

WorkbookPlace WorkbookRows::Find(const std::string& sheet, const std::string& device,
                                 const std::string* signal) const {
    WorkbookPlace place{sheet, 0, std::nullopt};
    const Sheet* read = SheetGet(sheet);
    if (read == nullptr) {
        return place;
    }
    // A device search uses an empty signal as the second half of the key, matching how SheetGet
    // indexes devices.
    const auto first = read->first_rows.find(
        std::make_pair(std::string_view(device), signal == nullptr ? std::string_view() : std::string_view(*signal)));
    if (first != read->first_rows.end()) {
        place.row = first->second.Number();
        place.cells = first->second;
    }
    return place;
}

const WorkbookRows::Sheet* WorkbookRows::SheetGet(const std::string& sheet) const {
    auto found = sheets_.find(sheet);
    if (found == sheets_.end()) {
        std::unique_ptr<Sheet> read;
        try {
            // The table is moved to its final place before first_rows takes views of it.
            read = std::make_unique<Sheet>(Sheet{reader_.SheetRead(sheet), {}});
        } catch (const std::runtime_error&) {
            // A message without its row is still the message: the run fails anyway.
        }
        if (read != nullptr) {
            // Rows in sheet order, so that the first row of a key stays.
            for (const RowMap row : read->rows) {
                const std::optional<std::string_view> device = row.Find(kDeviceAliasColumn);
                if (!device) {
                    continue;
                }
                // Emplace does not overwrite. If rows 5 and 9 share device A with signals s1 and
                // s2, then A alone and (A, s1) give row 5, while (A, s2) gives row 9.
                read->first_rows.emplace(std::make_pair(*device, std::string_view()), row);
                if (const std::optional<std::string_view> signal = row.Find(kSignalAliasColumn)) {
                    read->first_rows.emplace(std::make_pair(*device, *signal), row);
                }
            }
        }
        // A failed read is stored as null too, so later messages do not try the sheet again.
        found = sheets_.emplace(sheet, std::move(read)).first;
    }
    return found->second.get();
}
