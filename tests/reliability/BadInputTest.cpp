// Workbooks edited by hand and schemas edited by others, damaged in the ways
// they get damaged: every one ends the run with status 1 and a message that
// says what is wrong, before anything is written.
#include <string>

#include <boost/filesystem.hpp>

#include "BadInputFixture.h"
#include "support/WorkbookBuilder.h"

namespace bfs = boost::filesystem;

namespace reliability {
namespace {

// The small plant, whose cells the cases change.
void PlantWrite(const std::string& folder, const std::vector<std::string>& device,
                const std::vector<std::string>& signal) {
    // Takes the place of the example that Check has just put at book.xlsx, so a case built on it
    // depends on these two sheets and the schema pack alone.
    support::WriteWorkbook(folder + "/book.xlsx", SmallPlant(device, signal));
}

// Ends the message of both factor cases, "x0.5" and "1e39". The second is a well-formed number,
// but the largest single-precision value is about 3.4e38.
const std::string kDecimalWanted =
    "A decimal number within single precision is expected, written with a point: 0.01, -20, 1.5e3.";

// Columns count from 0 in the order of kSignalsHeader: 0 is device_alias, 2 job_todo, 5 multiply,
// 6 log. The index is not checked, so it has to stay below the seven cells of kSignal.
std::vector<std::string> SignalWith(std::size_t column, const std::string& text) {
    // A copy, because kSignal is shared by all the cases and by the other tests that use the
    // fixture.
    std::vector<std::string> signal = kSignal;
    signal[column] = text;
    return signal;
}

// Changes the first occurrence only. A text without `from` comes back as it was, so a case whose
// search text no longer matches runs on undamaged input and misses its expected failure.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // The test for npos has to come first, as replace throws std::out_of_range for a position past
    // the end.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The undamaged small plant, which the cases of DamagedCells change one cell of.
TEST_F(BadInputTest, TheSmallPlantConverts) {
    // Shows that a failure in DamagedCells comes from the changed cell and not from the plant
    // itself. With status 0 Check does not ask for an empty output folder.
    Check({"the small plant", [](const std::string& folder) { PlantWrite(folder, kPlc, kSignal); }, 0,
           "All validations passed successfully.\n"
           "Generated modbus-pooler.json file.\n"
           "Generated tag-engine.json file.\n"
           "Generated zrk file.\n"});
}

TEST_F(BadInputTest, DamagedWorkbooks) {
    // Shared by the cases in which the file cannot be opened as a workbook at all; the later cases
    // open it and fail at a sheet, so their messages name the sheet.
    const std::string cannotOpen = Failure("Failed to open file - book.xlsx.");
    const BadInput inputs[] = {
        {"a text file named .xlsx",
         [](const std::string& folder) { support::WriteTextFile(folder + "/book.xlsx", "device_alias;protocol\n"); },
         1, cannotOpen},
        {"an empty file", [](const std::string& folder) { support::WriteTextFile(folder + "/book.xlsx", ""); }, 1,
         cannotOpen},
        {"the workbook cut in half",
         [](const std::string& folder) {
             // A ZIP archive keeps its central directory at the end, so the first half still
             // starts like a workbook but has lost the list of its members.
             const std::string bytes = support::ReadFile(folder + "/book.xlsx");
             support::WriteTextFile(folder + "/book.xlsx", bytes.substr(0, bytes.size() / 2));
         },
         1, cannotOpen},
        {"a folder in place of the workbook",
         [](const std::string& folder) {
             // The file has to go first, since a folder cannot be created under a name that a file
             // holds.
             bfs::remove(folder + "/book.xlsx");
             bfs::create_directory(folder + "/book.xlsx");
         },
         1, cannotOpen},
        {"no sheet named Devices",
         [](const std::string& folder) {
             // Header and data row are good and the name is one letter short, so only the lookup
             // by sheet name can fail.
             support::WriteWorkbook(folder + "/book.xlsx", {{"Device", {kDevicesHeader, kPlc}}});
         },
         1, Failure("Failed to open sheet - Devices.")},
        {"a Devices sheet with its header only",
         [](const std::string& folder) {
             support::WriteWorkbook(folder + "/book.xlsx", {{"Devices", {kDevicesHeader}}});
         },
         1, Failure("Failed to read any values in sheet - Devices.")},
        {"malformed sheet XML",
         [](const std::string& folder) {
             DevicesSheetWrite(folder, "<worksheet><sheetData><row><c><v>a</c></row></sheetData></worksheet>");
         },
         1, Failure("Failed to read sheet - Devices. Malformed XML at line 1: mismatched tag.")},
        {"a shared string that does not exist",
         [](const std::string& folder) {
             // The type "s" makes the cell's value an index into the shared strings. This workbook
             // has none, so index 7 is beyond the end, and the message gives both numbers.
             DevicesSheetWrite(folder,
                               R"(<worksheet><sheetData><row><c t="s"><v>7</v></c></row></sheetData></worksheet>)");
         },
         1,
         Failure(
             "Failed to read sheet - Devices. Shared string index \"7\" out of range (0 shared strings) at line 1.")},
        {"two rows of one number",
         [](const std::string& folder) {
             // The number stands in the row's "r" attribute, so adding this same text twice below
             // gives two rows that both claim to be row 2.
             const std::string row = R"(<row r="2"><c r="A2" t="inlineStr"><is><t>plc_1</t></is></c></row>)";
             DevicesSheetWrite(folder, "<worksheet><sheetData><row><c><v>device_alias</v></c></row>" + row + row +
                                           "</sheetData></worksheet>");
         },
         1, Failure("Failed to read sheet - Devices. Row number 2 appears twice.")},
        {"a sheet part whose data fails its checksum",
         [](const std::string& folder) {
             // Stored without compression, the cell's text stands in the archive byte for byte, so
             // the replacement below can find it.
             DevicesSheetWrite(folder,
                               "<worksheet><sheetData><row><c><v>intact</v></c></row></sheetData></worksheet>",
                               support::ZipCompression::Store);
             const std::string path = folder + "/book.xlsx";
             // "intact" and "broken" are both six letters long, so the sizes and offsets recorded
             // in the archive still hold and only the checksum of the part no longer matches. A
             // word of another length would damage the archive in a different way.
             support::WriteTextFile(path, Replaced(support::ReadFile(path), "intact", "broken"));
         },
         1, Failure("Failed to read sheet - Devices. Cannot read xl/worksheets/sheet1.xml: CRC error.")},
        {"a sheet part that is missing",
         [](const std::string& folder) {
             support::ZipMembers members = DevicesPackage("");
             // Relies on DevicesPackage putting the sheet's part last. The parts that name it
             // stay, so the workbook still opens and the gap shows when the sheet is read. Its
             // content does not matter, hence the empty text above.
             members.pop_back();
             support::WriteZip(folder + "/book.xlsx", members);
         },
         1, Failure("Failed to read sheet - Devices. The sheet's part xl/worksheets/sheet1.xml is missing.")},
    };
    // Check refills the folder before each damage, so no case sees what an earlier one left and
    // their order is free.
    for (const BadInput& input : inputs) {
        Check(input);
    }
}

TEST_F(BadInputTest, DamagedCells) {
    // A bad request cell is reported in two steps: a line naming the text, the column and the
    // signal, then this ending, which names the protocol's schema and not the sheet.
    const std::string modbusSchema = Failure("Error in schema - schemas/modbus-tcp-master.json.");
    // Row numbers in the messages are those of the sheet: the header is row 1, so the plant's only
    // data row is row 2. The request number 99999999999 is above 4294967295, the largest value of
    // 32 bits, yet must be reported against the limit of 65535 and not wrap to a smaller number.
    const BadInput inputs[] = {
        {"a request with a letter in it",
         [](const std::string& folder) { PlantWrite(folder, kPlc, SignalWith(2, "3;0;1x")); }, 1,
         "Invalid character in: 3;0;1x for job_todo in job for lt_101\n" + modbusSchema},
        {"a request number beyond 32 bits",
         [](const std::string& folder) { PlantWrite(folder, kPlc, SignalWith(2, "3;0;99999999999")); }, 1,
         "Value is greater than 65535 in: 3;0;99999999999 for job_todo in job for lt_101\n" + modbusSchema},
        {"a factor that is no number",
         [](const std::string& folder) { PlantWrite(folder, kPlc, SignalWith(5, "x0.5")); }, 1,
         Failure(
             "Number error. Signals sheet. In row - 2. In device: plc_1. In signal: lt_101. In column: multiply. Provided value: x0.5. " +
             kDecimalWanted)},
        {"a factor beyond single precision",
         [](const std::string& folder) { PlantWrite(folder, kPlc, SignalWith(5, "1e39")); }, 1,
         Failure(
             "Number error. Signals sheet. In row - 2. In device: plc_1. In signal: lt_101. In column: multiply. Provided value: 1e39. " +
             kDecimalWanted)},
        {"a signal of a device that does not exist",
         [](const std::string& folder) { PlantWrite(folder, kPlc, SignalWith(0, "plc_9")); }, 1,
         Failure("Not found error. In row - 2. Device for device_alias - plc_9 not found.")},
        {"an events log that is no number",
         [](const std::string& folder) { PlantWrite(folder, kPlc, SignalWith(6, "one")); }, 1,
         Failure("In row - 2. Events-log variable is not a number.")},
        {"a device alias used twice",
         [](const std::string& folder) {
             // The first plc_1 is row 2 and the second row 3; the message names the second. The
             // workbook has no Signals sheet, so the duplicate must be reported before that sheet
             // is missed.
             support::WriteWorkbook(folder + "/book.xlsx", {{"Devices", {kDevicesHeader, kPlc, kPlc}}});
         },
         1, Failure("Found duplicate device_alias - plc_1 . In row - 3 .")},
        {"a protocol the schemas do not know",
         [](const std::string& folder) {
             std::vector<std::string> device = kPlc;
             // Column 1 is the protocol. The message shows the value as "modbus rtu", because
             // letter case is dropped before the comparison; the plant's own "Modbus TCP master"
             // relies on that too.
             device[1] = "Modbus RTU";
             PlantWrite(folder, device, kSignal);
         },
         1,
         "Enumerator error. In excel row: 2. In device: plc_1. The protocol column names the gateway driver of the "
         "device (letter case does not matter). In column: protocol. Provided value: modbus rtu. Enum value has to "
         "be one of: modbus tcp master, modbus serial master, iec 60870-5-104 slave, iec 60870-5-101 master, dnp3 "
         "slave, iec 61850 client, data export, virtual. \n" +
             Failure("Failed to validate base document.")},
        {"an IP address out of range",
         [](const std::string& folder) {
             std::vector<std::string> device = kPlc;
             // Only the last number, 300, breaks the range of 0 to 255. The message names the link
             // by address and port joined, so the bad address shows up twice.
             device[2] = "192.168.10.300";
             PlantWrite(folder, device, kSignal);
         },
         1,
         "Pattern error. In link: 192.168.10.300:502. In column: ip. Formed value: 192.168.10.300. An IPv4 address "
         "is four numbers from 0 to 255 separated by dots. Correct input value examples: 192.168.10.20, 10.0.0.1. \n" +
             Failure("Json validation failed. Terminating...")},
        {"a port number beyond 32 bits",
         [](const std::string& folder) {
             std::vector<std::string> device = kPlc;
             // Expected to fail by type and not by range: a number this large stays a string, and
             // the schema asks for an integer.
             device[3] = "99999999999";
             PlantWrite(folder, device, kSignal);
         },
         1,
         "Type error. In link: 192.168.10.20:99999999999. In column: port. Provided value: 99999999999. Received "
         "input type: string. Expected input type: integer\n" +
             Failure("Json validation failed. Terminating...")},
    };
    for (const BadInput& input : inputs) {
        Check(input);
    }
}

TEST_F(BadInputTest, DamagedSchemas) {
    // Ends the failures of the device schema, which is read first. The next ending belongs to the
    // protocol's own schema, reached through the registry in the device schema.
    const std::string deviceSchema = Failure("Error in schema - schemas/Device_schema.json.");
    const std::string modbusSchema = Failure("Error in schema - schemas/modbus-tcp-master.json.");
    // The cases fail at different depths. An empty text is not JSON and fails while parsing, but
    // "[]" parses and fails only when the protocol is looked up in it. In the same way a protocol
    // schema with empty "properties" is read well and fails when the path to its links is
    // followed.
    const BadInput inputs[] = {
        {"no device schema", [](const std::string& folder) { bfs::remove(folder + "/schemas/Device_schema.json"); },
         1, "JSON file schemas/Device_schema.json not found.\n" + deviceSchema},
        {"no schemas folder", [](const std::string& folder) { bfs::remove_all(folder + "/schemas"); }, 1,
         "JSON file schemas/Device_schema.json not found.\n" + deviceSchema},
        {"an empty device schema", [](const std::string& folder) { SchemaWrite(folder, "Device_schema.json", ""); },
         1, "JSON fileschemas/Device_schema.json is incorrect\n" + deviceSchema},
        {"a device schema that is an array",
         [](const std::string& folder) { SchemaWrite(folder, "Device_schema.json", "[]"); }, 1,
         Failure("Protocol - modbus tcp master was not found.")},
        {"a device schema with a trailing comma",
         [](const std::string& folder) {
             // After the brace that closes an object, JSON allows a comma, another closing bracket
             // or the end. One more comma is an error in each case, whatever follows the first
             // brace.
             SchemaWrite(folder, "Device_schema.json", Replaced(PackSchema("Device_schema.json"), "}", "},"));
         },
         1, "JSON fileschemas/Device_schema.json is incorrect\n" + deviceSchema},
        {"a registry kind written as text",
         [](const std::string& folder) {
             // The search text has to match the pack byte for byte, spaces included. Only the
             // quotes around 1 are new, so the file stays valid JSON, and the kind that is no
             // number is reported as -1.
             SchemaWrite(folder, "Device_schema.json",
                         Replaced(PackSchema("Device_schema.json"), R"("modbus tcp master": {"type": 1)",
                                  R"("modbus tcp master": {"type": "1")"));
         },
         1, "Unrecognized schema type - -1\n" + modbusSchema},
        {"a registry path to a missing file",
         [](const std::string& folder) { bfs::remove(folder + "/schemas/modbus-tcp-master.json"); }, 1,
         "JSON file schemas/modbus-tcp-master.json not found.\n" + modbusSchema},
        {"a registry path to a folder",
         [](const std::string& folder) {
             bfs::remove(folder + "/schemas/modbus-tcp-master.json");
             // The path exists but cannot be read as a file, so the message says "is incorrect",
             // where the case before, with nothing at the path, says "not found".
             bfs::create_directory(folder + "/schemas/modbus-tcp-master.json");
         },
         1, "JSON fileschemas/modbus-tcp-master.json is incorrect\n" + modbusSchema},
        {"a pattern that does not compile",
         [](const std::string& folder) {
             // The pattern opens a group and then a character class that never closes, so the
             // error is at offset 2, the end of the text. In the message's reference "(" and "["
             // are percent-encoded as %28 and %5B.
             SchemaWrite(folder, "modbus-tcp-master.json",
                         WithMember(PackSchema("modbus-tcp-master.json"), R"("patternProperties": {"([": {}})"));
         },
         1,
         Failure("Invalid regular expression \"([\" at #/patternProperties/%28%5B: missing terminating ] for "
                 "character class at offset 2.")},
        {"a protocol schema without its devices",
         [](const std::string& folder) { SchemaWrite(folder, "modbus-tcp-master.json", R"({"properties": {}})"); }, 1,
         "Schema path: /properties/links/items/properties not found.\n" + modbusSchema},
    };
    for (const BadInput& input : inputs) {
        Check(input);
    }
}

}  // namespace
}  // namespace reliability
