#include "hub/ProtocolHub.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <vector>

#include <rapidjson/pointer.h>

#include "app/FileSystem.h"
#include "app/RunFailure.h"
#include "app/StringFunc.h"
#include "app/WorkbookError.h"
#include "protocol/Factory.h"
#include "protocol/JsonFile.h"
#include "protocol/Protocol.h"
#include "validation/DocumentChecks.h"
#include "validation/DocumentFaults.h"
#include "validation/ListeningDevices.h"
#include "tagengine/SignalCellCheck.h"

namespace {

/// Runs `step` and gives back what it returns; when it fails, prints the
/// failure's own text (after `prefix`) on a line of its own and throws
/// `outer(failure)` in its place: the printed line says what went wrong, the
/// outer message where.
template <typename Step, typename Outer>
decltype(auto) InnerPrintedOuterThrown(Step step, Outer outer, const std::string& prefix = "") {
    try {
        return step();
    } catch (const std::runtime_error& error) {
        std::cout << prefix << error.what() << std::endl;
        throw outer(error);
    }
}

/// The outer failure of a schema that cannot be used.
auto SchemaFailure(const std::string& schemaPath) {
    return [schemaPath](const std::runtime_error&) { return RunFailure("Error in schema - " + schemaPath + "."); };
}

/// The outer failure of a device that cannot be added, at the inner failure's place.
auto DeviceFailure(const std::string& alias) {
    return [alias](const std::runtime_error& error) {
        return WorkbookError("Failed to add device - " + alias + ".", WorkbookError::PlaceOf(error));
    };
}

/// Two-ended partition: the first object that passes `test` is swapped with
/// the last that does not, and so on inward until the scans meet. Returns the
/// position of the first object that passes. The order inside the groups is
/// not kept (a list where only the first of three passes ends reversed).
template <typename Test>
std::size_t PartitionToBack(std::vector<std::shared_ptr<Protocol>>& list, Test test) {
    std::size_t first = 0;
    std::size_t last = list.size();
    while (true) {
        while (first != last && !test(*list[first])) {
            ++first;
        }
        if (first == last) {
            return first;
        }
        --last;
        while (first != last && test(*list[last])) {
            --last;
        }
        if (first == last) {
            return first;
        }
        std::swap(list[first], list[last]);
        ++first;
    }
}

/// Adds `owner` to the index entry of every string member named
/// "device_alias" anywhere in `value`.
void AliasesCollect(const rapidjson::Value& value, Protocol* owner,
                    std::unordered_map<std::string, std::vector<Protocol*>>& index) {
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            if (member.value.IsString() && member.name == "device_alias") {
                std::vector<Protocol*>& owners =
                    index[std::string(member.value.GetString(), member.value.GetStringLength())];
                if (owners.empty() || owners.back() != owner) {
                    owners.push_back(owner);
                }
            } else {
                AliasesCollect(member.value, owner, index);
            }
        }
    } else if (value.IsArray()) {
        for (const auto& element : value.GetArray()) {
            AliasesCollect(element, owner, index);
        }
    }
}

/// A row of `sheet` as the error list names it, with its device and protocol.
ErrorRecord RowPlace(const char* sheet, const RowMap& row) {
    ErrorRecord place;
    place.sheet = sheet;
    place.row = row.Number();
    if (const auto device = row.Find("device_alias")) {
        place.device = std::string(*device);
    }
    if (const auto protocol = row.Find("protocol")) {
        place.protocol = StringFunc::ToLower(std::string(*protocol));
    }
    return place;
}

ErrorRecord CellPlace(const std::string& column, std::string_view value, const char* check) {
    ErrorRecord place;
    place.column = column;
    place.value = std::string(value);
    place.check = check;
    return place;
}

}  // namespace

ProtocolHub::ProtocolHub(std::string schemasFolder, std::string outputFolder)
    : schemas_path_(std::move(schemasFolder)), output_path_(std::move(outputFolder)), output_folder_(output_path_) {}

ProtocolHub::~ProtocolHub() = default;

void ProtocolHub::OpenOutputFolder() {
    output_folder_.Open();
}

ErrorList& ProtocolHub::ErrorsGet() {
    return errors_;
}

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
        return kKindMissing;
    }
    const auto type = entry->FindMember("type");
    if (type == entry->MemberEnd() || !type->value.IsInt()) {
        return kKindMissing;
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

rapidjson::Document ProtocolHub::FormBaseDocument(const RowMap& row, int rowNumber) {
    rapidjson::Document base;
    base.SetObject();
    auto& allocator = base.GetAllocator();
    if (const auto protocol = row.Find("protocol")) {
        base.AddMember("protocol", rapidjson::Value(StringFunc::ToLower(std::string(*protocol)), allocator),
                       allocator);
    }
    if (const auto alias = row.Find("device_alias")) {
        base.AddMember("device_alias",
                       rapidjson::Value(alias->data(), static_cast<rapidjson::SizeType>(alias->size()), allocator),
                       allocator);
    }
    if (rowNumber != 0) {
        base.AddMember("row", rowNumber, allocator);
    }
    return base;
}

void ProtocolHub::AssignDevices() {
    // The signals are read while the devices are read and assigned; what the
    // read prints, and its failure, come when AssignSignals takes it.
    excel_reader_.SheetReadAhead("Signals");
    devices_ = excel_reader_.SheetRead("Devices");
    std::cout << "Found " << devices_.size() << " devices." << std::endl;
    const std::string schemaFile = schemas_path_ + "Device_schema.json";
    device_schema_ =
        InnerPrintedOuterThrown([&] { return Protocol::JSONRead(schemaFile); }, SchemaFailure(schemaFile));
    for (RowMap row : devices_) {
        const auto alias = row.Find("device_alias");
        const bool aliasKnown = alias && device_signal_aliases_.count(std::string(*alias)) != 0;
        if (!errors_.Attempt([&] { return RowPlace("Devices", row); }, [&] { DeviceAssign(row); })) {
            DeviceRefuse(row, aliasKnown);
        }
    }
}

// A refused row leaves nothing behind that later steps would report again:
// its alias is forgotten (unless an earlier row holds it) and its signals are
// left out without a message.
void ProtocolHub::DeviceRefuse(const RowMap& row, bool aliasKnownBefore) {
    const auto alias = row.Find("device_alias");
    if (!alias || aliasKnownBefore) {
        return;
    }
    const std::string text(*alias);
    device_signal_aliases_.erase(text);
    signal_devices_.erase(text);
    refused_devices_.insert(text);
}

bool ProtocolHub::DeviceRefused(const RowMap& row) const {
    if (refused_devices_.empty()) {
        return false;
    }
    const auto alias = row.Find("device_alias");
    return alias && refused_devices_.count(std::string(*alias)) != 0;
}

// Signals rows carry no protocol: it is their device's.
ErrorRecord ProtocolHub::SignalPlace(const RowMap& row) const {
    ErrorRecord place = RowPlace("Signals", row);
    const auto owner = signal_devices_.find(place.device);
    if (owner != signal_devices_.end() && owner->second.protocol) {
        place.protocol = *owner->second.protocol;
    }
    return place;
}

bool ProtocolHub::SourceRefused(const RowMap& row) const {
    const auto sources = row.Find("source_device_alias");
    if (!sources || refused_devices_.empty()) {
        return false;
    }
    for (const std::string& source : StringFunc::ListSplit(*sources)) {
        if (refused_devices_.count(source) != 0) {
            return true;
        }
    }
    return false;
}

void ProtocolHub::DeviceAssign(RowMap& row) {
    const int rowNumber = row.Number();
    const rapidjson::Document base = FormBaseDocument(row, rowNumber);
    ErrorRecord fault;
    bool valid = false;
    try {
        valid = Validator::DocumentValidateBySchema(base, device_schema_, nullptr, &fault);
    } catch (const std::runtime_error& error) {
        throw RunFailure(error.what());  // the device schema cannot be used for any row
    }
    if (!valid) {
        if (const auto typed = row.Find(fault.column)) {
            fault.value = std::string(*typed);
        }
        throw WorkbookError("Failed to validate base document.", std::move(fault));
    }
    // Everything below needs both values; a device schema that does not
    // require them must not let a row through without them.
    for (const char* column : {"device_alias", "protocol"}) {
        if (!base.HasMember(column)) {
            throw WorkbookError("Required error. In row - " + std::to_string(rowNumber) + ". Missing - " + column +
                                    ".",
                                CellPlace(column, "", "required"));
        }
    }
    const std::string alias(row.At("device_alias"));
    if (const auto port = row.Find("device")) {
        try {
            Validator::SetPortAsUsed(std::string(*port), std::string(row.At("protocol")), used_ports_);
        } catch (const std::runtime_error& error) {
            std::cout << "It is advised not to use two different protocols on the same port to avoid packet "
                         "collisions";
            throw WorkbookError(error.what(), CellPlace("device", *port, "port_in_use"));
        }
    }
    std::cout << "Device: " << alias << " found." << '\n';
    errors_.Mark();  // a progress line, not a message of the row's error
    if (!device_signal_aliases_.emplace(alias, AliasMap::mapped_type()).second) {
        throw WorkbookError("Found duplicate device_alias - " + alias + " . In row - " + std::to_string(rowNumber) +
                                " .",
                            CellPlace("device_alias", alias, "unique_device"));
    }
    const std::string protocolName(base["protocol"].GetString(), base["protocol"].GetStringLength());
    signal_devices_[alias].protocol = protocolName;

    const auto known = protocol_by_name_.find(protocolName);
    if (known == protocol_by_name_.end()) {
        ProtocolCreate(protocolName, alias, row);
    } else {
        InnerPrintedOuterThrown([&] { known->second->DeviceAdd(row, rowNumber); }, DeviceFailure(alias));
    }
    uci_.DeviceAdd(row, rowNumber);
}

void ProtocolHub::ProtocolCreate(const std::string& protocolName, const std::string& alias, RowMap& row) {
    const int rowNumber = row.Number();
    const int kind = GetProtocolType(protocolName);
    const std::string registryPath = GetProtocolPath(protocolName);
    const std::string schemaPath = schemas_path_ + registryPath;
    if (registryPath.empty()) {
        throw WorkbookError("Protocol - " + protocolName + " was not found.",
                            CellPlace("protocol", row.At("protocol"), "protocol_found"));
    }
    const std::shared_ptr<Protocol> protocol = InnerPrintedOuterThrown(
        [&] {
            std::shared_ptr<Protocol> made = Factory::Create(kind, protocolName, schemaPath);
            made->CheckMainPaths();
            return made;
        },
        SchemaFailure(schemaPath));
    InnerPrintedOuterThrown([&] { protocol->DeviceAdd(row, rowNumber); }, DeviceFailure(alias),
                            "Failed to add device " + alias + ".");
    protocols_.push_back(protocol);
    protocol_by_name_.emplace(protocolName, protocol.get());
}

void ProtocolHub::AssignSignals() {
    try {
        signals_ = excel_reader_.SheetRead("Signals");
    } catch (const DamagedWorkbookError&) {
        throw;  // a damaged sheet is no missing sheet: its signals would be lost
    } catch (const std::runtime_error& error) {
        std::cout << "Warning: " << error.what() << std::endl;
        return;
    }
    std::cout << "Found " << signals_.size() << " signals." << std::endl;
    SignalsCheck(signals_);

    HoldersFind();
    RowColumnsKeep();
    // What each receiver of a Signals row reads and writes, in the order they
    // take it; a later receiver sees what an earlier one wrote:
    // - the checks above read device_alias, signal_alias, the source columns
    //   and the tag engine's cells, and write nothing;
    // - the hub keeps the cells that checks read beside the documents, as
    //   typed, and adds "protocol" (its device's) when the row has none;
    // - the protocols holding the device read the columns their schemas name;
    //   a complex protocol writes the converted requests back to "job_todo"
    //   and "tag_job_todo", and adds "job_id" when the row makes a job;
    // - the tag engine reads protocol, the aliases, the scaling, formula and
    //   option columns, adds "protocol" when absent, and adds the sources a
    //   formula names to "source_device_alias" and "source_signal_alias";
    // - the events log reads "log" or "log_size";
    // - the UCI writer adds "device_name" (its device's name) when absent and
    //   keeps the row, writing every cell as it is at the end of the run.
    // The whole-run tests of the UCI file show each addition and change.
    for (RowMap row : signals_) {
        errors_.Attempt([&] { return SignalPlace(row); }, [&] { SignalAssign(row); });
    }
}

// The aliases of every row first, so that a source may name a later row;
// then the sources, then the cells the tag engine writes into expressions.
// A row at fault is left out of what is built, and of the later passes.
void ProtocolHub::SignalsCheck(RowTable& rows) {
    AliasMap known = device_signal_aliases_;
    std::vector<bool> refused(rows.size());
    auto leaveOutUnreported = [&](auto test) {
        for (std::size_t position = 0; position < rows.size(); ++position) {
            if (test(rows.RowAt(position))) {
                refused[position] = true;
            }
        }
    };
    auto pass = [&](auto check) {
        for (std::size_t position = 0; position < rows.size(); ++position) {
            const RowMap row = rows.RowAt(position);
            if (!refused[position] &&
                !errors_.Attempt([&] { return SignalPlace(row); }, [&] { check(row.Number(), row); })) {
                refused[position] = true;
            }
        }
    };
    // The signals of a refused device are known, so that naming them in a
    // source or a formula is no error of its own, but left out.
    leaveOutUnreported([&](const RowMap& row) {
        if (!DeviceRefused(row)) {
            return false;
        }
        if (const auto signal = row.Find("signal_alias")) {
            known[std::string(row.At("device_alias"))].insert(std::string(*signal));
        }
        return true;
    });
    pass([&](std::int32_t number, const RowMap& row) { Validator::SignalAliasAdd(number, row, known); });
    leaveOutUnreported([this](const RowMap& row) { return SourceRefused(row); });
    pass([&](std::int32_t number, const RowMap& row) { Validator::SignalSourcesCheck(number, row, known); });
    pass([&](std::int32_t number, const RowMap& row) { SignalCellCheck::RowCheck(number, row, known); });
    rows.RowsDrop(refused);
}

void ProtocolHub::SignalAssign(RowMap& row) {
    workbook_rows_.SignalKeep(row);
    const std::string alias(row.At("device_alias"));
    const auto found = signal_devices_.find(alias);
    const SignalDevice* device = found == signal_devices_.end() ? nullptr : &found->second;
    row.Emplace("protocol", device != nullptr && device->protocol ? *device->protocol : std::string());

    if (device != nullptr) {
        for (Protocol* protocol : device->holders) {
            // Asked again for every row: a complex protocol selects the device here.
            if (!protocol->CheckContainsAlias(alias)) {
                continue;
            }
            InnerPrintedOuterThrown([&] { protocol->SignalAdd(row); },
                                    [&](const std::runtime_error& error) {
                                        return WorkbookError("Error in schema - " + protocol->SchemaPathGet() + ".",
                                                             WorkbookError::PlaceOf(error));
                                    });
        }
    }
    tag_engine_.SignalAdd(row, row.Number());
    LogAdd(row);
    uci_.SignalAdd(row, row.Number());
}

// The cells that the protocols' schemas check beside their documents.
void ProtocolHub::RowColumnsKeep() {
    std::vector<std::string> columns;
    for (const auto& protocol : protocols_) {
        for (std::string& column : SchemaRowColumns(protocol->SchemaReferenceGet())) {
            if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
                columns.push_back(std::move(column));
            }
        }
    }
    workbook_rows_.ColumnsKeep(columns);
}

void ProtocolHub::HoldersFind() {
    // A protocol can only hold a device alias as a string member "device_alias"
    // of its document, and signals add no devices, so collecting those members
    // once gives, for every alias, the protocols (in list order) that the
    // alias test can accept.
    std::unordered_map<std::string, std::vector<Protocol*>> index;
    for (const auto& protocol : protocols_) {
        AliasesCollect(protocol->DeviceReferenceGet(), protocol.get(), index);
    }
    for (auto& [alias, holders] : index) {
        signal_devices_[alias].holders = std::move(holders);
    }
}

void ProtocolHub::LogAdd(RowMap& row) {
    const char* column = "log";
    std::optional<std::string_view> value = row.Find(column);
    if (!value) {
        column = "log_size";
        value = row.Find(column);
    }
    if (!value) {
        return;
    }
    const std::string rowText = std::to_string(row.Number());
    if (value->empty() || value->find_first_not_of("0123456789") != std::string::npos) {
        throw WorkbookError("In row - " + rowText + ". Events-log variable is not a number.",
                            CellPlace(column, *value, "events_log"));
    }
    std::int64_t number = 0;
    for (const char digit : *value) {
        number = number * 10 + (digit - '0');
        if (number > std::numeric_limits<int>::max()) {
            throw WorkbookError("In row - " + rowText + ". Event log number - " + std::string(*value) +
                                    " is unsupported.",
                                CellPlace(column, *value, "events_log"));
        }
    }
    if (number == 0) {
        return;
    }
    const int logNumber = static_cast<int>(number);
    auto log = events_logs_.find(logNumber);
    if (log == events_logs_.end()) {
        const std::string name = "events-log-" + std::to_string(logNumber);
        const std::string schemaPath = schemas_path_ + GetProtocolPath(name);
        try {
            log = events_logs_.emplace(logNumber, Factory::Create(Factory::kEventsLog, name, schemaPath)).first;
        } catch (const std::runtime_error&) {
            throw WorkbookError("In row - " + rowText + ". Event log number - " + std::to_string(logNumber) +
                                    " is unsupported.",
                                CellPlace(column, *value, "events_log"));
        }
    }
    log->second->SignalAdd(row);
}

void ProtocolHub::AssignDataExport() {
    Protocol* dataExport = nullptr;
    for (const auto& protocol : protocols_) {
        if (protocol->ProtocolGet() == "data export") {
            dataExport = protocol.get();
            break;
        }
    }
    if (dataExport == nullptr) {
        return;
    }
    RowTable rows = excel_reader_.SheetRead("DataExport");
    for (RowMap row : rows) {
        errors_.Attempt([&] { return RowPlace("DataExport", row); },
                        [&] {
                            InnerPrintedOuterThrown([&] { dataExport->SignalAdd(row); },
                                                    [&](const std::runtime_error&) {
                                                        return std::runtime_error("Error in schema - " +
                                                                                  dataExport->SchemaPathGet() + ".");
                                                    });
                        });
    }
}

void ProtocolHub::RunValidation() {
    const std::string failed = "Json validation failed. Terminating...";
    // The errors of one document: each is recorded after its messages.
    auto fail = [&](std::string protocol) {
        return [&, protocol](ErrorRecord place) {
            place.protocol = protocol;
            errors_.FailPrinted(std::move(place), failed);
            errors_.Mark();
        };
    };
    // A pack checks the tag engine document when its registry names a schema for it.
    const std::string tagEngineRegistry = GetProtocolPath("tag engine");
    const std::string tagEngineSchema = tagEngineRegistry.empty() ? "" : schemas_path_ + tagEngineRegistry;
    const bool tagEngineChecked = !tagEngineSchema.empty();
    // Which documents are valid is found on a few threads first; only the
    // others are validated again here, in their order, for their messages.
    DocumentChecks checks;
    // The tag engine document is the largest: begun first, it does not end the checks alone.
    if (tagEngineChecked) {
        checks.Add(tag_engine_.DeviceReferenceGet(),
                   [tagEngineSchema] { return Protocol::JSONRead(tagEngineSchema); });
    }
    for (const auto& protocol : protocols_) {
        checks.Add(protocol->DeviceReferenceGet(), protocol->SchemaReferenceGet());
    }
    const std::vector<bool> valid = checks.Run(&workbook_rows_);
    const std::size_t firstProtocol = tagEngineChecked ? 1 : 0;
    for (std::size_t i = 0; i < protocols_.size(); ++i) {
        if (!valid[firstProtocol + i]) {
            Protocol& protocol = *protocols_[i];
            errors_.Mark();
            DocumentFaults::ValidateWhole(protocol.DeviceReferenceGet(), protocol.SchemaReferenceGet(),
                                          &workbook_rows_, fail(protocol.ProtocolGet()));
        }
    }
    ListeningDevices listening(device_schema_);
    for (const auto& protocol : protocols_) {
        if (listening.Declares(protocol->ProtocolGet())) {
            errors_.Mark();
            listening.DevicesAdd(protocol->ProtocolGet(), protocol->DeviceArrayGet(), &workbook_rows_,
                                 fail(protocol->ProtocolGet()));
        }
    }
    if (tagEngineChecked && !valid[0]) {
        TagEngineValidate(tagEngineSchema, fail("tag engine"));
    }
    if (errors_.Records().empty()) {
        std::cout << "All validations passed successfully." << std::endl;
    }
}

// Reads the schema again so that a failure to read it is told here, in its turn.
void ProtocolHub::TagEngineValidate(const std::string& schemaFile, const std::function<void(ErrorRecord)>& found) {
    rapidjson::Document schema =
        InnerPrintedOuterThrown([&] { return Protocol::JSONRead(schemaFile); }, SchemaFailure(schemaFile));
    errors_.Mark();
    DocumentFaults::ValidateWhole(tag_engine_.DeviceReferenceGet(), schema, &workbook_rows_, found,
                                  [this] { return tag_engine_.NamedDocumentGet(); });
}

void ProtocolHub::CombinePoolerProtocols() {
    const std::size_t firstPooler =
        PartitionToBack(protocols_, [](const Protocol& protocol) { return protocol.IsPoolerProtocol(); });
    if (firstPooler == protocols_.size()) {
        return;
    }
    const std::string name = "pooler combine";
    std::shared_ptr<Protocol> combined =
        Factory::Create(Factory::kComplex, name, schemas_path_ + GetProtocolPath(name));
    for (std::size_t i = firstPooler; i < protocols_.size(); ++i) {
        for (const auto& device : protocols_[i]->DeviceArrayGet().GetArray()) {
            combined->DeviceCopy(device);
        }
    }
    protocols_.erase(protocols_.begin() + static_cast<std::ptrdiff_t>(firstPooler), protocols_.end());
    protocols_.push_back(std::move(combined));
    protocol_by_name_.clear();
}

void ProtocolHub::SeparateDevices() {
    const std::size_t firstSeparated =
        PartitionToBack(protocols_, [](const Protocol& protocol) { return protocol.RequiresSeparate(); });
    if (firstSeparated == protocols_.size()) {
        return;
    }
    ProtocolList separated;
    for (std::size_t i = firstSeparated; i < protocols_.size(); ++i) {
        const DeviceGroupMap groups = protocols_[i]->SeparateDevices();
        const std::string name = protocols_[i]->ProtocolGet();
        for (const auto& group : groups) {
            // Every part is made from the same schema file: they share its document.
            std::shared_ptr<Protocol> part =
                Factory::Create(GetProtocolType(name), name, schemas_path_ + GetProtocolPath(name),
                                protocols_[i]->SchemaShared());
            for (const auto& device : group.second->GetArray()) {
                part->DeviceCopy(device);
            }
            separated.push_back(std::move(part));
        }
    }
    protocols_.erase(protocols_.begin() + static_cast<std::ptrdiff_t>(firstSeparated), protocols_.end());
    protocols_.insert(protocols_.end(), separated.begin(), separated.end());
    protocol_by_name_.clear();
}

void ProtocolHub::WriteToFiles() {
    const FileSystem files(output_path_);
    for (const auto& protocol : protocols_) {
        if (protocol->ProtocolGet() != "virtual") {
            DocumentAdd(protocol->DeviceReferenceGet(),
                        files.FolderPathGet(protocol->OutputFolderGet()) + protocol->FormOutputName());
        }
    }
    DocumentAdd(tag_engine_.DeviceReferenceGet(), output_path_ + tag_engine_.FormOutputName());
    for (const auto& log : events_logs_) {
        DocumentAdd(log.second->DeviceReferenceGet(),
                    files.FolderPathGet(log.second->OutputFolderGet()) + log.second->FormOutputName());
    }
    const std::string workbook = excel_reader_.GetFilePath();
    const std::string sourceName = FileSystem::GetBaseName(workbook);
    output_folder_.FileAdd(
        files.FolderPathGet("config") + uci_.FileNameGet(), uci_.FileNameGet(),
        [this, sourceName](std::ostream& out) { uci_.UciWrite(out, sourceName); }, uci_.TextSizeEstimate());
    const std::string copy = files.CopyTargetGet(workbook, "phub");
    // A workbook taken from an earlier run's copy is already in place.
    if (FileSystem::IsSameFile(workbook, copy)) {
        output_folder_.FileKeep(copy);
    } else {
        // A workbook that cannot be read is told by the copy itself.
        output_folder_.FileAdd(
            copy, "", [workbook](std::ostream& out) { FileSystem::ContentCopy(workbook, out); },
            FileSystem::SizeGet(workbook));
    }
    output_folder_.Write();
}

void ProtocolHub::DocumentAdd(const rapidjson::Value& document, const std::string& path) {
    output_folder_.FileAdd(
        path, FileSystem::GetBaseName(path), [&document](std::ostream& out) { Protocol::JSONWrite(document, out); },
        JsonFile::TextSizeEstimate(document));
}
