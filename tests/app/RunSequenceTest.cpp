/*
 * Runs the program in a temporary folder and compares its status, output text and written files
 * with what is expected. A test first writes the workbook, and usually the schemas, through the
 * fixture and then calls Run, because the arguments name both relative to that folder. Durations
 * differ from run to run, so IsDuration and IsTimingLine check their form, and TimingLines
 * replaces them with a fixed text that can be compared.
 */
#include "support/RunProgram.h"
#include "support/WorkbookBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Whole runs on a small workbook and schema folder: the timing lines around
// the steps, the report of a failed step whatever the failure's type, and the
// folder options.
namespace {

// The modbus entry under paths names modbus.json, the second file SchemasWrite puts beside this
// one, so the two names must change together.
const char* const kDeviceSchema = R"({
    "type": "object",
    "required": ["device_alias", "protocol"],
    "properties": {
        "device_alias": {"type": "string"},
        "protocol": {"type": "string"},
        "paths": {"modbus": {"type": 0, "path": "modbus.json"}}
    }
})";

const char* const kModbusSchema = R"({
    "type": "object",
    "properties": {
        "devices": {
            "type": "array",
            "items": {
                "type": "object",
                "properties": {
                    "device_alias": {"type": "string"},
                    "signals": {
                        "type": "array",
                        "items": {
                            "type": "object",
                            "properties": {"signal_alias": {"type": "string"}}
                        }
                    }
                }
            }
        }
    }
})";

// GoogleTest builds a new fixture object for each test, so work_ starts as a new folder and no
// test sees another's files.
class RunSequenceTest : public ::testing::Test {
protected:
    /// Writes book.xlsx with one modbus device "plc1" and, when given, signal
    /// rows (header first) into the working folder.
    void WorkbookWrite(const std::vector<std::vector<std::string>>& signalRows = {}) const {
        // The protocol cell is Modbus while the schema's key is modbus; runs with this row
        // succeed, so the difference in case is accepted.
        std::vector<support::SheetData> sheets = {{"Devices", {{"device_alias", "protocol"}, {"plc1", "Modbus"}}}};
        // Without signal rows the Signals sheet is left out altogether, not written empty.
        if (!signalRows.empty()) {
            sheets.push_back({"Signals", signalRows});
        }
        support::WriteWorkbook(work_.Path() + "/book.xlsx", sheets);
    }
    // The folder name comes without a trailing slash, since the slash is added here. It must match
    // the -s argument of the run, or be schemas when -s is not given.
    void SchemasWrite(const std::string& folder) const {
        support::WriteTextFile(work_.Path() + "/" + folder + "/Device_schema.json", kDeviceSchema);
        support::WriteTextFile(work_.Path() + "/" + folder + "/modbus.json", kModbusSchema);
    }
    support::ProgramResult Run(const std::vector<std::string>& args) const {
        return support::RunProgram(args, work_.Path());
    }

    support::TempFolder work_;
};

/// Whether `text` is a duration as the timing lines write it: decimal digits,
/// a dot, exactly two digits, then "ms.".
bool IsDuration(const std::string& text) {
    const std::size_t dot = text.find('.');
    // For 12.34ms. the dot is at 2 and the size is 8, which is 2 + 6. The size test must stand
    // before compare, which throws when its start lies beyond the end of the text.
    if (dot == 0 || dot == std::string::npos || text.size() != dot + 6 || text.compare(dot + 3, 3, "ms.") != 0) {
        return false;
    }
    // Taking out the first dot leaves 1234 for 12.34ms.; a second dot, as in 1.2.ms., stays in the
    // joined text and fails the digit test.
    const std::string digits = text.substr(0, dot) + text.substr(dot + 1, 2);
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

/// Whether `line` is `label`, a blank and a duration.
bool IsTimingLine(const std::string& line, const std::string& label) {
    // The prefix test comes first, so substr never starts beyond the end of the line.
    return line.rfind(label + " ", 0) == 0 && IsDuration(line.substr(label.size() + 1));
}

/// The lines that start with "Time taken" or "Overall", each with its duration
/// replaced by "N" when it has the form of a duration.
std::vector<std::string> TimingLines(const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& line : support::Lines(out)) {
        if (line.rfind("Time taken", 0) == 0 || line.rfind("Overall", 0) == 0) {
            // Without a colon, find returns npos and adding 1 gives 0, so the label is empty and
            // the line is kept as it stands.
            const std::string label = line.substr(0, line.find(':') + 1);
            // A malformed duration stays in the result unchanged, so the comparison fails and
            // shows the line.
            found.push_back(IsTimingLine(line, label) ? label + " Nms." : line);
        }
    }
    return found;
}

TEST_F(RunSequenceTest, TimingLevelsChooseTheLinesOfASuccessfulRun) {
    SchemasWrite("schemas");
    WorkbookWrite({{"device_alias", "signal_alias"}, {"plc1", "s1"}});
    const std::vector<std::string> steps = {
        "Time taken to open file: Nms.",
        "Time taken to read, assign devices: Nms.",
        "Time taken to read, assign signals: Nms.",
        "Time taken to validate jsons: Nms.",
        "Time taken to output jsons to file: Nms.",
        "Overall time taken: Nms.",
    };
    // Levels 0 and -1 print no timing line, 1 prints the total alone, and 2 or 7 prints the steps
    // and the total.
    const struct {
        std::string level;
        std::vector<std::string> lines;
    } cases[] = {
        {"0", {}}, {"-1", {}}, {"1", {"Overall time taken: Nms."}}, {"2", steps}, {"7", steps},
    };
    for (const auto& c : cases) {
        const support::ProgramResult run = Run({"-i", "book.xlsx", "-t", c.level});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(TimingLines(run.out), c.lines) << "level " << c.level << "\n" << run.out;
    }
    // The step lines stand right after the output of their step.
    const std::vector<std::string> lines = support::Lines(Run({"-i", "book.xlsx", "-t", "2"}).out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Time taken to open file: ", 0), 0u);
    EXPECT_EQ(lines[1], "Found 1 devices.");
    EXPECT_EQ(lines[2], "Device: plc1 found.");
    EXPECT_EQ(lines[3].rfind("Time taken to read, assign devices: ", 0), 0u);
    EXPECT_EQ(lines.back().rfind("Overall time taken: ", 0), 0u);
}

TEST_F(RunSequenceTest, ADefaultRunWritesIntoEtcWithTheSchemasFromSchemas) {
    SchemasWrite("schemas");
    WorkbookWrite();
    const support::ProgramResult run = Run({"-i", "book.xlsx"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(support::ReadFile(work_.Path() + "/etc/phub/book.xlsx"),
              support::ReadFile(work_.Path() + "/book.xlsx"));
    // These two lines check just that ReadFile returns without throwing; the contents are not
    // compared.
    EXPECT_NO_THROW(support::ReadFile(work_.Path() + "/etc/config/zrk"));
    EXPECT_NO_THROW(support::ReadFile(work_.Path() + "/etc/tag-engine.json"));
}

TEST_F(RunSequenceTest, FoldersAlreadyEndingInSlashStillResolve) {
    SchemasWrite("pack");
    WorkbookWrite();
    const support::ProgramResult run = Run({"-i", "book.xlsx", "-s", "pack/", "-o", "out/", "-t", "0"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NO_THROW(support::ReadFile(work_.Path() + "/out/phub/book.xlsx"));
}

TEST_F(RunSequenceTest, AFailedStepPrintsTheLinesOfTheStepsBeforeThenTheReport) {
    WorkbookWrite();  // no schemas folder: the devices step fails
    // The device count is printed before the schema is looked for, so the failed step leaves its
    // Found line but no timing line, and the overall time is missing too.
    const support::ProgramResult level2 = Run({"-i", "book.xlsx", "-t", "2", "-s", "none"});
    EXPECT_EQ(level2.status, 1);
    EXPECT_EQ(level2.err, "");
    const std::vector<std::string> lines = support::Lines(level2.out);
    ASSERT_EQ(lines.size(), 5u) << level2.out;
    EXPECT_TRUE(IsTimingLine(lines[0], "Time taken to open file:")) << lines[0];
    EXPECT_EQ(lines[1], "Found 1 devices.");
    EXPECT_EQ(lines[2], "JSON file none/Device_schema.json not found.");
    EXPECT_EQ(lines[3], "Error in file - book.xlsx.");
    EXPECT_EQ(lines[4], "Error in schema - none/Device_schema.json.");

    const support::ProgramResult level1 = Run({"-i", "book.xlsx", "-s", "none"});
    EXPECT_EQ(level1.status, 1);
    EXPECT_EQ(level1.out,
              "Found 1 devices.\n"
              "JSON file none/Device_schema.json not found.\n"
              "Error in file - book.xlsx.\n"
              "Error in schema - none/Device_schema.json.\n");
}

TEST_F(RunSequenceTest, AFailedSignalStepFollowsTheLinesOfOpeningAndDevices) {
    SchemasWrite("schemas");
    // No device is called zz. The header is row 1 of the sheet, so the report names row 2.
    WorkbookWrite({{"device_alias", "signal_alias"}, {"zz", "s1"}});
    const support::ProgramResult run = Run({"-i", "book.xlsx", "-t", "2"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = support::Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_TRUE(IsTimingLine(lines[0], "Time taken to open file:")) << lines[0];
    EXPECT_EQ(lines[1], "Found 1 devices.");
    EXPECT_EQ(lines[2], "Device: plc1 found.");
    EXPECT_TRUE(IsTimingLine(lines[3], "Time taken to read, assign devices:")) << lines[3];
    EXPECT_EQ(lines[4], "Found 1 signals.");
    EXPECT_EQ(lines[5], "Error in file - book.xlsx.");
    EXPECT_EQ(lines[6], "Not found error. In row - 2. Device for device_alias - zz not found.");
}

// A cell of digits beyond what the tag engine converts ends the run with the
// report and status 1, naming its cell rather than the conversion.
TEST_F(RunSequenceTest, FailuresOfNumberConversionsEndWithTheReportAndStatusOne) {
    SchemasWrite("schemas");
    // kModbusSchema has no enable property, so the limit of 2147483647 does not come from that
    // schema.
    const struct {
        std::string column;
        std::string cell;
        std::string text;
    } cases[] = {
        {"enable", "99999999999",
         "Number error. Signals sheet. In row - 2. In device: plc1. In signal: s1. In column: enable. Provided value: "
         "99999999999. A whole number of at most 2147483647 is expected."},
    };
    for (const auto& c : cases) {
        WorkbookWrite({{"device_alias", "signal_alias", c.column}, {"plc1", "s1", c.cell}});
        const support::ProgramResult run = Run({"-i", "book.xlsx", "-t", "1"});
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(run.err, "");
        const std::string report = "Error in file - book.xlsx.\n" + c.text + "\n";
        // Keeps the subtraction below from wrapping round when the output is shorter than the
        // report.
        ASSERT_GE(run.out.size(), report.size()) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - report.size()), report) << run.out;
        // Level 1 prints the total after a successful run, so its absence here belongs to the
        // failure.
        EXPECT_EQ(run.out.find("Overall time taken:"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Generated"), std::string::npos) << run.out;
    }
}

}  // namespace
