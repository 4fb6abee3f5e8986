/*
 * Pairs a device row with its signal rows; a reference returned by AddSignal holds only until the
 * next signal is added, since the vector may move.
 */
#include "uci/DeviceUci.h"

#include <utility>

DeviceUci::DeviceUci(RowMap row) : device_(std::move(row)) {}

const RowMap& DeviceUci::AddSignal(RowMap row) {
    row.Emplace("device_name", device_.Text("name"));
    return signals_.emplace_back(std::move(row));
}

const RowMap& DeviceUci::GetDevice() const {
    return device_;
}

const std::vector<RowMap>& DeviceUci::GetSignals() const {
    return signals_;
}

std::string_view DeviceUci::GetDevice_alias() const {
    return device_.Text("device_alias");
}
