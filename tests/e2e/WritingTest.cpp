/*
 * Runs the whole program on small workbooks and pins which files it writes, in what order, and
 * what is left behind when a run fails. A test first puts its schemas and workbook in place, then
 * runs the program and compares the printed lines, the exit status and the output folder. The
 * expected texts show the stages of a run: devices and signals are read, documents are validated,
 * clashes between output files are looked for, and then the files are generated. A failure at one
 * of these stages ends the run with status 1 and without "Generated" lines.
 */
#include "RunFixture.h"

namespace e2e {
namespace {

// Column order for the Devices rows below. A row may be shorter than the header, so {"v1",
// "virtual"} simply has no ip, device or name.
const std::vector<std::string> kDevicesHeader = {"device_alias", "protocol", "ip", "device", "name"};

// The last lines of a successful run without an events log. With a log its line stands between
// these two, so the events log test spells out the whole text instead.
const std::string kFilesAfterTagEngine =
    "Generated tag-engine.json file.\n"
    "Generated zrk file.\n";

// Both devices are at fault, v1 without a formula and d1 without an ip, but just the fault of v1
// is printed: the run ends before the iec104 document is reported on.
TEST_F(RunTest, ValidationStopsAtTheFirstInvalidDocument) {
    // The virtual document comes first and is validated although it is never written.
    Schema("virtual.json", R"({"properties": {"devices": {"items": {"required": ["formula"], "properties": {
        "device_alias": {"type": "string"},
        "signals": {"type": "array", "items": {"properties": {"signal_alias": {"type": "string"}}}}}}}}})");
    Book({{"Devices", {kDevicesHeader, {"v1", "virtual"}, {"d1", "iec104"}}}});
    const support::ProgramResult run = Run();
    // A workbook without a Signals sheet gives a warning and the run goes on, so these tests can
    // leave the sheet out.
    EXPECT_EQ(run.out,
              "Found 2 devices.\n"
              "Device: v1 found.\n"
              "Device: d1 found.\n"
              "Warning: Failed to open sheet - Signals.\n"
              "Required error. In device: v1. Missing input values:  formula. \n" +
                  Failure("Json validation failed. Terminating..."));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(OutputExists(""));
}

// The row does have an ioa, but the schema requires it without listing it under properties, and
// the entry written below holds just the listed signal_alias. Validating that entry would
// therefore fail the run.
TEST_F(RunTest, EventsLogIsWrittenWithoutBeingValidated) {
    // Its entries lack the required "ioa", yet the run succeeds.
    Schema("events_log.json", R"({"output_folder": "logs", "properties": {"signals": {"type": "array",
        "items": {"type": "object", "required": ["ioa"], "properties": {"signal_alias": {"type": "string"}}}}}})");
    Book({{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.1"}}},
          {"Signals", {{"device_alias", "signal_alias", "ioa", "log"}, {"d1", "s1", "1", "1"}}}});
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.out,
              "Found 1 devices.\n"
              "Device: d1 found.\n"
              "Found 1 signals.\n"
              "All validations passed successfully.\n"
              "Generated iec104.json file.\n"
              "Generated tag-engine.json file.\n"
              "Generated events-log-1.json file.\n"
              "Generated zrk file.\n");
    EXPECT_EQ(run.status, 0);
    // The comparison covers the layout too: four spaces per level and no line break after the last
    // brace.
    EXPECT_EQ(Output("logs/events-log-1.json"),
              "{\n    \"signals\": [\n        {\n            \"signal_alias\": \"s1\"\n        }\n    ]\n}");
}

// Two runs show the two halves. In the first, d1 has no ip and its fault is reported although a
// virtual document comes before it; in the second everything is valid and no file is generated for
// v1.
TEST_F(RunTest, VirtualDocumentIsNotWrittenAndLaterDocumentsAreValidated) {
    Book({{"Devices", {kDevicesHeader, {"v1", "virtual"}, {"d1", "iec104"}}}});
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.out,
              "Found 2 devices.\n"
              "Device: v1 found.\n"
              "Device: d1 found.\n"
              "Warning: Failed to open sheet - Signals.\n"
              "Required error. In device: d1. Missing input values:  ip. \n" +
                  Failure("Json validation failed. Terminating..."));
    // Writes the workbook anew, now with the ip, so that the second run gets past validation.
    Book({{"Devices", {kDevicesHeader, {"v1", "virtual"}, {"d1", "iec104", "10.0.0.1"}}}});
    const support::ProgramResult valid = Run();
    EXPECT_EQ(valid.out,
              "Found 2 devices.\n"
              "Device: v1 found.\n"
              "Device: d1 found.\n"
              "Warning: Failed to open sheet - Signals.\n"
              "All validations passed successfully.\n"
              "Generated iec104.json file.\n" +
                  kFilesAfterTagEngine);
    EXPECT_EQ(valid.status, 0);
    EXPECT_FALSE(OutputExists("virtual"));
}

// m1 and m3 share /dev/ttyS1 and go to one file, m2 gets its own, and each file is named after the
// last part of the port's path. The iec104 file is generated first although m1 stands above d1 in
// the sheet.
TEST_F(RunTest, SeparatedDevicesGoToOneFilePerPortAfterTheOtherDocuments) {
    Book({{"Devices",
           {kDevicesHeader,
            {"m1", "modbus", "", "/dev/ttyS1"},
            {"d1", "iec104", "10.0.0.1"},
            {"m2", "modbus", "", "/dev/ttyS2"},
            {"m3", "modbus", "", "/dev/ttyS1"}}},
          {"Signals", {{"device_alias", "signal_alias", "register"}, {"m3", "r1", "40001"}}}});
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.out,
              "Found 4 devices.\n"
              "Device: m1 found.\n"
              "Device: d1 found.\n"
              "Device: m2 found.\n"
              "Device: m3 found.\n"
              "Found 1 signals.\n"
              "All validations passed successfully.\n"
              "Generated iec104.json file.\n"
              "Generated ttyS1.json file.\n"
              "Generated ttyS2.json file.\n" +
                  kFilesAfterTagEngine);
    EXPECT_EQ(run.status, 0);
    // Devices keep their sheet order inside the file. The signal r1 lands under m3, its own
    // device, and m1 gets an empty signals array rather than none. The register cell is written as
    // a number, without quotes.
    EXPECT_EQ(Output("modbus/ttyS1.json"),
              "{\n"
              "    \"devices\": [\n"
              "        {\n"
              "            \"device_alias\": \"m1\",\n"
              "            \"device\": \"/dev/ttyS1\",\n"
              "            \"signals\": []\n"
              "        },\n"
              "        {\n"
              "            \"device_alias\": \"m3\",\n"
              "            \"device\": \"/dev/ttyS1\",\n"
              "            \"signals\": [\n"
              "                {\n"
              "                    \"signal_alias\": \"r1\",\n"
              "                    \"register\": 40001\n"
              "                }\n"
              "            ]\n"
              "        }\n"
              "    ]\n"
              "}");
    EXPECT_EQ(Output("modbus/ttyS2.json"),
              "{\n"
              "    \"devices\": [\n"
              "        {\n"
              "            \"device_alias\": \"m2\",\n"
              "            \"device\": \"/dev/ttyS2\",\n"
              "            \"signals\": []\n"
              "        }\n"
              "    ]\n"
              "}");
}

// Splitting by the device column makes two groups here, but the output format holds the fixed text
// "bus" and nothing from the rows, so both groups are bound for out/modbus/bus.json.
TEST_F(RunTest, TwoDocumentsForOneFileEndTheRunBeforeAnyFileIsWritten) {
    // Every group of ports gets the same file name.
    Schema("modbus.json", R"({"output_folder": "modbus", "output_format": ["bus"], "device_partition": ["device"],
        "properties": {"devices": {"items": {"properties": {
            "device_alias": {"type": "string"}, "device": {"type": "string"},
            "signals": {"type": "array", "items": {"properties": {"signal_alias": {"type": "string"}}}}}}}}})");
    Book({{"Devices", {kDevicesHeader, {"m1", "modbus", "", "/dev/ttyS1"}, {"m2", "modbus", "", "/dev/ttyS2"}}}});
    const support::ProgramResult run = Run();
    // Validation passes, as each document is valid by itself; the clash shows when their file
    // names are compared. No "Generated" line may come before the failure.
    EXPECT_EQ(run.out,
              "Found 2 devices.\n"
              "Device: m1 found.\n"
              "Device: m2 found.\n"
              "Warning: Failed to open sheet - Signals.\n"
              "All validations passed successfully.\n" +
                  Failure("Duplicate output file - out/modbus/bus.json."));
    EXPECT_EQ(run.status, 1);
    // Neither the folder of the clashing documents nor the tag engine's file, which clashes with
    // nothing, may exist after the run.
    EXPECT_FALSE(OutputExists("modbus"));
    EXPECT_FALSE(OutputExists("tag-engine.json"));
}

// The cell "Tag Engine" finds the registry entry "tag engine", so letter case does not matter, and
// the space becomes a - in the file name.
TEST_F(RunTest, ProtocolDocumentNamedLikeTheTagEngineDocumentEndsTheRun) {
    // Without an output folder the protocol "tag engine" writes
    // out///tag-engine.json, the same file as the tag engine's out/tag-engine.json.
    Schema("Device_schema.json", R"({"properties": {"paths": {"tag engine": {"type": 0, "path": "plain.json"}}}})");
    Schema("plain.json", R"({"properties": {"devices": {"items": {"properties": {
        "device_alias": {"type": "string"},
        "signals": {"type": "array", "items": {"properties": {"signal_alias": {"type": "string"}}}}}}}}})");
    Book({{"Devices", {kDevicesHeader, {"t1", "Tag Engine"}}}});
    const support::ProgramResult run = Run();
    // The two paths differ as text and meet only once repeated slashes are folded, which is also
    // how the message prints them. A plain text comparison would miss the clash and let one file
    // replace the other.
    EXPECT_EQ(run.out,
              "Found 1 devices.\n"
              "Device: t1 found.\n"
              "Warning: Failed to open sheet - Signals.\n"
              "All validations passed successfully.\n" +
                  Failure("Duplicate output file - out/tag-engine.json."));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(OutputExists("tag-engine.json"));
}

// Compares the file as exact text, so quoting, option order and blank lines count here. Section
// names lose the - of PLC-1 and the space of "T 2", while option values and topics keep them.
TEST_F(RunTest, UciFileKeepsQuotesAndFiltersSectionNames) {
    // The expression of v1's signal names the topic of PLC-1's signal T1; the source options
    // expected at the end of the file are taken from it.
    Book({{"Devices", {kDevicesHeader, {"PLC-1", "iec104", "10.0.0.1", "", "O'Neil"}, {"v1", "virtual"}}},
          {"Signals",
           {{"device_alias", "signal_alias", "ioa", "math_expression"},
            {"PLC-1", "T1", "1"},
            {"PLC-1", "T 2", "2"},
            {"v1", "sum", "", "\"tag/PLC-1/T1/out\" * 2"}}}});
    const support::ProgramResult run = Run();
    ASSERT_EQ(run.status, 0) << run.out;
    // The tag engine has added the virtual signal's sources to its row before
    // the UCI writer copied it.
    EXPECT_EQ(Output("config/zrk"), std::string(kUciHeader) +
                                        "config device 'PLC1'\n"
                                        "\toption device_alias 'PLC-1'\n"
                                        "\toption ip '10.0.0.1'\n"
                                        "\toption name 'O'\\''Neil'\n"
                                        "\toption protocol 'iec104'\n"
                                        "\n"
                                        "config signal 'PLC1_T1'\n"
                                        "\toption output_topic 'tag/PLC-1/T1/out'\n"
                                        "\toption raw_output_topic 'tag/PLC-1/T1/rout'\n"
                                        "\toption input_topic 'tag/PLC-1/T1/in'\n"
                                        "\toption device_alias 'PLC-1'\n"
                                        "\toption device_name 'O'\\''Neil'\n"
                                        "\toption ioa '1'\n"
                                        "\toption protocol 'iec104'\n"
                                        "\toption signal_alias 'T1'\n"
                                        "\n"
                                        "config signal 'PLC1_T2'\n"
                                        "\toption output_topic 'tag/PLC-1/T 2/out'\n"
                                        "\toption raw_output_topic 'tag/PLC-1/T 2/rout'\n"
                                        "\toption input_topic 'tag/PLC-1/T 2/in'\n"
                                        "\toption device_alias 'PLC-1'\n"
                                        "\toption device_name 'O'\\''Neil'\n"
                                        "\toption ioa '2'\n"
                                        "\toption protocol 'iec104'\n"
                                        "\toption signal_alias 'T 2'\n"
                                        "\n"
                                        "config device 'v1'\n"
                                        "\toption device_alias 'v1'\n"
                                        "\toption protocol 'virtual'\n"
                                        "\n"
                                        "config signal 'v1_sum'\n"
                                        "\toption output_topic 'tag/v1/sum/out'\n"
                                        "\toption raw_output_topic 'tag/v1/sum/rout'\n"
                                        "\toption input_topic 'tag/v1/sum/in'\n"
                                        "\toption device_alias 'v1'\n"
                                        "\toption device_name ''\n"
                                        "\toption math_expression '\"tag/PLC-1/T1/out\" * 2'\n"
                                        "\toption protocol 'virtual'\n"
                                        "\toption signal_alias 'sum'\n"
                                        "\toption source_device_alias ' PLC-1'\n"
                                        "\toption source_signal_alias ' T1'\n"
                                        "\n");
}

// The failure comes from the zrk file, which a successful run reports last, so this shows that the
// documents ahead of it are not left in place either.
TEST_F(RunTest, UciFileThatCannotBeWrittenEndsTheRunBeforeAnyDocumentIsInPlace) {
    Book({{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.1"}}}});
    // A folder with the file's own name makes the write fail whatever rights the test runs with.
    // It also creates the output folder itself, so the checks below ask for single entries in it.
    boost::filesystem::create_directories(Path("out/config/zrk"));
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.out,
              "Found 1 devices.\n"
              "Device: d1 found.\n"
              "Warning: Failed to open sheet - Signals.\n"
              "All validations passed successfully.\n" +
                  Failure("Failed to write file - out//config/zrk."));
    EXPECT_EQ(run.status, 1);
    // The folders made for the documents go with them.
    EXPECT_FALSE(OutputExists("iec104"));
    EXPECT_FALSE(OutputExists("tag-engine.json"));
    EXPECT_FALSE(OutputExists("phub"));
}

// A plain file takes the name of the output folder, so no folder can be made there. The program
// finds out only after validation has passed.
TEST_F(RunTest, OutputFolderThatCannotBeCreatedEndsTheRun) {
    Book({{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.1"}}}});
    support::WriteTextFile(Path("out"), "a file where the output folder should be");
    const support::ProgramResult run = Run();
    // The known part of the output. The reason that follows comes from the file system and can
    // differ between platforms, so its wording is not compared.
    const std::string before =
        "Found 1 devices.\n"
        "Device: d1 found.\n"
        "Warning: Failed to open sheet - Signals.\n"
        "All validations passed successfully.\n"
        "Error in file - book.xlsx.\n";
    EXPECT_EQ(run.out.substr(0, before.size()), before) << run.out;
    // The one extra character allows for a line break: a reason that is empty apart from its line
    // end still fails the test.
    EXPECT_GT(run.out.size(), before.size() + 1) << "the file-system failure text is missing";
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace e2e
