#pragma once

#include <string>
#include <unordered_map>

#include "protocol/Protocol.h"

/// A list of devices, each with the list of its signals; the devices can be
/// split over several documents by the schema's "device_partition".
class Standard : public Protocol {
public:
    /// Takes `schema`, or loads the schema when null (read errors pass on), and starts the document with an empty "devices" array.
    Standard(const std::string& schemaPath, const std::string& protocolName, SchemaDocument schema = nullptr);

    /// Throws std::runtime_error when the device or the signal properties path is missing.
    void CheckMainPaths() override;
    /// Builds a device from the row and appends it to "devices".
    void DeviceAdd(RowMap& row) override;
    /// Builds a signal and appends it to the "signals" of the first device with the row's
    /// "device_alias"; throws "Path error while trying to add signal" when there is no such array.
    void SignalAdd(RowMap& row) override;
    /// True when some device's "device_alias" string equals `alias`.
    bool CheckContainsAlias(const std::string& alias) override;
    /// Appends a deep copy of `device` to "devices".
    void DeviceCopy(const rapidjson::Value& device) override;
    /// The "devices" array; throws "devices array does not exist." when it is missing.
    rapidjson::Value& DeviceArrayGet() override;
    /// Moves every device into the group of its separation key, leaving null in its place.
    DeviceGroupMap SeparateDevices() override;

    /// Position of the first device whose "device_alias" string equals `alias`, or -1.
    int DeviceAliasNumberFind(const std::string& alias) const;

private:
    void AliasIndexAdd(rapidjson::SizeType position);

    // "device_alias" -> position of the first device holding it.
    std::unordered_map<std::string, rapidjson::SizeType> alias_index_;
};
