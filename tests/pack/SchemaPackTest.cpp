// The schema pack holds together: every registry entry loads as its kind (the
// tag engine's schema as a schema alone), the
// Devices sheet may name exactly the protocols a workbook can use, the
// Modbus masters are pooler protocols whatever the protocol cell says, and
// the example plant uses every protocol of the pack.
#include <algorithm>
#include <cctype>
#include <set>

#include <gtest/gtest.h>

#include "PackFixture.h"
#include "protocol/Factory.h"
#include "protocol/Protocol.h"

namespace {

// Checks the pack's Device_schema.json, its schema files and the example plant against one
// another. DeviceSchema parses the file afresh for each caller, and the tests read two parts of
// it: properties/paths, the registry that gives each protocol name its schema file and kind, and
// properties/protocol/enum, the names the Devices sheet may use. Names are gathered into sets and
// compared whole, so an entry extra on either side fails. Protocols are built through
// Factory::Create with the kind and path of the registry, as lower-case names. References into a
// document or sheet list stay valid only while that local object lives.
rapidjson::Document DeviceSchema() {
    return Protocol::JSONRead(pack::SourcePath("schemas/Device_schema.json"));
}

// The registry entry of the tag engine's schema, which names no protocol.
const std::string kTagEngine = "tag engine";

// Leaves out the registry entries that a Devices row cannot name. rfind with position 0 can match
// only at the start, so it is a prefix test: "events-log-3" gives false, "modbus tcp master" gives
// true.
bool IsWorkbookProtocol(const std::string& name) {
    return name != "pooler combine" && name != kTagEngine && name.rfind("events-log-", 0) != 0;
}

TEST(PackSchemas, RegistryEntriesAreLowerCaseAndLoadAsTheirKind) {
    const rapidjson::Document device = DeviceSchema();
    const rapidjson::Value& registry = device["properties"]["paths"];
    std::set<std::string> names;
    for (const auto& entry : registry.GetObject()) {
        const std::string name = entry.name.GetString();
        SCOPED_TRACE(name);
        names.insert(name);
        std::string lower = name;
        // The parameter is unsigned char because std::tolower is undefined for negative char
        // values.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(name, lower) << "Devices rows reach the registry lower-cased";
        if (name == kTagEngine) {
            // No kind: a row naming it could not make a protocol of it.
            EXPECT_FALSE(entry.value.HasMember("type"));
            EXPECT_NO_THROW(Protocol::JSONRead(pack::SourcePath("schemas/") + entry.value["path"].GetString()));
            // The checks below need an integer type, which this entry must not have.
            continue;
        }
        // An assertion, since GetInt on a value that is no integer is a precondition error in
        // rapidjson. A failure ends the test, leaving later entries unchecked.
        ASSERT_TRUE(entry.value["type"].IsInt());
        const int kind = entry.value["type"].GetInt();
        const std::shared_ptr<Protocol> protocol =
            Factory::Create(kind, name, pack::SourcePath("schemas/") + entry.value["path"].GetString());
        // The merged poller document is filled by copying links, never from rows.
        if (name != "pooler combine") {
            EXPECT_NO_THROW(protocol->CheckMainPaths());
        }
        // Holds in both directions: an events log must have kind 2, and nothing else may have it.
        EXPECT_EQ(kind == 2, name.rfind("events-log-", 0) == 0);
    }
    // The loop above sees only entries that exist, so the loss of one of these would go unnoticed
    // without this check.
    for (const char* fixed :
         {"pooler combine", "tag engine", "events-log-1", "events-log-2", "events-log-3", "events-log-4"}) {
        EXPECT_EQ(names.count(fixed), 1u) << fixed;
    }
}

TEST(PackSchemas, DevicesSheetMayNameExactlyTheWorkbookProtocols) {
    const rapidjson::Document device = DeviceSchema();
    std::set<std::string> registered;
    for (const auto& entry : device["properties"]["paths"].GetObject()) {
        if (IsWorkbookProtocol(entry.name.GetString())) {
            registered.insert(entry.name.GetString());
        }
    }
    std::set<std::string> allowed;
    for (const rapidjson::Value& name : device["properties"]["protocol"]["enum"].GetArray()) {
        allowed.insert(name.GetString());
    }
    EXPECT_EQ(allowed, registered);
}

TEST(PackSchemas, ModbusMastersArePoolerProtocolsWhateverTheProtocolCellSays) {
    struct Case {
        const char* name;
        const char* schema;
        RowMap row;
        bool pooler;
    };
    const Case cases[] = {
        {"modbus tcp master",
         "modbus-tcp-master.json",
         {{"device_alias", "plc"}, {"protocol", "Modbus TCP master"}, {"ip", "10.0.0.1"}},
         true},
        {"modbus serial master",
         "modbus-serial-master.json",
         {{"device_alias", "vfd"}, {"protocol", "Modbus serial master"}, {"device", "/dev/ttyS1"}},
         true},
        {"iec 60870-5-104 slave",
         "iec-60870-5-104-slave.json",
         {{"device_alias", "scada"}, {"protocol", "IEC 60870-5-104 slave"}, {"common_address", "1"}},
         false},
    };
    // Taken by value, so that DeviceAdd gets a row that is not const while the table stays const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        const rapidjson::Document device = DeviceSchema();
        const int kind = device["properties"]["paths"][c.name]["type"].GetInt();
        const std::shared_ptr<Protocol> protocol =
            Factory::Create(kind, c.name, pack::SourcePath("schemas/") + c.schema);
        protocol->CheckMainPaths();
        // The row keeps the capitals of its protocol cell although the factory was given the
        // lower-case name.
        protocol->DeviceAdd(c.row);
        EXPECT_EQ(protocol->IsPoolerProtocol(), c.pooler);
    }
}

TEST(PackSchemas, ExamplePlantUsesEveryProtocolAndEventsLog) {
    const std::vector<SheetSource> sheets = pack::ExampleSheets();
    // Relies on ExampleSheets giving Devices first and Signals second; row 0 of each holds the
    // headers.
    const SheetSource& devices = sheets[0];
    const SheetSource& signals = sheets[1];
    std::set<std::string> used;
    const std::size_t protocol = devices.ColumnGet("protocol");
    for (std::size_t row = 1; row < devices.rows.size(); ++row) {
        std::string name = devices.rows[row].at(protocol);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        used.insert(name);
    }
    const std::size_t log = signals.ColumnGet("log");
    for (std::size_t row = 1; row < signals.rows.size(); ++row) {
        // A row may end before the log column, so its length is tested before the cell is read. A
        // cell of 2 counts as a use of "events-log-2".
        if (log < signals.rows[row].size() && !signals.rows[row][log].empty()) {
            used.insert("events-log-" + signals.rows[row][log]);
        }
    }
    const rapidjson::Document device = DeviceSchema();
    std::set<std::string> registered;
    for (const auto& entry : device["properties"]["paths"].GetObject()) {
        // IsWorkbookProtocol does not fit here, because it drops the events logs, which the
        // example must use too.
        if (std::string(entry.name.GetString()) != "pooler combine" && entry.name.GetString() != kTagEngine) {
            registered.insert(entry.name.GetString());
        }
    }
    EXPECT_EQ(used, registered);
}

}  // namespace
