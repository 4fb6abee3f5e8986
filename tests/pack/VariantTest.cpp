// Broken variants of the example plant: a cell of its sheet sources changed
// (or a few), each giving exactly its messages and exit status 1, with nothing
// written. Progress lines ("Found ...", "Device: ... found.") are left out of
// the comparison; every other line of standard output is compared.
#include <gtest/gtest.h>

#include "PackFixture.h"

namespace {

// Converts broken variants of the example plant and compares what the converter prints, returns
// and writes with what a table entry expects. gtest runs the parameterised test once per entry of
// kVariants: it builds a plant folder from the changed sheets, converts it, then checks the
// messages, the exit status, standard error and the etc folder. The message constants are
// initialised from top to bottom, so they must stay above the table that copies them. A separate
// test edits the registry before converting and expects success from a change that the table lists
// as an error.
struct Variant {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* title;
    // Each change gives the sheet, the row, the column and the new text. A Devices row is named by
    // its device alias, a Signals row by device and signal alias, as in plc_1/lt_101.
    std::vector<pack::CellChange> changes;
    // Compared in order and character by character: a space at the end of a message is part of the
    // expected text.
    std::vector<std::string> lines;
};

// Its place differs between entries. Schema and plant check failures print it after their message,
// while a duplicate alias or a bad factor prints it before. In TwoProtocolsOnOneSerialPort it is
// joined to the message before it, because that message ends without a line break.
const std::string kFailed = "Error in file - plant.xlsx.";
// Some entries spell this text out instead of using the constant, so a change of wording has to be
// made in both places.
const std::string kValidationFailed = "Json validation failed. Terminating...";
const std::string kOneListener =
    "Two devices that accept connections cannot listen on one address and port; 0.0.0.0 listens on every address "
    "of the gateway. ";
// Ends the four request errors, whatever part of the rule was broken. For example, float32 needs
// 32 bits, two registers, so a tag request of 4;0;1, one register of 16 bits, is refused.
const std::string kTagRule =
    "A tag reads part of its job's request with the same function: bool one bit (functions 1, 2 and 15), int16 "
    "and uint16 one register, int32, uint32 and float32 two registers; bit_select counts the bits of the value "
    "from 0. ";
// Has no space at its end, unlike the two texts above. Both 0,01 and abc lead to it: the decimal
// comma is refused, not read as a point.
const std::string kDecimalWanted =
    "A decimal number within single precision is expected, written with a point: 0.01, -20, 1.5e3.";

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Variant. Without it a failing test would show its parameter as raw bytes.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.title;
}

// Has no state of its own; it exists to give the test its Variant parameter.
class PackVariant : public testing::TestWithParam<Variant> {};

// The checks are EXPECT, not ASSERT, so that one run shows every way in which a variant differs:
// wrong messages do not hide a wrong status or files left behind.
TEST_P(PackVariant, GivesItsMessagesAndWritesNothing) {
    const Variant& variant = GetParam();
    // The changes are applied to freshly loaded example sheets, so no variant sees the cells of
    // another.
    const pack::PlantFolder plant(pack::Changed(pack::ExampleSheets(), variant.changes));
    const support::ProgramResult run = plant.Convert();
    // A missing, additional or reordered message fails. The whole output is added to the failure
    // text because MessageLines leaves the progress lines out.
    EXPECT_EQ(pack::MessageLines(run.out), variant.lines) << run.out;
    EXPECT_EQ(run.status, 1);
    // The converter reports these errors on standard output; a single character on standard error
    // fails the variant.
    EXPECT_EQ(run.err, "");
    // A successful conversion puts its files here, tag-engine.json among them. A refused workbook
    // must leave nothing, not even the files of the devices that were in order.
    EXPECT_TRUE(pack::FilesUnder(plant.Path() + "/etc").empty());
}

// Row numbers in the messages count the header as row 1, so vfd_2 in row 6 is the fifth device;
// rows added or moved in the example change them. In TwoStationsOnTheAnyAddress the order of
// changes matters: the ip is set first, then "+scada_104" adds a row that carries it under the
// alias scada_backup. In RequestWithAnUnknownFunction, 7;0;16 is formed as 07|00|00|00|10:
// function, two bytes of address, two bytes of quantity, in hexadecimal. In TagOutsideItsJob, job
// 3;0;10 covers registers 0 to 9, and the tag asks for register 20.
const Variant kVariants[] = {
    {"BadIpAddress",
     {{"Devices", "plc_1", "ip", "192.168.10.256"}},
     {"Pattern error. In link: 192.168.10.256:502. In column: ip. Formed value: 192.168.10.256. An IPv4 address is "
      "four numbers from 0 to 255 separated by dots. Correct input value examples: 192.168.10.20, 10.0.0.1. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"PortOutOfRange",
     {{"Devices", "dcc_dnp3", "port", "70000"}},
     {"Maximum error. In device: dcc_dnp3. In column: port. Provided value: 70000. Expected input  <= 65535", kFailed,
      "Json validation failed. Terminating..."}},
    {"PeriodNotDividingAMinute",
     {{"Devices", "historian", "export_period_s", "7"}},
     {"Dependency error. In device: historian. In column: export_period_s. Provided value:  7. The export period "
      "must divide a minute (1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 or 60 seconds) so that records fall on the same "
      "seconds every minute. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"MissingRequiredColumn",
     {{"Signals", "", "ioa", ""}},
     {"Required error. In device: scada_104. In signal: lt_101. Missing input values:  ioa. ", kFailed,
      "Json validation failed. Terminating..."}},
    {"TwoProtocolsOnOneSerialPort",
     {{"Devices", "vfd_2", "device", "/dev/ttyS2"}},
     {"It is advised not to use two different protocols on the same port to avoid packet collisions" + kFailed,
      "Port: /dev/ttyS2 is in use by: IEC 60870-5-101 master and Modbus serial master"}},
    {"DuplicateSignalAlias",
     {{"Signals", "plc_1/lt_102", "signal_alias", "lt_101"}},
     {kFailed, "Unique error. In row - 3. Not unique - signal_alias."}},
    {"RequestWithALetter",
     {{"Signals", "plc_1/lt_101", "job_todo", "3;O;16"}},
     {"Invalid character in: 3;O;16 for job_todo in job for lt_101", kFailed,
      "Error in schema - schemas/modbus-tcp-master.json."}},
    {"RequestWithAnUnknownFunction",
     {{"Signals", "plc_1/lt_101", "job_todo", "7;0;16"}},
     {"Pattern error. In link: 192.168.10.20:502. In device: plc_1. In column: job_todo. Formed value: "
      "07|00|00|00|10. A request is function;start address;quantity: function 1 or 2 reads 1 to 2000 bits, 3 or 4 "
      "reads 1 to 125 registers, 15 writes 1 to 1968 coils, 16 writes 1 to 123 registers; the start address is 0 "
      "to 65535. Correct input value examples: 3;100;2, 4;0;60, 1;0;16, 16;300;1. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"UnknownProtocol",
     {{"Devices", "meter_2", "protocol", "Modbus TPC master"}},
     {"Enumerator error. In excel row: 4. In device: meter_2. The protocol column names the gateway driver of the "
      "device (letter case does not matter). In column: protocol. Provided value: modbus tpc master. Enum value "
      "has to be one of: modbus tcp master, modbus serial master, iec 60870-5-104 slave, iec 60870-5-101 master, "
      "dnp3 slave, iec 61850 client, data export, virtual. ",
      kFailed, "Failed to validate base document."}},
    {"SerialOutstationWithoutLineSettings",
     {{"Devices", "dcc_dnp3", "device", "/dev/ttyS4"}},
     {"Dependency error. In device: dcc_dnp3. Provided value - device. Required values:  baud_rate, parity. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"VariationOutsideItsGroup",
     {{"Signals", "dcc_dnp3/meter_1_u_l1", "dnp3_variation", "7"}},
     {"Enumerator error. In device: dcc_dnp3. In signal: meter_1_u_l1. Analog input variations: 1 32-bit with "
      "flag, 2 16-bit with flag, 3 32-bit without flag, 4 16-bit without flag, 5 single-precision float with flag, "
      "6 double-precision float with flag. In column: dnp3_variation. Provided value: 7. Enum value has to be one "
      "of: 1, 2, 3, 4, 5, 6. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"RtuFramingWithSevenDataBits",
     {{"Devices", "vfd_1", "data_bits", "7"}, {"Devices", "vfd_2", "data_bits", "7"}},
     {"Enumerator error. In link: /dev/ttyS1. RTU framing carries 8 data bits per character. In column: data_bits. "
      "Provided value: 7. Enum value has to be one of: 8. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"EventsLogNumberOutsideThePack",
     {{"Signals", "plc_1/filter_1_fault", "log", "5"}},
     {kFailed, "In row - 15. Event log number - 5 is unsupported."}},
    {"TcpDeviceWithoutIp",
     {{"Devices", "meter_1", "ip", ""}},
     {"Required error. In link: 192.168.10.20:502. In device: meter_1. Missing input values:  channel_name. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"OutstationOnTcpAndOnASerialLine",
     {{"Devices", "dcc_dnp3", "device", "/dev/ttyS4"},
      {"Devices", "dcc_dnp3", "baud_rate", "9600"},
      {"Devices", "dcc_dnp3", "parity", "N"}},
     {"Multiple oneOf passed error. In device: dcc_dnp3. In column: devices. An outstation runs either over TCP "
      "(ip) or over a serial line (device), not both. ",
      kFailed, "Json validation failed. Terminating..."}},
    // The plant checks of the schema pack.
    {"SameIoaTwiceOnAStation",
     {{"Signals", "scada_104/lt_102", "ioa", "101"}},
     {"Unique error. Signals sheet. In row - 194. In device: scada_104. In signal: lt_102. In column: ioa. Provided "
      "value: 101. Same value in row - 193. Every information object of a station has its own address (ioa). ",
      kFailed, kValidationFailed}},
    {"SameIoaTwiceOnAControlledStation",
     {{"Signals", "rtu_north/inflow", "ioa", "1001"}},
     {"Unique error. Signals sheet. In row - 159. In device: rtu_north. In signal: inflow. In column: ioa. Provided "
      "value: 1001. Same value in row - 158. Every information object of a station has its own address (ioa). ",
      kFailed, kValidationFailed}},
    {"SameLinkAddressTwiceOnASerialLine",
     {{"Devices", "rtu_pump", "link_address", "1"}},
     {"Unique error. Devices sheet. In row - 11. In device: rtu_pump. In column: device, link_address. Provided "
      "value: /dev/ttyS2, 1. Same value in row - 10. Every controlled station of a serial line has its own link "
      "address. ",
      kFailed, kValidationFailed}},
    {"SamePointIndexTwiceInAGroup",
     {{"Signals", "dcc_dnp3/meter_1_u_l2", "point_index", "0"}},
     {"Unique error. Signals sheet. In row - 255. In device: dcc_dnp3. In signal: meter_1_u_l2. In column: "
      "dnp3_group, point_index. Provided value: 30, 0. Same value in row - 254. A point index is given once per "
      "static object group of an outstation. ",
      kFailed, kValidationFailed}},
    {"SameDataAttributeTwiceOnAnIed",
     {{"Signals", "relay_1/ib", "object_reference", "FDR1MEAS/MMXU1.A.phsA.cVal.mag.f"}},
     {"Unique error. Signals sheet. In row - 139. In device: relay_1. In signal: ib. In column: object_reference, "
      "da_fc. Provided value: FDR1MEAS/MMXU1.A.phsA.cVal.mag.f, MX. Same value in row - 138. A data attribute is "
      "read once per IED: its object reference and functional constraint together are given once. ",
      kFailed, kValidationFailed}},
    {"TwoMetersWithOneSlaveAddressOnALink",
     {{"Devices", "meter_2", "slave_address", "1"}},
     {"Unique error. Devices sheet. In row - 4. In link: 192.168.10.30:502. In device: meter_2. In column: "
      "slave_address. Provided value: 1. Same value in row - 3. Every device of a link answers to its own unit "
      "identifier. ",
      kFailed, kValidationFailed}},
    {"TwoDrivesWithOneSlaveAddressOnASerialLine",
     {{"Devices", "vfd_2", "slave_address", "1"}},
     {"Unique error. Devices sheet. In row - 6. In link: /dev/ttyS1. In device: vfd_2. In column: slave_address. "
      "Provided value: 1. Same value in row - 5. Every device of a link answers to its own slave address. ",
      kFailed, kValidationFailed}},
    {"TwoStationsOnTheAnyAddress",
     {{"Devices", "scada_104", "ip", "0.0.0.0"}, {"Devices", "+scada_104", "device_alias", "scada_backup"}},
     {"Listening error. Devices sheet. In row - 15. In device: scada_backup. In column: ip, port. Provided value: "
      "0.0.0.0, 2404. Clashes with row - 7, device scada_104 on 0.0.0.0:2404. " +
          kOneListener,
      kFailed, kValidationFailed}},
    {"OutstationOnTheStationsPort",
     {{"Devices", "dcc_dnp3", "port", "2404"}},
     {"Listening error. Devices sheet. In row - 8. In device: dcc_dnp3. In column: ip, port. Provided value: "
      "0.0.0.0, 2404. Clashes with row - 7, device scada_104 on 192.168.30.1:2404. " +
          kOneListener,
      kFailed, kValidationFailed}},
    {"TagOutsideItsJob",
     {{"Signals", "plc_1/lt_101", "job_todo", "3;0;10"}, {"Signals", "plc_1/lt_101", "tag_job_todo", "3;20;1"}},
     {"Request error. Signals sheet. In row - 2. In link: 192.168.10.20:502. In device: plc_1. In signal: lt_101. "
      "In column: tag_job_todo. Provided value: 3;20;1. The request lies outside its job 3;0;10 (job_todo). " +
          kTagRule,
      kFailed, kValidationFailed}},
    {"TagWithAnotherFunctionThanItsJob",
     {{"Signals", "plc_1/lt_101", "tag_job_todo", "4;0;1"}},
     {"Request error. Signals sheet. In row - 2. In link: 192.168.10.20:502. In device: plc_1. In signal: lt_101. "
      "In column: tag_job_todo. Provided value: 4;0;1. The request's function 4 is not the function 3 of its job "
      "3;0;16 (job_todo). " +
          kTagRule,
      kFailed, kValidationFailed}},
    {"Float32OnOneRegister",
     {{"Signals", "meter_1/u_l1", "tag_job_todo", "4;0;1"}},
     {"Request error. Signals sheet. In row - 70. In link: 192.168.10.30:502. In device: meter_1. In signal: u_l1. "
      "In column: value_type. Provided value: float32. float32 takes 32 bits; the request gives 1 register of 16 "
      "bits. " +
          kTagRule,
      kFailed, kValidationFailed}},
    {"BitSixteenOfAUint16",
     {{"Signals", "plc_1/filter_1_fault", "bit_select", "16"}},
     {"Request error. Signals sheet. In row - 15. In link: 192.168.10.20:502. In device: plc_1. In signal: "
      "filter_1_fault. In column: bit_select. Provided value: 16. uint16 holds bits 0 to 15. " +
          kTagRule,
      kFailed, kValidationFailed}},
    {"SecondDeviceOfASerialLineWithAnotherBaudRate",
     {{"Devices", "vfd_2", "baud_rate", "9600"}},
     {"Link error. Devices sheet. In row - 6. In link: /dev/ttyS1. In device: vfd_2. In column: baud_rate. Provided "
      "value: 9600. The link made in row - 5 has 19200. The device rows of one link give the same link settings or "
      "leave them empty.",
      kFailed, "Failed to add device - vfd_2."}},
    {"FactorWithADecimalComma",
     {{"Signals", "plc_1/lt_101", "multiply", "0,01"}},
     {kFailed,
      "Number error. Signals sheet. In row - 2. In device: plc_1. In signal: lt_101. In column: multiply. Provided value: 0,01. " +
          kDecimalWanted}},
    {"FactorThatIsNoNumber",
     {{"Signals", "plc_1/lt_101", "multiply", "abc"}},
     {kFailed,
      "Number error. Signals sheet. In row - 2. In device: plc_1. In signal: lt_101. In column: multiply. Provided value: abc. " +
          kDecimalWanted}},
    {"FormulaWithAnUnbalancedParenthesis",
     {{"Signals", "calc/reservoir_level", "math_expression",
       "(\"tag/rtu_north/level/out\" + \"tag/rtu_south/level/out\" / 2"}},
     {kFailed,
      "Formula error. Signals sheet. In row - 190. In device: calc. In signal: reservoir_level. "
      "In column: math_expression. Provided value: (\"tag/rtu_north/level/out\" "
      "+ \"tag/rtu_south/level/out\" / 2. Its parentheses do not pair up."}},
    {"FormulaQuotingASignalThatDoesNotExist",
     {{"Signals", "calc/water_loss", "math_expression", "\"tag/plc_1/ft_101/out\" - \"tag/plc_1/ft_109/out\""}},
     {kFailed,
      "Formula error. Signals sheet. In row - 191. In device: calc. In signal: water_loss. "
      "In column: math_expression. Provided value: \"tag/plc_1/ft_101/out\" - "
      "\"tag/plc_1/ft_109/out\". The topic tag/plc_1/ft_109/out names no signal of the workbook: a topic "
      "is tag/<device_alias>/<signal_alias>/ followed by in, rin, out or rout."}},
    {"OperationTheTagEngineCannotTake",
     {{"Signals", "plc_1/pt_102_sp", "operation", "newest"}},
     {"Enumerator error. In excel row: 67. In device: plc_1. In signal: pt_102_sp. The operation of a link is latest "
      "(the newest source value), sum, min, max or average of the sources. In column: operation. Provided value: "
      "newest. Enum value has to be one of: latest, sum, min, max, average. ",
      kFailed, "Json validation failed. Terminating..."}},
    {"SuppressionTimeThatIsNoNumber",
     {{"Signals", "plc_1/lt_101_high", "suppression_time_ms", "soon"}},
     {"Pattern error. In excel row: 21. In device: plc_1. In signal: lt_101_high. In column: time_ms. Formed value: "
      "soon. The column suppression_time_ms is a whole number of milliseconds. Correct input value examples: 500, "
      "5000. ",
      kFailed, "Json validation failed. Terminating..."}},
};

// The tag engine's columns are checked only by a pack whose registry names a
// schema for its document: without the entry they are written as typed.
TEST(PackWithoutTagEngineSchema, WritesTheTagEngineColumnsAsTyped) {
    // The same change as in OperationTheTagEngineCannotTake, where the operation "newest" is
    // refused. The registry entry is the only difference between the two runs, so the different
    // outcome must come from it.
    const pack::PlantFolder plant(
        pack::Changed(pack::ExampleSheets(), {{"Signals", "plc_1/pt_102_sp", "operation", "newest"}}));
    // The registry under the plant folder is edited, not the one in the source tree that the other
    // tests read.
    const std::string registry = plant.Path() + "/schemas/Device_schema.json";
    std::string text = support::ReadFile(registry);
    // Must match the file to the letter, with its indentation, comma and line break. Taking out
    // the whole line with its comma leaves the entries around it correctly separated, so the file
    // is still valid JSON.
    const std::string entry = "            \"tag engine\": {\"path\": \"tag-engine.json\"},\n";
    const std::size_t at = text.find(entry);
    // Stops here when the line is not found, for instance after the schema was reformatted. Going
    // on would call erase with npos, which throws std::out_of_range and hides the real cause.
    ASSERT_NE(at, std::string::npos);
    // erase changes text and returns it, so the shortened text is what gets written. This has to
    // happen before Convert, which would otherwise run with the entry still in place.
    support::WriteTextFile(registry, text.erase(at, entry.size()));

    const support::ProgramResult run = plant.Convert();
    // Success alone would not show that the cell was kept, so the written document is searched
    // next.
    EXPECT_EQ(run.status, 0) << run.out;
    // The search text has one space after the colon and so depends on the layout of the written
    // JSON, not just on its content.
    EXPECT_NE(support::ReadFile(plant.Path() + "/etc/tag-engine.json").find("\"operation\": \"newest\""),
              std::string::npos);
}

// The lambda names each test after its title, as in
// Broken/PackVariant.GivesItsMessagesAndWritesNothing/BadIpAddress, so a single variant can be
// picked with a gtest filter. Without it the tests would be numbered, and an entry added in the
// middle would shift the names of those after it.
INSTANTIATE_TEST_SUITE_P(Broken, PackVariant, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& info) { return std::string(info.param.title); });

}  // namespace
