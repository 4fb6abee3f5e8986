/*
 * Checks how rows of the Signals sheet are spread over the written documents: to the protocols
 * that hold the row's device, and to a numbered events log where the row asks for one. The tests
 * build a workbook, run the program and compare printed text, status and files. A missing or empty
 * sheet only warns, while a damaged sheet, an unknown device or an unusable log number ends the
 * run with status 1.
 */
#include "RunFixture.h"

#include "support/ZipBuilder.h"

namespace e2e {
namespace {

// Rows may stop before the last column. {"b1", "bare"} leaves ip blank, which is possible only
// because its schema doesn't require one as iec104 does.
const std::vector<std::string> kDevicesHeader = {"device_alias", "protocol", "ip"};

// A log number of 0 or 00 means no log, and leading zeros are dropped, so 002 is log 2. If log is
// blank, the number comes from log_size; if both are filled, log wins. Thus s4 with 1 and 2 goes
// to log 1, s5 with only a log_size of 2 goes to log 2, and s2, s3 and s7 go to none.
TEST_F(RunTest, SignalsNameTheirEventsLogs) {
    Book({{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.1"}}},
          {"Signals",
           {{"device_alias", "signal_alias", "ioa", "log", "log_size"},
            {"d1", "s1", "1", "2"},
            {"d1", "s2", "2", "0"},
            {"d1", "s3", "3", "00"},
            {"d1", "s4", "4", "1", "2"},
            {"d1", "s5", "5", "", "2"},
            {"d1", "s6", "6", "002"},
            {"d1", "s7", "7"}}}});
    const support::ProgramResult run = Run();
    // Events logs follow the tag engine document, in ascending number.
    EXPECT_EQ(run.out,
              "Found 1 devices.\n"
              "Device: d1 found.\n"
              "Found 7 signals.\n"
              "All validations passed successfully.\n"
              "Generated iec104.json file.\n"
              "Generated tag-engine.json file.\n"
              "Generated events-log-1.json file.\n"
              "Generated events-log-2.json file.\n"
              "Generated zrk file.\n");
    EXPECT_EQ(run.status, 0);
    // An entry carries only the two properties listed by the events log schema, so ioa and log
    // don't appear. It ends without a comma because the expected texts below place the commas
    // between entries.
    const auto entry = [](const std::string& signal) {
        return "        {\n"
               "            \"device_alias\": \"d1\",\n"
               "            \"signal_alias\": \"" +
               signal +
               "\"\n"
               "        }";
    };
    EXPECT_EQ(Output("logs/events-log-1.json"), "{\n    \"signals\": [\n" + entry("s4") + "\n    ]\n}");
    EXPECT_EQ(Output("logs/events-log-2.json"),
              "{\n    \"signals\": [\n" + entry("s1") + ",\n" + entry("s5") + ",\n" + entry("s6") + "\n    ]\n}");
}

TEST_F(RunTest, EventsLogNumbersThatCannotBeUsedEndTheRun) {
    // A sign, a decimal point or a leading blank makes the text no number. Text made of digits
    // passes that check and must then match a registered log: 0005 is reported as 5, and
    // 2147483648, one above the largest signed 32-bit integer, is printed in full instead of
    // wrapping. The last number exceeds even 64 bits and is treated the same way.
    const struct {
        std::string log;
        std::string failure;
    } cases[] = {
        {"-1", "In row - 2. Events-log variable is not a number."},
        {"1.0", "In row - 2. Events-log variable is not a number."},
        {" 1", "In row - 2. Events-log variable is not a number."},
        {"5", "In row - 2. Event log number - 5 is unsupported."},  // no registry entry
        {"0005", "In row - 2. Event log number - 5 is unsupported."},
        {"2147483648", "In row - 2. Event log number - 2147483648 is unsupported."},
        {"99999999999999999999", "In row - 2. Event log number - 99999999999999999999 is unsupported."},
    };
    for (const auto& c : cases) {
        Book({{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.1"}}},
              {"Signals", {{"device_alias", "signal_alias", "ioa", "log"}, {"d1", "s1", "1", c.log}}}});
        const support::ProgramResult run = Run();
        // Signals are counted before their log numbers are checked, so the Found line comes first.
        EXPECT_EQ(run.out, "Found 1 devices.\nDevice: d1 found.\nFound 1 signals.\n" + Failure(c.failure)) << c.log;
        EXPECT_EQ(run.status, 1) << c.log;
    }
}

TEST_F(RunTest, SignalsSheetMissingOrEmptyIsAWarning) {
    // Without signals the devices are still validated and written, so the run counts as a success.
    // The two cases differ only in the warning.
    const struct {
        std::vector<support::SheetData> extra;
        std::string warning;
    } cases[] = {
        {{}, "Warning: Failed to open sheet - Signals."},
        {{{"Signals", {{"device_alias", "signal_alias"}}}}, "Warning: Failed to read any values in sheet - Signals."},
    };
    for (const auto& c : cases) {
        std::vector<support::SheetData> sheets = {{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.1"}}}};
        sheets.insert(sheets.end(), c.extra.begin(), c.extra.end());
        Book(sheets);
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out,
                  "Found 1 devices.\n"
                  "Device: d1 found.\n" +
                      c.warning +
                      "\n"
                      "All validations passed successfully.\n"
                      "Generated iec104.json file.\n"
                      "Generated tag-engine.json file.\n"
                      "Generated zrk file.\n");
        EXPECT_EQ(run.status, 0);
        // The tag engine document is written even with nothing to list, and its empty arrays stay
        // on one line.
        EXPECT_EQ(Output("tag-engine.json"), "{\n    \"links\": [],\n    \"tags\": []\n}");
    }
}

TEST_F(RunTest, DamagedSignalsSheetEndsTheRun) {
    // The text is stored in the cell itself, so the package needs no shared strings part.
    const std::string inline1 = R"(<c r="A1" t="inlineStr"><is><t>device_alias</t></is></c>)";
    // The first sheet is complete, so d1 is read and announced. The second holds a header and one
    // data row and then breaks off inside a row tag, which makes the XML malformed only after rows
    // that could be read. The ids rId1 and rId2 tie the sheet names to these two parts.
    support::WriteZip(
        Path("book.xlsx"),
        {
            {"[Content_Types].xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="xml" ContentType="application/xml"/>)"
             R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
             R"(</Types>)"},
            {"_rels/.rels",
             R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
             R"(</Relationships>)"},
            {"xl/workbook.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
             R"(<sheets><sheet name="Devices" sheetId="1" r:id="rId1"/><sheet name="Signals" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
            {"xl/_rels/workbook.xml.rels",
             R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
             R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
             R"(</Relationships>)"},
            {"xl/worksheets/sheet1.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
             R"(<row r="1"><c r="A1" t="inlineStr"><is><t>device_alias</t></is></c><c r="B1" t="inlineStr"><is><t>protocol</t></is></c>)"
             R"(<c r="C1" t="inlineStr"><is><t>ip</t></is></c></row>)"
             R"(<row r="2"><c r="A2" t="inlineStr"><is><t>d1</t></is></c><c r="B2" t="inlineStr"><is><t>iec104</t></is></c>)"
             R"(<c r="C2" t="inlineStr"><is><t>10.0.0.1</t></is></c></row>)"
             R"(</sheetData></worksheet>)"},
            {"xl/worksheets/sheet2.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
             R"(<row r="1">)" +
                 inline1 + R"(</row><row r="2"><c r="A2" t="inlineStr"><is><t>d1</t></is></c></row><row)"},
        });
    const support::ProgramResult run = Run();
    // Only this beginning is compared exactly, since the text after it comes from the reader.
    const std::string before = "Found 1 devices.\nDevice: d1 found.\nError in file - book.xlsx.\n";
    EXPECT_EQ(run.out.substr(0, before.size()), before) << run.out;
    // One character is allowed for the closing line break, so an empty failure line doesn't pass.
    EXPECT_GT(run.out.size(), before.size() + 1) << "the reader's failure text is missing";
    // A warning would mean that the damaged sheet was taken for a missing or empty one.
    EXPECT_EQ(run.out.find("Warning"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(OutputExists(""));
}

TEST_F(RunTest, SignalFailuresEndTheRun) {
    // Devices whose schema gives them no signal level refuse every signal.
    Schema("Device_schema.json", R"({"properties": {"paths": {
        "iec104": {"type": 0, "path": "iec104.json"},
        "bare": {"type": 0, "path": "bare.json"}}}})");
    // The levels down to the signal properties are present, since their absence would already end
    // device assignment. What differs from the other schemas is that signals has no "type":
    // "array", so the device is accepted and only adding a signal to it fails.
    Schema("bare.json", R"({"properties": {"devices": {"items": {"properties": {
        "device_alias": {"type": "string"},
        "signals": {"items": {"properties": {"signal_alias": {"type": "string"}}}}}}}}})");
    // The d1 row can be assigned, so the failure comes from the second data row, which is sheet
    // row 3. The rows have no ioa, which iec104 requires, but the run ends before validation gets
    // to that.
    const struct {
        std::vector<std::vector<std::string>> signals;
        std::string out;
    } cases[] = {
        {{{"device_alias", "signal_alias"}, {"d1", "s1"}, {"zz", "s1"}},
         "Found 2 signals.\n" + Failure("Not found error. In row - 3. Device for device_alias - zz not found.")},
        {{{"device_alias", "signal_alias"}, {"d1", "s1"}, {"b1", "s1"}},
         "Found 2 signals.\n"
         "Path error while trying to add signal\n" +
             Failure("Error in schema - schemas/bare.json.")},
    };
    for (const auto& c : cases) {
        Book({{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.1"}, {"b1", "bare"}}}, {"Signals", c.signals}});
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out, "Found 2 devices.\nDevice: d1 found.\nDevice: b1 found.\n" + c.out);
        EXPECT_EQ(run.status, 1);
    }
}

TEST_F(RunTest, SignalGoesToEveryProtocolHoldingItsDeviceAlias) {
    // "upper" turns the alias plc into PLC in its document, so it holds PLC
    // as well as iec104 does, and holds no device plc at all.
    Schema("Device_schema.json", R"({"properties": {"paths": {
        "iec104": {"type": 0, "path": "iec104.json"},
        "upper": {"type": 0, "path": "upper.json"}}}})");
    // The protocol property shows how a blank cell is filled: s1 gets iec104, the protocol of PLC
    // in the Devices sheet, while s3 keeps its own text Custom.
    Schema("upper.json", R"({"output_folder": "upper", "properties": {"devices": {"items": {"properties": {
        "device_alias": {"type": "string", "toupper": true},
        "signals": {"type": "array", "items": {"properties": {
            "signal_alias": {"type": "string"}, "protocol": {"type": "string"}}}}}}}}})");
    // Aliases that differ only in case count as two devices, so plc and PLC pass the duplicate
    // check. The s2 row doesn't end the run, because plc is known from the Devices sheet, but
    // neither document holds a device of that name and s2 appears in neither.
    Book({{"Devices", {kDevicesHeader, {"plc", "upper"}, {"PLC", "iec104", "10.0.0.1"}}},
          {"Signals",
           {{"device_alias", "signal_alias", "ioa", "protocol"},
            {"PLC", "s1", "1"},
            {"plc", "s2", "2"},
            {"PLC", "s3", "3", "Custom"}}}});
    const support::ProgramResult run = Run();
    // A failed run stops the test here, because the comparisons below need the files of a finished
    // run.
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Output("upper/upper.json"),
              "{\n"
              "    \"devices\": [\n"
              "        {\n"
              "            \"device_alias\": \"PLC\",\n"
              "            \"signals\": [\n"
              "                {\n"
              "                    \"signal_alias\": \"s1\",\n"
              "                    \"protocol\": \"iec104\"\n"
              "                },\n"
              "                {\n"
              "                    \"signal_alias\": \"s3\",\n"
              "                    \"protocol\": \"Custom\"\n"
              "                }\n"
              "            ]\n"
              "        }\n"
              "    ]\n"
              "}");
    // The searches below include the quotes, so they match a whole value and not part of a longer
    // one.
    const std::string iec104 = Output("iec104/iec104.json");
    EXPECT_NE(iec104.find("\"s1\""), std::string::npos) << iec104;
    EXPECT_EQ(iec104.find("\"s2\""), std::string::npos) << iec104;
    EXPECT_NE(iec104.find("\"s3\""), std::string::npos) << iec104;
}

}  // namespace
}  // namespace e2e
