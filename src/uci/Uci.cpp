#include "uci/Uci.h"

#include <iostream>
#include <ostream>
#include <stdexcept>

#include "app/AtomicFile.h"
#include "app/Version.h"

namespace {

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
    if (DeviceUci* device = DeviceFind(row)) {
        device->AddSignal(row);
    }
}

void Uci::SignalAdd(RowMap&& row) {
    if (DeviceUci* device = DeviceFind(row)) {
        device->AddSignal(std::move(row));
    }
}

DeviceUci* Uci::DeviceFind(const RowMap& row) {
    const std::string* alias = CellFind(row, "device_alias");
    if (alias == nullptr) {
        return nullptr;
    }
    const auto device = first_device_index_.find(*alias);
    return device == first_device_index_.end() ? nullptr : &devices_[device->second];
}

void Uci::UciWrite(const std::string& folder, const std::string& sourceName) const {
    const std::string path = folder + uci_name_;
    AtomicFile file(path);
    std::ostream& out = file.Stream();
    // The text is gathered in blocks and written one block at a time.
    constexpr std::size_t kBlock = 1 << 20;
    std::string text;
    text.reserve(2 * kBlock);
    text += "config conf_name 'phub_config'\n\toption file_name ";
    QuoteAppend(text, sourceName);
    text += "\n\toption excel_util_version ";
    QuoteAppend(text, FormUtilityVersion());
    text += "\n\n";
    for (const DeviceUci& device : devices_) {
        if (!DeviceAppend(text, device)) {
            continue;
        }
        for (const RowMap& signal : device.GetSignals()) {
            if (text.size() >= kBlock) {
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                text.clear();
            }
            SignalAppend(text, signal);
        }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.Commit();
    std::cout << "Generated " << uci_name_ << " file." << std::endl;
}

// A device without an alias is left out together with its signals.
bool Uci::DeviceAppend(std::string& text, const DeviceUci& device) {
    const std::string* alias = CellFind(device.GetDevice(), "device_alias");
    if (alias == nullptr) {
        return false;
    }
    text += "config device '";
    text += ConfigString(*alias);
    text += "'\n";
    MapAppend(text, device.GetDevice());
    return true;
}

void Uci::SignalAppend(std::string& text, const RowMap& signal) {
    const std::string* deviceAlias = CellFind(signal, "device_alias");
    const std::string* signalAlias = CellFind(signal, "signal_alias");
    if (deviceAlias == nullptr || signalAlias == nullptr) {
        return;
    }
    text += "config signal '";
    text += ConfigString(*deviceAlias);
    text += '_';
    text += ConfigString(*signalAlias);
    text += "'\n";
    static const char* const kTopics[][2] = {
        {"\toption output_topic ", "out"}, {"\toption raw_output_topic ", "rout"}, {"\toption input_topic ", "in"}};
    std::string topic = "tag/" + *deviceAlias + "/" + *signalAlias + "/";
    const std::size_t base = topic.size();
    for (const auto& [option, suffix] : kTopics) {
        topic.resize(base);
        topic += suffix;
        text += option;
        QuoteAppend(text, topic);
        text += '\n';
    }
    MapAppend(text, signal);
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
    std::string text;
    MapAppend(text, row);
    stream << text;
}

void Uci::MapAppend(std::string& text, const RowMap& row) {
    for (const auto& [key, value] : row) {
        text += "\toption ";
        text += key;
        text += ' ';
        QuoteAppend(text, value);
        text += '\n';
    }
    text += '\n';
}

void Uci::QuoteAppend(std::string& text, const std::string& value) {
    text += '\'';
    std::size_t done = 0;
    for (std::size_t quote = value.find('\''); quote != std::string::npos; quote = value.find('\'', done)) {
        text.append(value, done, quote - done);
        text += "'\\''";
        done = quote + 1;
    }
    text.append(value, done, std::string::npos);
    text += '\'';
}
