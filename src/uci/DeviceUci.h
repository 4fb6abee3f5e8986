#pragma once

#include <string_view>
#include <vector>

#include "excel/RowTable.h"

/// One device row of the UCI file together with its signal rows, all kept as
/// views of the rows handed in.
class DeviceUci {
public:
    /// Keeps the device row.
    explicit DeviceUci(RowMap row);

    /// Appends a signal row, first giving the row itself "device_name" = the
    /// device's "name" (empty when it has none) unless the row already has that
    /// column; returns the row as stored.
    const RowMap& AddSignal(RowMap row);

    /// The device row as handed in.
    const RowMap& GetDevice() const;
    /// The signal rows in the order they were added.
    const std::vector<RowMap>& GetSignals() const;
    /// The device row's "device_alias", empty when it has none.
    std::string_view GetDevice_alias() const;

private:
    RowMap device_;
    std::vector<RowMap> signals_;
};
