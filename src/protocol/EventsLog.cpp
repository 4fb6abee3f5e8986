/*
 * Collects rows as objects in the "signals" array of device_reference_. The constructor puts that
 * array in place and SignalAdd extends it, shaping each entry by the schema path that
 * CheckMainPaths looks up. The device operations throw at once and leave the document untouched.
 */
#include "protocol/EventsLog.h"

#include <stdexcept>
#include <utility>

namespace {

const std::string kSignalPropertiesPath = "/properties/signals/items/properties";

}  // namespace

EventsLog::EventsLog(const std::string& schemaPath, const std::string& protocolName, SchemaDocument schema)
    : Protocol(schemaPath, protocolName, std::move(schema)) {
    device_reference_.SetObject();
    // SignalAdd indexes this member without checking for it, so it has to exist before the first
    // row.
    device_reference_.AddMember("signals", rapidjson::Value(rapidjson::kArrayType), device_reference_.GetAllocator());
}

void EventsLog::CheckMainPaths() {
    if (SchemaFind(kSignalPropertiesPath) == nullptr) {
        throw std::runtime_error("In schema: " + schema_path_ + ". Schema path: " + kSignalPropertiesPath +
                                 " not found.");
    }
}

void EventsLog::DeviceAdd(RowMap&) {
    throw std::runtime_error("Use of DeviceAdd in EventsLog is unsupported.");
}

void EventsLog::SignalAdd(RowMap& row) {
    Allocator& allocator = device_reference_.GetAllocator();
    rapidjson::Value entry(rapidjson::kObjectType);
    CreateObject(entry, allocator, kSignalPropertiesPath, row);
    // PushBack moves the entry instead of copying it, which is why the entry is built with this
    // document's allocator.
    device_reference_["signals"].PushBack(entry, allocator);
}

bool EventsLog::CheckContainsAlias(const std::string&) {
    throw std::runtime_error("Use of CheckContainsAlias in EventsLog is unsupported");
}

void EventsLog::DeviceCopy(const rapidjson::Value&) {
    throw std::runtime_error("Use of DeviceCopy in EventsLog is unsupported");
}

rapidjson::Value& EventsLog::DeviceArrayGet() {
    throw std::runtime_error("Use of DeviceArrayGet in EventsLog is unsupported");
}

DeviceGroupMap EventsLog::SeparateDevices() {
    throw std::runtime_error("Use of SeparateDevices in EventsLog is unsupported");
}
