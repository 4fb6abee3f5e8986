#pragma once

#include <string>
#include <vector>

#include "excel/ExcelReader.h"

/// One device row of the UCI file together with copies of its signal rows.
class DeviceUci {
public:
    /// Keeps the device row; reads its "device_alias" and "name" (empty when absent).
    explicit DeviceUci(RowMap row);

    /// Appends a signal row, first giving it "device_name" = the device's name
    /// unless the row already has that key; returns the row as stored.
    const RowMap& AddSignal(RowMap row);

    /// The device row as handed in.
    const RowMap& GetDevice() const;
    /// The signal rows in the order they were added.
    const std::vector<RowMap>& GetSignals() const;
    /// The device row's "device_alias", empty when it has none.
    const std::string& GetDevice_alias() const;

private:
    std::string device_alias_;
    std::string device_name_;
    RowMap device_;
    std::vector<RowMap> signals_;
};
