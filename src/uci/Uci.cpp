#include "uci/Uci.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "app/Version.h"

namespace {

const std::string* ValueFind(const RowMap& row, const std::string& key) {
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &found->second;
}

bool IsSectionCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

Uci::Uci() : uci_name_("zrk") {}

void Uci::DeviceAdd(const RowMap& row) {
    devices_.emplace_back(row);
    first_device_index_.emplace(devices_.back().GetDevice_alias(), devices_.size() - 1);
}

void Uci::SignalAdd(const RowMap& row) {
    const std::string* alias = ValueFind(row, "device_alias");
    if (alias == nullptr) {
        return;
    }
    const auto device = first_device_index_.find(*alias);
    if (device != first_device_index_.end()) {
        devices_[device->second].AddSignal(row);
    }
}

void Uci::UciWrite(const std::string& folder, const std::string& sourceName) const {
    const std::string path = folder + uci_name_;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw std::runtime_error("Failed to write file - " + path + ".");
    }
    file << "config conf_name 'phub_config'\n"
         << "\toption file_name " << QuoteValue(sourceName) << "\n"
         << "\toption excel_util_version " << QuoteValue(FormUtilityVersion()) << "\n\n";
    for (const DeviceUci& device : devices_) {
        DeviceWrite(file, device);
    }
    file.close();
    if (file.fail()) {
        throw std::runtime_error("Failed to write file - " + path + ".");
    }
    std::cout << "Generated " << uci_name_ << " file." << std::endl;
}

void Uci::DeviceWrite(std::ostream& stream, const DeviceUci& device) const {
    const std::string* alias = ValueFind(device.GetDevice(), "device_alias");
    if (alias == nullptr) {
        return;
    }
    stream << "config device '" << ConfigString(*alias) << "'\n";
    MapWrite(stream, device.GetDevice());
    for (const RowMap& signal : device.GetSignals()) {
        SignalWrite(stream, signal);
    }
}

void Uci::SignalWrite(std::ostream& stream, const RowMap& signal) {
    const std::string* deviceAlias = ValueFind(signal, "device_alias");
    const std::string* signalAlias = ValueFind(signal, "signal_alias");
    if (deviceAlias == nullptr || signalAlias == nullptr) {
        return;
    }
    const std::string topic = "tag/" + *deviceAlias + "/" + *signalAlias + "/";
    stream << "config signal '" << ConfigString(*deviceAlias) << "_" << ConfigString(*signalAlias) << "'\n"
           << "\toption output_topic " << QuoteValue(topic + "out") << "\n"
           << "\toption raw_output_topic " << QuoteValue(topic + "rout") << "\n"
           << "\toption input_topic " << QuoteValue(topic + "in") << "\n";
    MapWrite(stream, signal);
}

std::string Uci::FormUtilityVersion() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionPatch);
}

std::string Uci::ConfigString(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (IsSectionCharacter(static_cast<unsigned char>(c))) {
            result += c;
        }
    }
    return result;
}

void Uci::MapWrite(std::ostream& stream, const RowMap& row) {
    for (const auto& [key, value] : row) {
        stream << "\toption " << key << " " << QuoteValue(value) << "\n";
    }
    stream << "\n";
}

std::string Uci::QuoteValue(const std::string& value) {
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}
