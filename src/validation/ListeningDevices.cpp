/*
 * Finds devices that share a listening endpoint, across all documents added to one object. The
 * constructor finds the declaration in the device schema, which names for each protocol the
 * members that hold address and port. DevicesAdd then reads those members from the devices and
 * looks them up in ports_, which it fills as it goes. Because ports_ carries over from call to
 * call, a device can clash with one of an earlier document. Schema and devices are held by
 * pointer, so both must stay alive and in place as long as DevicesAdd is still called.
 */
#include "validation/ListeningDevices.h"

#include "app/JsonValue.h"
#include "validation/PlantCheckMessages.h"

namespace {

const rapidjson::Value* Member(const rapidjson::Value& object, const std::string& name) {
    if (!object.IsObject()) {
        return nullptr;
    }
    // StringRef wraps the characters without copying them, which is enough because the name
    // outlives the lookup.
    const auto found = object.FindMember(rapidjson::StringRef(name.data(), name.size()));
    return found == object.MemberEnd() ? nullptr : &found->value;
}

std::string StringMember(const rapidjson::Value& object, const std::string& name) {
    const rapidjson::Value* value = Member(object, name);
    return value != nullptr && value->IsString() ? JsonValue::Text(*value) : std::string();
}

// An address or port as text; empty when the member is absent or no string or integer.
std::string Endpoint(const rapidjson::Value& device, const std::string& member) {
    const rapidjson::Value* value = Member(device, member);
    return value != nullptr && (value->IsInt64() || value->IsString()) ? JsonValue::ScalarText(*value)
                                                                       : std::string();
}

}  // namespace

ListeningDevices::ListeningDevices(const rapidjson::Value& deviceSchema) {
    const rapidjson::Value* declaration = Member(deviceSchema, "listening_devices");
    // Kept only when "protocols" is an object, so that Declares and DevicesAdd can index it
    // without testing again.
    if (declaration != nullptr && Member(*declaration, "protocols") != nullptr &&
        Member(*declaration, "protocols")->IsObject()) {
        declaration_ = declaration;
        any_address_ = StringMember(*declaration, "any_address");
    }
}

ErrorRecord ListeningDevices::ClashPlace(const rapidjson::Value& device, const std::string& portMember,
                                         const std::string& port, const WorkbookRows* rows) {
    ErrorRecord place;
    place.device = StringMember(device, "device_alias");
    if (rows != nullptr && !place.device.empty()) {
        const WorkbookPlace row = rows->DevicePlace(place.device);
        place.sheet = row.sheet;
        place.row = row.row;
    }
    // The value is the port as the document holds it, not the cell as typed.
    place.column = portMember;
    place.value = port;
    place.check = "listening_devices";
    return place;
}

bool ListeningDevices::Declares(const std::string& protocol) const {
    return declaration_ != nullptr && Member((*declaration_)["protocols"], protocol) != nullptr;
}

bool ListeningDevices::DevicesAdd(const std::string& protocol, const rapidjson::Value& devices,
                                  const WorkbookRows* rows, const std::function<void(ErrorRecord)>& clash) {
    const rapidjson::Value* members =
        declaration_ == nullptr ? nullptr : Member((*declaration_)["protocols"], protocol);
    if (members == nullptr || !devices.IsArray()) {
        return true;
    }
    const std::string addressMember = StringMember(*members, "address");
    const std::string portMember = StringMember(*members, "port");
    bool clashed = false;
    for (const rapidjson::Value& device : devices.GetArray()) {
        const std::string address = Endpoint(device, addressMember);
        const std::string port = Endpoint(device, portMember);
        if (address.empty() || port.empty()) {
            continue;
        }
        PortUse& use = ports_[port];
        const bool any = !any_address_.empty() && address == any_address_;
        // A listener on the any-address clashes with whatever follows on its port, so it is tried
        // first. A device that is itself on the any-address clashes with the first one there,
        // whatever its address. Otherwise only the same address counts. Example: one device on
        // port 502, then an any-address device on 502, makes use.first the earlier one.
        const Listener* earlier = nullptr;
        if (use.anyAddress.device != nullptr) {
            earlier = &use.anyAddress;
        } else if (any && use.first.device != nullptr) {
            earlier = &use.first;
        } else {
            const auto same = use.byAddress.find(address);
            earlier = same == use.byAddress.end() ? nullptr : &same->second;
        }
        if (earlier != nullptr) {
            PlantCheckMessages::ErrorListening(device, addressMember, portMember, *earlier->device, earlier->endpoint,
                                               Member(*declaration_, "description"), rows);
            if (!clash) {
                return false;
            }
            clash(ClashPlace(device, portMember, port, rows));
            clashed = true;
            continue;
        }
        // Reached only without a clash, so the address is still new on this port and the emplace
        // below does insert.
        const Listener listener{&device, address + ":" + port};
        if (use.first.device == nullptr) {
            use.first = listener;
        }
        if (any) {
            use.anyAddress = listener;
        }
        use.byAddress.emplace(address, listener);
    }
    return !clashed;
}
