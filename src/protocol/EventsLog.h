#pragma once

#include <string>

#include "protocol/Protocol.h"

/// A flat list of signal entries, one per row of its log number. Every device
/// operation is refused.
class EventsLog : public Protocol {
public:
    /// Takes `schema`, or loads the schema when null (read errors pass on), and starts the document with an empty "signals" array.
    EventsLog(const std::string& schemaPath, const std::string& protocolName, SchemaDocument schema = nullptr);

    /// Throws std::runtime_error when the signal properties path is missing.
    void CheckMainPaths() override;
    /// Refused: throws "Use of DeviceAdd in EventsLog is unsupported.".
    void DeviceAdd(RowMap& row) override;
    /// Builds an entry from the row and appends it to "signals".
    void SignalAdd(RowMap& row) override;
    /// Refused: throws "Use of CheckContainsAlias in EventsLog is unsupported".
    bool CheckContainsAlias(const std::string& alias) override;
    /// Refused: throws "Use of DeviceCopy in EventsLog is unsupported".
    void DeviceCopy(const rapidjson::Value& device) override;
    /// Refused: throws "Use of DeviceArrayGet in EventsLog is unsupported".
    rapidjson::Value& DeviceArrayGet() override;
    /// Refused: throws "Use of SeparateDevices in EventsLog is unsupported".
    DeviceGroupMap SeparateDevices() override;
};
