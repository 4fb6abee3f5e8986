/*
 * Reads the protocol registry out of Device_schema.json and describes which sheet rows fill which
 * part of each protocol's document. The constructor loads the file and turns every registry entry
 * into a PackProtocol, without judging whether the entry makes sense. RowLevel and Levels are
 * static and need no loaded folder: Levels goes by the protocol's name and kind alone, which is
 * how PackCheck uses it. The paths it returns are JSON pointers into the protocol's own schema
 * file.
 */
#include "pack/SchemaPack.h"

#include <stdexcept>
#include <utility>

#include <rapidjson/pointer.h>

#include "protocol/Protocol.h"

const char* const SchemaPack::kDeviceSchemaFile = "Device_schema.json";
const char* const SchemaPack::kRegistryPointer = "/properties/paths";
const char* const SchemaPack::kTagEngineEntry = "tag engine";

namespace {

const std::string kLinks = "/properties/links/items";
// Each pointer extends the one before, so they must stay in this order: they are initialised from
// top to bottom. This one becomes "/properties/links/items/properties/devices/items".
const std::string kDevices = kLinks + "/properties/devices/items";
const std::string kJobs = kDevices + "/properties/jobs/items";

PackProtocol EntryRead(const rapidjson::Value& name, const rapidjson::Value& entry) {
    // The defaults stay where a member is missing or has the wrong type: -1 matches no kind in
    // Levels, and an empty file names no schema.
    PackProtocol protocol{name.GetString(), -1, std::string()};
    if (!entry.IsObject()) {
        return protocol;
    }
    const auto kind = entry.FindMember("type");
    if (kind != entry.MemberEnd() && kind->value.IsInt()) {
        protocol.kind = kind->value.GetInt();
    }
    const auto file = entry.FindMember("path");
    if (file != entry.MemberEnd() && file->value.IsString()) {
        protocol.file = file->value.GetString();
    }
    return protocol;
}

}  // namespace

SchemaPack::SchemaPack(std::string folder)
    : folder_(std::move(folder)), device_schema_(Protocol::JSONRead(PathOf(kDeviceSchemaFile))) {
    const rapidjson::Value* registry = rapidjson::Pointer(kRegistryPointer).Get(device_schema_);
    if (registry == nullptr || !registry->IsObject()) {
        throw std::runtime_error(PathOf(kDeviceSchemaFile) + " has no protocol registry (" + kRegistryPointer + ").");
    }
    for (const auto& entry : registry->GetObject()) {
        // Malformed entries are kept too, so Protocols() has one element for every member of the
        // registry.
        protocols_.push_back(EntryRead(entry.name, entry.value));
    }
}

std::string SchemaPack::PathOf(const std::string& file) const {
    return folder_ + "/" + file;
}

const rapidjson::Document& SchemaPack::DeviceSchema() const {
    return device_schema_;
}

const std::vector<PackProtocol>& SchemaPack::Protocols() const {
    return protocols_;
}

PackLevel SchemaPack::RowLevel() {
    // The empty path is the root of Device_schema.json. "paths" is the registry and not a column,
    // so it is skipped along with "row".
    return {
        "Devices", "Devices sheet, every row (checked before the row reaches its protocol):", "", {"paths", "row"}};
}

std::vector<PackLevel> SchemaPack::Levels(const PackProtocol& protocol) {
    // Decided by name before the kind is looked at, so this entry has no levels whatever its kind
    // says.
    if (protocol.name == "pooler combine") {
        return {};
    }
    switch (protocol.kind) {
    case 0:
        return {
            {"Devices", "Devices sheet, the device:", "/properties/devices/items", {"signals"}},
            protocol.name == "data export"
                ? PackLevel{"DataExport",
                            "DataExport sheet, the entry (one per row; its `device_alias` names the export device):",
                            "/properties/devices/items/properties/signals/items",
                            {}}
                : PackLevel{"Signals",
                            "Signals sheet, the signal (one per signal row of the device):",
                            "/properties/devices/items/properties/signals/items",
                            {}},
        };
    // Two levels draw on Devices and three on Signals. Tags nest inside jobs, while signals stand
    // beside jobs under the device, which is why the device level skips both members.
    case 1:
        return {
            {"Devices",
             "Devices sheet, the link (one per distinct `channel_name`; the first device row of a link sets it):",
             kLinks,
             {"devices"}},
            {"Devices", "Devices sheet, the device:", kDevices, {"jobs", "signals"}},
            {"Signals",
             "Signals sheet, the job (one per distinct `job_todo` of a device; the first signal row of a job sets it):",
             kJobs,
             {"tags"}},
            {"Signals",
             "Signals sheet, the tag (one per signal row with a `tag_job_todo`):",
             kJobs + "/properties/tags/items",
             {}},
            {"Signals",
             "Signals sheet, the signal (one per signal row):",
             kDevices + "/properties/signals/items",
             {}},
        };
    case 2:
        return {{"Signals",
                 "Signals sheet, the entry (one per signal row whose `log` column, or else `log_size`, is the log's "
                 "number):",
                 "/properties/signals/items",
                 {}}};
    // Takes in the -1 that EntryRead leaves for an entry without a usable kind.
    default:
        return {};
    }
}
