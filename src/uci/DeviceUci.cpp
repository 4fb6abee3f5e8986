#include "uci/DeviceUci.h"

#include <utility>

namespace {

std::string ValueOrEmpty(const RowMap& row, const std::string& key) {
    const std::string* value = CellFind(row, key);
    return value == nullptr ? std::string() : *value;
}

}  // namespace

DeviceUci::DeviceUci(RowMap row)
    : device_alias_(ValueOrEmpty(row, "device_alias")),
      device_name_(ValueOrEmpty(row, "name")),
      device_(std::move(row)) {}

const RowMap& DeviceUci::AddSignal(RowMap row) {
    row.emplace("device_name", device_name_);
    return signals_.emplace_back(std::move(row));
}

const RowMap& DeviceUci::GetDevice() const {
    return device_;
}

const std::vector<RowMap>& DeviceUci::GetSignals() const {
    return signals_;
}

const std::string& DeviceUci::GetDevice_alias() const {
    return device_alias_;
}
