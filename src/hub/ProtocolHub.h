#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "excel/ExcelReader.h"

class Protocol;

/// The orchestrator of one run: owns the workbook, every protocol document and
/// the bookkeeping that ties workbook rows to protocol instances.
class ProtocolHub {
public:
    /// Takes the schemas folder and the output folder, both ending in "/".
    ProtocolHub(std::string schemasFolder, std::string outputFolder);
    ~ProtocolHub();
    ProtocolHub(const ProtocolHub&) = delete;
    ProtocolHub& operator=(const ProtocolHub&) = delete;

    /// Opens the input workbook; throws "Failed to open file - <path>.".
    void OpenWorkingFile(const std::string& path);
    /// Registry kind of a protocol name; -1 when missing, not an integer, or the
    /// name is no valid pointer token sequence.
    int GetProtocolType(const std::string& name) const;
    /// Registry schema path (relative to the schemas folder) of a protocol
    /// name; empty when missing.
    std::string GetProtocolPath(const std::string& name) const;

    /// Reads the "Devices" sheet and creates the protocol objects.
    void AssignDevices();
    /// Reads the optional "Signals" sheet and routes every signal row.
    void AssignSignals();
    /// Feeds the "DataExport" sheet to the "data export" protocol, if any.
    void AssignDataExport();
    /// Validates every protocol document; throws at the first invalid one.
    void RunValidation();
    /// Merges all pooler protocols into one "pooler combine" document.
    void CombinePoolerProtocols();
    /// Splits the protocols whose schema asks for device separation.
    void SeparateDevices();
    /// Writes every document, the UCI file and the workbook copy.
    void WriteToFiles();

private:
    const rapidjson::Value* RegistryEntryGet(const std::string& name) const;

    std::string schemas_path_;
    std::string output_path_;
    ExcelReader excel_reader_;
    std::vector<std::shared_ptr<Protocol>> protocols_;
    std::vector<std::pair<std::string, std::string>> used_ports_;
    std::map<std::string, std::string> device_protocols_;
    std::map<std::string, std::unordered_set<std::string>> device_signal_aliases_;
    rapidjson::Document device_schema_;
    std::map<int, std::shared_ptr<Protocol>> events_logs_;
};
