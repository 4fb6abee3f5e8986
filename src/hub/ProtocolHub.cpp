#include "hub/ProtocolHub.h"

#include <rapidjson/pointer.h>

ProtocolHub::ProtocolHub(std::string schemasFolder, std::string outputFolder)
    : schemas_path_(std::move(schemasFolder)), output_path_(std::move(outputFolder)) {}

ProtocolHub::~ProtocolHub() = default;

void ProtocolHub::OpenWorkingFile(const std::string& path) {
    excel_reader_.OpenFile(path);
}

const rapidjson::Value* ProtocolHub::RegistryEntryGet(const std::string& name) const {
    const rapidjson::Pointer pointer("/properties/paths/" + name);
    if (!pointer.IsValid()) {
        return nullptr;
    }
    const rapidjson::Value* entry = pointer.Get(device_schema_);
    if (entry == nullptr || !entry->IsObject()) {
        return nullptr;
    }
    return entry;
}

int ProtocolHub::GetProtocolType(const std::string& name) const {
    const rapidjson::Value* entry = RegistryEntryGet(name);
    if (entry == nullptr) {
        return -1;
    }
    const auto type = entry->FindMember("type");
    if (type == entry->MemberEnd() || !type->value.IsInt()) {
        return -1;
    }
    return type->value.GetInt();
}

std::string ProtocolHub::GetProtocolPath(const std::string& name) const {
    const rapidjson::Value* entry = RegistryEntryGet(name);
    if (entry == nullptr) {
        return "";
    }
    const auto path = entry->FindMember("path");
    if (path == entry->MemberEnd() || !path->value.IsString()) {
        return "";
    }
    return std::string(path->value.GetString(), path->value.GetStringLength());
}

void ProtocolHub::AssignDevices() {}

void ProtocolHub::AssignSignals() {}

void ProtocolHub::AssignDataExport() {}

void ProtocolHub::RunValidation() {}

void ProtocolHub::CombinePoolerProtocols() {}

void ProtocolHub::SeparateDevices() {}

void ProtocolHub::WriteToFiles() {}
