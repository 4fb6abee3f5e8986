/*
 * Runs the whole program on a workbook whose second device uses the data export protocol, and
 * checks that this device takes its signals from the DataExport sheet instead of Signals. Both
 * tests start from one shared Devices table and add other sheets to it. The first compares printed
 * text, status and the written document; the second goes through sheets that end the run with
 * status 1.
 */
#include "RunFixture.h"

namespace e2e {
namespace {

// The protocol text of x1 differs in case from the registry key "data export", and the lookup
// still finds it. Its row stops after two cells, which leaves ip blank.
const support::SheetData kDevices = {
    "Devices", {{"device_alias", "protocol", "ip"}, {"d1", "iec104", "10.0.0.1"}, {"x1", "Data Export"}}};

TEST_F(RunTest, DataExportDeviceIsFedFromItsSheet) {
    Book({kDevices,
          {"Signals", {{"device_alias", "signal_alias", "ioa"}, {"d1", "s1", "1"}}},
          {"DataExport", {{"device_alias", "signal_alias", "interval"}, {"x1", "e1", "10"}, {"x1", "e2", "20"}}}});
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.out,
              "Found 2 devices.\n"
              "Device: d1 found.\n"
              "Device: x1 found.\n"
              "Found 1 signals.\n"
              "All validations passed successfully.\n"
              "Generated iec104.json file.\n"
              "Generated data-export.json file.\n"
              "Generated tag-engine.json file.\n"
              "Generated zrk file.\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Output("export/data-export.json"),
              "{\n"
              "    \"devices\": [\n"
              "        {\n"
              "            \"device_alias\": \"x1\",\n"
              "            \"signals\": [\n"
              "                {\n"
              "                    \"signal_alias\": \"e1\",\n"
              "                    \"interval\": 10\n"
              "                },\n"
              "                {\n"
              "                    \"signal_alias\": \"e2\",\n"
              "                    \"interval\": 20\n"
              "                }\n"
              "            ]\n"
              "        }\n"
              "    ]\n"
              "}");
    // The export rows reach neither the tag engine nor the UCI file.
    EXPECT_EQ(Output("tag-engine.json").find("e1"), std::string::npos);
    EXPECT_EQ(Output("config/zrk").find("e1"), std::string::npos);
}

TEST_F(RunTest, DataExportSheetProblemsEndTheRun) {
    // The first two cases fail on the sheet itself, which is missing or holds only a header. The
    // third names d1, an iec104 device, so the data export document has no such device to take the
    // signal.
    const struct {
        std::vector<support::SheetData> extra;
        std::string out;
    } cases[] = {
        {{}, Failure("Failed to open sheet - DataExport.")},
        {{{"DataExport", {{"device_alias", "signal_alias"}}}},
         Failure("Failed to read any values in sheet - DataExport.")},
        {{{"DataExport", {{"device_alias", "signal_alias"}, {"d1", "e1"}}}},
         "Path error while trying to add signal\n" + Failure("Error in schema - schemas/data_export.json.")},
    };
    for (const auto& c : cases) {
        // Signals is left out each time. That only adds a warning, so the run still reaches the
        // DataExport sheet.
        std::vector<support::SheetData> sheets = {kDevices};
        sheets.insert(sheets.end(), c.extra.begin(), c.extra.end());
        Book(sheets);
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out,
                  "Found 2 devices.\n"
                  "Device: d1 found.\n"
                  "Device: x1 found.\n"
                  "Warning: Failed to open sheet - Signals.\n" +
                      c.out);
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
}  // namespace e2e
