#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "app/ErrorRecord.h"
#include "validation/WorkbookRows.h"

/// The pack's check across documents: no two devices that accept
/// connections listen on one address and port, the any-address (0.0.0.0)
/// clashing with every address on its port. Declared once for the pack by
/// "listening_devices" in the device schema:
///   {"any_address": "0.0.0.0", "description": "...",
///    "protocols": {"<protocol>": {"address": "<member>", "port": "<member>"}}}
/// A device without one of the two members does not listen.
class ListeningDevices {
public:
    /// Reads the declaration of `deviceSchema`; without one nothing is checked.
    explicit ListeningDevices(const rapidjson::Value& deviceSchema);

    /// True when the pack declares the listening members of `protocol`.
    bool Declares(const std::string& protocol) const;
    /// Adds the devices of one document of `protocol`, in array order;
    /// returns false after printing the message of the first clash. With
    /// `clash`, every clash is told: after its message, `clash` gets the
    /// place of the later device (its row and port cell), which is not added.
    bool DevicesAdd(const std::string& protocol, const rapidjson::Value& devices, const WorkbookRows* rows,
                    const std::function<void(ErrorRecord)>& clash = {});

private:
    /// A device that listens, with its address:port.
    struct Listener {
        const rapidjson::Value* device = nullptr;
        std::string endpoint;
    };
    /// The devices listening on one port.
    struct PortUse {
        Listener first;       // the first on the port
        Listener anyAddress;  // the one on the any-address
        std::unordered_map<std::string, Listener> byAddress;
    };

    static ErrorRecord ClashPlace(const rapidjson::Value& device, const std::string& portMember,
                                  const std::string& port, const WorkbookRows* rows);

    const rapidjson::Value* declaration_ = nullptr;
    std::string any_address_;
    std::unordered_map<std::string, PortUse> ports_;
};
