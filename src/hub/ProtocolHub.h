#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "app/OutputFolder.h"
#include "excel/ExcelReader.h"
#include "hub/ErrorList.h"
#include "tagengine/TagEngine.h"
#include "uci/Uci.h"
#include "validation/UsedPorts.h"
#include "validation/Validator.h"
#include "validation/WorkbookRows.h"

class Protocol;

/// The orchestrator of one run: owns the workbook, every protocol document,
/// the UCI writer, the tag engine and the bookkeeping that ties workbook rows
/// to protocol instances. Its steps are called in declaration order; each
/// throws std::runtime_error with the complete user message.
class ProtocolHub {
public:
    /// Takes the schemas folder and the output folder, both ending in "/".
    /// Reads nothing and prints nothing.
    ProtocolHub(std::string schemasFolder, std::string outputFolder);
    ~ProtocolHub();
    ProtocolHub(const ProtocolHub&) = delete;
    ProtocolHub& operator=(const ProtocolHub&) = delete;

    /// Takes the output folder's lock and completes or undoes what a killed
    /// run left there, when the folder exists (OutputFolder::Open).
    void OpenOutputFolder();
    /// Opens the input workbook; throws "Failed to open file - <path>.".
    void OpenWorkingFile(const std::string& path);
    /// GetProtocolType's result for a name the registry gives no kind.
    static constexpr int kKindMissing = -1;
    /// Registry kind of a protocol name (Factory::Kind); kKindMissing when the name is missing,
    /// its "type" is no 32-bit integer, or the name is no valid pointer token sequence.
    int GetProtocolType(const std::string& name) const;
    /// Registry schema path of a protocol name, relative to the schemas
    /// folder; empty when missing or not a string.
    std::string GetProtocolPath(const std::string& name) const;

    /// Reads the "Devices" sheet and the device schema, checks every row and
    /// hands it to its protocol object (created on first use) and the UCI writer.
    void AssignDevices();
    /// Reads the optional "Signals" sheet, checks it and hands every row to the
    /// protocols holding its device, the tag engine, its events log and the
    /// UCI writer, in that order.
    void AssignSignals();
    /// Feeds the "DataExport" sheet to the "data export" protocol, if one exists.
    void AssignDataExport();
    /// Validates every protocol document against its schema, then the devices
    /// that accept connections across documents (when the device schema
    /// declares them), then the tag engine document against the registry's
    /// "tag engine" schema when there is one; throws at the first failure,
    /// after its messages. Which documents are valid is found on a few
    /// threads first; only the others are validated again, in that order.
    void RunValidation();
    /// Merges the devices of all pooler protocols into one "pooler combine" document.
    void CombinePoolerProtocols();
    /// Replaces each protocol whose schema asks for separation by one document per device group.
    void SeparateDevices();
    /// Writes the protocol documents, the tag engine document, the events
    /// logs, the UCI file and a copy of the workbook under the output folder,
    /// as a whole (OutputFolder): names all first and throws "Duplicate
    /// output file - <path>." before writing any when two share one file.
    void WriteToFiles();

    /// The errors of the run; by default the first one ends it.
    ErrorList& ErrorsGet();

    /// The document validated against the device schema for one Devices row:
    /// "protocol" (lower-cased), "device_alias" and "row" (left out for row 0),
    /// each only when present.
    static rapidjson::Document FormBaseDocument(const RowMap& row, int rowNumber);

private:
    using ProtocolList = std::vector<std::shared_ptr<Protocol>>;

    const rapidjson::Value* RegistryEntryGet(const std::string& name) const;
    void DeviceAssign(RowMap& row);
    void DeviceRefuse(const RowMap& row, bool aliasKnownBefore);
    bool DeviceRefused(const RowMap& row) const;
    bool SourceRefused(const RowMap& row) const;
    ErrorRecord SignalPlace(const RowMap& row) const;
    void SignalsCheck(RowTable& rows);
    void SignalAssign(RowMap& row);
    void ProtocolCreate(const std::string& protocolName, const std::string& alias, RowMap& row);
    void HoldersFind();
    void LogAdd(RowMap& row);
    void RowColumnsKeep();
    void TagEngineValidate(const std::string& schemaFile, const std::function<void(ErrorRecord)>& found);
    void DocumentAdd(const rapidjson::Value& document, const std::string& path);

    ErrorList errors_;
    std::string schemas_path_;
    std::string output_path_;
    OutputFolder output_folder_;
    ExcelReader excel_reader_;
    // The sheets the run builds from: rows hand their cells to the documents
    // and the UCI writer, which keeps views of them until it writes.
    RowTable devices_;
    RowTable signals_;
    WorkbookRows workbook_rows_{excel_reader_};
    ProtocolList protocols_;
    Uci uci_;
    UsedPorts used_ports_;
    /// What a signal row needs of its device, found once per row by its alias.
    struct SignalDevice {
        std::optional<std::string> protocol;  // the protocol of the Devices row that made it
        std::vector<Protocol*> holders;       // the protocols whose documents hold the alias
    };
    std::unordered_map<std::string, SignalDevice> signal_devices_;
    AliasMap device_signal_aliases_;
    rapidjson::Document device_schema_;
    TagEngine tag_engine_;
    std::map<int, std::shared_ptr<Protocol>> events_logs_;
    /// protocol name -> its object in protocols_, valid until the list is rebuilt
    std::unordered_map<std::string, Protocol*> protocol_by_name_;
    /// aliases of refused Devices rows: their signals are left out unreported
    std::unordered_set<std::string> refused_devices_;
};
