/*
 * Builds a document whose root holds one "devices" array, in which each device can carry a
 * "signals" array. Device rows go through CreateObject into the outer array, and a signal row is
 * attached to the device its alias names, so a device must be added before its signals. An index
 * from alias to array position spares a scan for that lookup. Both ways of appending a device
 * update it, and SeparateDevices empties it after moving the devices into groups.
 */
#include "protocol/Standard.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/JsonValue.h"

namespace {

const std::string kDevicePropertiesPath = "/properties/devices/items/properties";
// Lies beneath the device path, so "signals" is itself a device property. When its type is
// "array", CreateObject gives each new device the array that SignalAdd fills.
const std::string kSignalPropertiesPath = "/properties/devices/items/properties/signals/items/properties";

}  // namespace

Standard::Standard(const std::string& schemaPath, const std::string& protocolName, SchemaDocument schema)
    : Protocol(schemaPath, protocolName, std::move(schema)) {
    device_reference_.SetObject();
    device_reference_.AddMember("devices", rapidjson::Value(rapidjson::kArrayType), device_reference_.GetAllocator());
}

void Standard::CheckMainPaths() {
    // Checks only that the paths resolve; PropertiesPlan tests that they lead to objects when a
    // path is first used.
    for (const std::string& path : {kDevicePropertiesPath, kSignalPropertiesPath}) {
        if (SchemaFind(path) == nullptr) {
            throw std::runtime_error("In schema: " + schema_path_ + ". Schema path: " + path + " not found.");
        }
    }
}

void Standard::DeviceAdd(RowMap& row) {
    Allocator& allocator = device_reference_.GetAllocator();
    rapidjson::Value device(rapidjson::kObjectType);
    // The device is built apart from the array, so an exception here leaves no half-made device in
    // the document.
    CreateObject(device, allocator, kDevicePropertiesPath, row);
    rapidjson::Value& devices = DeviceArrayGet();
    devices.PushBack(device, allocator);
    // PushBack has moved the device and left the local value null, so the alias is read back from
    // the array at its new position.
    AliasIndexAdd(devices.Size() - 1);
}

void Standard::SignalAdd(RowMap& row) {
    const int index = DeviceAliasNumberFind(MapValueFind(row, "device_alias"));
    // Stays null for an unknown alias and for a device without a "signals" array; both end in the
    // same exception.
    rapidjson::Value* signals = nullptr;
    if (index >= 0) {
        rapidjson::Value& device = DeviceArrayGet()[static_cast<rapidjson::SizeType>(index)];
        const auto member = device.FindMember("signals");
        if (member != device.MemberEnd() && member->value.IsArray()) {
            signals = &member->value;
        }
    }
    if (signals == nullptr) {
        throw std::runtime_error("Path error while trying to add signal");
    }
    Allocator& allocator = device_reference_.GetAllocator();
    rapidjson::Value signal(rapidjson::kObjectType);
    // Building the signal does not change the devices array, so `signals` still points at its
    // member afterwards.
    CreateObject(signal, allocator, kSignalPropertiesPath, row);
    signals->PushBack(signal, allocator);
}

bool Standard::CheckContainsAlias(const std::string& alias) {
    return DeviceAliasNumberFind(alias) >= 0;
}

void Standard::DeviceCopy(const rapidjson::Value& device) {
    const auto devices = device_reference_.FindMember("devices");
    if (devices == device_reference_.MemberEnd() || !devices->value.IsArray()) {
        throw std::runtime_error("Failed to move device.");
    }
    Allocator& allocator = device_reference_.GetAllocator();
    devices->value.PushBack(rapidjson::Value(device, allocator), allocator);
    AliasIndexAdd(devices->value.Size() - 1);
}

rapidjson::Value& Standard::DeviceArrayGet() {
    const auto devices = device_reference_.FindMember("devices");
    if (devices == device_reference_.MemberEnd() || !devices->value.IsArray()) {
        throw std::runtime_error("devices array does not exist.");
    }
    return devices->value;
}

DeviceGroupMap Standard::SeparateDevices() {
    const rapidjson::Value* separator = SchemaFind("#/device_partition");
    if (separator == nullptr) {
        throw std::runtime_error("Attempting to separate devices without separator");
    }
    if (!separator->IsArray()) {
        throw std::runtime_error("Provided device separator with incorrect type");
    }
    Allocator& allocator = device_reference_.GetAllocator();
    DeviceGroupMap groups;
    for (rapidjson::Value& device : DeviceArrayGet().GetArray()) {
        // The key is computed before the device is moved, since the move empties it. With the
        // partition ["line"] and devices on lines A, B and A, group A gets the first and third,
        // group B the second. A new key starts with a null pointer, filled in below.
        std::shared_ptr<rapidjson::Value>& group = groups[FindDeviceSeparator(*separator, device)];
        if (!group) {
            group = std::make_shared<rapidjson::Value>(rapidjson::kArrayType);
        }
        group->PushBack(device, allocator);  // moves the device, leaving null behind
    }
    // The array now holds nulls at the old positions, and a kept index would lead SignalAdd to
    // them.
    alias_index_.clear();
    return groups;
}

int Standard::DeviceAliasNumberFind(const std::string& alias) const {
    const auto found = alias_index_.find(alias);
    return found == alias_index_.end() ? -1 : static_cast<int>(found->second);
}

// Expects the device to be in the array already. One without a string alias is not indexed, so
// neither CheckContainsAlias nor SignalAdd will find it.
void Standard::AliasIndexAdd(rapidjson::SizeType position) {
    const rapidjson::Value& device = DeviceArrayGet()[position];
    if (!device.IsObject()) {
        return;
    }
    const auto alias = device.FindMember("device_alias");
    if (alias != device.MemberEnd() && alias->value.IsString()) {
        // The first device of an alias keeps its place: lookups find the first match.
        alias_index_.emplace(JsonValue::Text(alias->value), position);
    }
}
