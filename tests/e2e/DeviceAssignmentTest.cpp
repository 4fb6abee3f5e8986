/*
 * Feeds the program workbooks and registries that break the step which assigns devices to
 * protocols, and compares the complete printed text. That text shows how far a run got: devices
 * are counted, the base document is checked, a device is announced and its protocol schema is
 * loaded. The tests start from the schema folder filled by the fixture and overwrite what they
 * need. Each run here must end with status 1.
 */
#include "RunFixture.h"

namespace e2e {
namespace {

/// Registry entries that fail in their own ways, added beside the working ones.
const char* const kFaultyRegistry = R"({
    "type": "object",
    "required": ["protocol", "device_alias"],
    "properties": {
        "protocol": {"type": "string"},
        "device_alias": {"type": "string"},
        "row": {"type": "integer"},
        "paths": {
            "iec104": {"type": 0, "path": "iec104.json"},
            "modbus": {"type": 0, "path": "modbus.json"},
            "nofile": {"type": 0, "path": "nofile.json"},
            "textkind": {"type": "0", "path": "iec104.json"},
            "nosignals": {"type": 0, "path": "nosignals.json"},
            "logkind": {"type": 2, "path": "events_log.json"},
            "strict": {"type": 0, "path": "strict.json"}
        }
    }
})";

/// Devices without a signal level.
const char* const kNoSignalsSchema = R"({
    "properties": {"devices": {"items": {"properties": {"device_alias": {"type": "string"}}}}}
})";

/// A device without a "code" cell takes a default that no number conversion accepts.
const char* const kStrictSchema = R"({
    "properties": {"devices": {"items": {"properties": {
        "device_alias": {"type": "string"},
        "code": {"type": "string", "default": 18446744073709551615},
        "signals": {"type": "array", "items": {"properties": {"signal_alias": {"type": "string"}}}}
    }}}}
})";

/// Every failure of device assignment, with what is printed before it.
TEST_F(RunTest, DeviceAssignmentFailuresPrintTheirLinesInOrder) {
    // SetUp has already written a working registry under this name, so this replaces it for the
    // whole test. The iec104 and modbus entries still lead to the fixture's own schema files.
    Schema("Device_schema.json", kFaultyRegistry);
    Schema("nosignals.json", kNoSignalsSchema);
    Schema("strict.json", kStrictSchema);
    // Cells match these names by position, and a row may stop early. {"d1"} leaves protocol blank
    // and trips the required check, while {"d1", "strict", "", "A"} skips only the port.
    const std::vector<std::string> header = {"device_alias", "protocol", "device", "code"};
    // The last Device line tells the order of the checks. A port conflict ends the run before d2
    // is announced, but a duplicate alias is found after the second d1 has been announced. In the
    // last case d1 brings its own code and creates the strict document, so d2 is the one that
    // needs the default and fails on an object that already exists.
    const struct {
        const char* title;
        std::vector<std::vector<std::string>> devices;
        std::string out;
    } cases[] = {
        {"base document invalid: no protocol",
         {{"d1"}},
         "Found 1 devices.\n"
         "Required error. In excel row: 2. In device: d1. Missing input values:  protocol. \n" +
             Failure("Failed to validate base document.")},
        {"one port, protocol texts differing in case",
         {{"d1", "IEC104", "/dev/ttyS1"}, {"d2", "iec104", "/dev/ttyS1"}},
         "Found 2 devices.\n"
         "Device: d1 found.\n"
         "It is advised not to use two different protocols on the same port to avoid packet collisions" +
             Failure("Port: /dev/ttyS1 is in use by: iec104 and IEC104")},
        {"duplicate alias reported after its own Device line",
         {{"d1", "iec104"}, {"d2", "iec104"}, {"d1", "modbus"}},
         "Found 3 devices.\n"
         "Device: d1 found.\n"
         "Device: d2 found.\n"
         "Device: d1 found.\n" +
             Failure("Found duplicate device_alias - d1 . In row - 4 .")},
        {"protocol missing from the registry",
         {{"d1", "Profibus"}},
         "Found 1 devices.\n"
         "Device: d1 found.\n" +
             Failure("Protocol - profibus was not found.")},
        {"schema file missing",
         {{"d1", "nofile"}},
         "Found 1 devices.\n"
         "Device: d1 found.\n"
         "JSON file schemas/nofile.json not found.\n" +
             Failure("Error in schema - schemas/nofile.json.")},
        {"registry kind that is no integer",
         {{"d1", "textkind"}},
         "Found 1 devices.\n"
         "Device: d1 found.\n"
         "Unrecognized schema type - -1\n" +
             Failure("Error in schema - schemas/iec104.json.")},
        {"schema without the signal level",
         {{"d1", "nosignals"}},
         "Found 1 devices.\n"
         "Device: d1 found.\n"
         "In schema: schemas/nosignals.json. Schema path: "
         "/properties/devices/items/properties/signals/items/properties not found.\n" +
             Failure("Error in schema - schemas/nosignals.json.")},
        {"device refused by a new protocol object",
         {{"d1", "logkind"}},
         "Found 1 devices.\n"
         "Device: d1 found.\n"
         "Failed to add device d1.Use of DeviceAdd in EventsLog is unsupported.\n" +
             Failure("Failed to add device - d1.")},
        {"device refused by an existing protocol object",
         {{"d1", "strict", "", "A"}, {"d2", "strict"}},
         "Found 2 devices.\n"
         "Device: d1 found.\n"
         "Device: d2 found.\n"
         "Failed to take default number value.\n" +
             Failure("Failed to add device - d2.")},
    };
    for (const auto& c : cases) {
        // The header takes sheet row 1, so the first device is in row 2. The duplicate d1 is the
        // third device and is therefore reported in row 4.
        std::vector<std::vector<std::string>> rows = {header};
        rows.insert(rows.end(), c.devices.begin(), c.devices.end());
        Book({{"Devices", rows}});
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out, c.out) << c.title;
        EXPECT_EQ(run.status, 1) << c.title;
        // The empty name stands for the output folder itself, which a failed assignment must not
        // even create. The cases share one folder, so output left by one would also fail those
        // after it.
        EXPECT_FALSE(OutputExists("")) << c.title;
    }
}

TEST_F(RunTest, DeviceSchemaThatCannotBeLoadedEndsTheRun) {
    Book({{"Devices", {{"device_alias", "protocol"}, {"d1", "iec104"}}}});
    const struct {
        const char* text;  // nullptr: no file
        std::string printed;
    } cases[] = {
        {nullptr, "JSON file schemas/Device_schema.json not found."},
        {"{\"type\": \"object\",}", "JSON fileschemas/Device_schema.json is incorrect"},
    };
    for (const auto& c : cases) {
        // The first case removes the file from SetUp. The second finds nothing to remove, which
        // remove() reports by returning false instead of throwing.
        boost::filesystem::remove(Path("schemas/Device_schema.json"));
        if (c.text != nullptr) {
            Schema("Device_schema.json", c.text);
        }
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out,
                  "Found 1 devices.\n" + c.printed + "\n" + Failure("Error in schema - schemas/Device_schema.json."));
        EXPECT_EQ(run.status, 1);
    }
}

TEST_F(RunTest, RowWithoutAliasOrProtocolFailsEvenWhenTheSchemaLetsItThrough) {
    // Without a "required" list the base document passes, which leaves the program's own check of
    // the two columns to stop the run.
    Schema("Device_schema.json", R"({"properties": {"paths": {"iec104": {"type": 0, "path": "iec104.json"}}}})");
    const struct {
        std::vector<std::string> header;
        std::vector<std::string> row;
        std::string missing;
    } cases[] = {
        {{"protocol", "name"}, {"iec104", "x"}, "device_alias"},
        {{"device_alias", "device"}, {"d1", "/dev/ttyS1"}, "protocol"},
    };
    for (const auto& c : cases) {
        // The empty row pushes the device down to sheet row 3. It isn't counted as a device, yet
        // the error names row 3, so row numbers follow the sheet and not the count.
        Book({{"Devices", {c.header, {}, c.row}}});
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out,
                  "Found 1 devices.\n" + Failure("Required error. In row - 3. Missing - " + c.missing + "."));
        EXPECT_EQ(run.status, 1);
    }
}

TEST_F(RunTest, DevicesSheetWithoutDataRowsEndsTheRun) {
    // Nothing is printed before the failure, not even a count. A missing or header-only Devices
    // sheet is fatal, whereas the same state of the Signals sheet only gives a warning.
    const struct {
        std::vector<support::SheetData> sheets;
        std::string failure;
    } cases[] = {
        {{{"Devices", {{"device_alias", "protocol"}}}}, "Failed to read any values in sheet - Devices."},
        {{{"Signals", {{"device_alias", "signal_alias"}, {"d1", "s1"}}}}, "Failed to open sheet - Devices."},
    };
    for (const auto& c : cases) {
        Book(c.sheets);
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out, Failure(c.failure));
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
}  // namespace e2e
