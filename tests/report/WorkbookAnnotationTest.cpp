// The annotated copy of a workbook, read back with openpyxl (fills,
// comments, links, frozen rows) and with our own reader (the values).
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include "excel/ExcelReader.h"
#include "report/WorkbookAnnotation.h"
#include "support/RunProgram.h"
#include "support/WorkbookBuilder.h"

namespace {

// What openpyxl sees of the workbook at `path`, one line per fact.
std::string Described(const std::string& path) {
    const support::ProgramResult run =
        support::RunCommand(TARVEL_SYSTEM_PYTHON,
                            {std::string(TARVEL_SOURCE_DIR) + "/tests/report/describe_annotation.py", path}, ".");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

class WorkbookAnnotationTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }

    support::TempFolder folder_;
};

// The plant's sheets: the Signals header lies in row 2, a sheet of the
// user's own comes along, with an empty row 2.
const std::vector<support::SheetData> kPlant = {
    {"Devices",
     {{"Device Alias", "Protocol", "IP", "Port"},
      {"plc1", "modbus tcp master", "10.0.0.300", "502"},
      {"plc2", "modbus tcp master", "10.0.0.2"}}},
    {"Signals", {{}, {"device_alias", "signal_alias", "address"}, {"plc1", "s1", "12.50"}, {"plc9", "s2", "7"}}},
    {"Notes", {{"free text"}, {}, {"more"}}},
};

TEST_F(WorkbookAnnotationTest, FillsAndCommentsEveryCellAtFaultAndListsEveryErrorWithALinkToIt) {
    support::WriteWorkbook(Path("plant.xlsx"), kPlant);
    const std::vector<ErrorRecord> records = {
        {"Devices", 2, "ip", "10.0.0.300", "modbus tcp master", "plc1", "pattern", {"Invalid ip.", "Row 2."}},
        // A cell without a value, and a second error on the same cell.
        {"Devices", 3, "port", "", "modbus tcp master", "plc2", "required", {"Missing port."}},
        {"Devices", 3, "port", "", "modbus tcp master", "plc2", "unique", {"Port clash."}},
        // No column: the row is marked in its first column; the sheet's
        // name in another letter case is the same sheet.
        {"signals", 4, "", "", "", "plc9", "device", {"Unknown device plc9."}},
        // A column the sheet lacks marks the row too.
        {"Signals", 3, "job_todo", "", "", "plc1", "required", {"Missing job_todo."}},
        // Without a row there is no cell to mark or link.
        {"Devices", 0, "", "", "", "", "links", {"Link has no device."}},
        // Rows without any value: between two rows, and below the last.
        {"Notes", 2, "", "", "", "", "free", {"Empty row."}},
        {"Devices", 6, "ip", "", "", "", "required", {"Missing ip."}},
    };
    WorkbookAnnotation::Write(Path("plant.xlsx"), records, Path("annotated.xlsx"));
    EXPECT_EQ(Described(Path("annotated.xlsx")),
              "sheet Errors frozen A2\n"
              "A1 'Cell'\nB1 'Sheet'\nC1 'Row'\nD1 'Column'\nE1 'Value'\nF1 'Protocol'\nG1 'Device'\nH1 'Check'\n"
              "I1 'Message'\n"
              "A2 'Devices!C2' link 'Devices'!C2\nB2 'Devices'\nC2 2\nD2 'ip'\nE2 '10.0.0.300'\n"
              "F2 'modbus tcp master'\nG2 'plc1'\nH2 'pattern'\nI2 'Invalid ip.\\nRow 2.'\n"
              "A3 'Devices!D3' link 'Devices'!D3\nB3 'Devices'\nC3 3\nD3 'port'\nF3 'modbus tcp master'\nG3 'plc2'\n"
              "H3 'required'\nI3 'Missing port.'\n"
              "A4 'Devices!D3' link 'Devices'!D3\nB4 'Devices'\nC4 3\nD4 'port'\nF4 'modbus tcp master'\nG4 'plc2'\n"
              "H4 'unique'\nI4 'Port clash.'\n"
              "A5 'Signals!A4' link 'Signals'!A4\nB5 'signals'\nC5 4\nG5 'plc9'\nH5 'device'\n"
              "I5 'Unknown device plc9.'\n"
              "A6 'Signals!A3' link 'Signals'!A3\nB6 'Signals'\nC6 3\nD6 'job_todo'\nG6 'plc1'\nH6 'required'\n"
              "I6 'Missing job_todo.'\n"
              "B7 'Devices'\nH7 'links'\nI7 'Link has no device.'\n"
              "A8 'Notes!A2' link 'Notes'!A2\nB8 'Notes'\nC8 2\nH8 'free'\nI8 'Empty row.'\n"
              "A9 'Devices!C6' link 'Devices'!C6\nB9 'Devices'\nC9 6\nD9 'ip'\nH9 'required'\nI9 'Missing ip.'\n"
              "sheet Devices frozen A2\n"
              "A1 'Device Alias'\nB1 'Protocol'\nC1 'IP'\nD1 'Port'\n"
              "A2 'plc1'\nB2 'modbus tcp master'\nC2 '10.0.0.300' red note 'Invalid ip.\\nRow 2.'\nD2 502\n"
              "A3 'plc2'\nB3 'modbus tcp master'\nC3 '10.0.0.2'\nD3 None red note 'Missing port.\\nPort clash.'\n"
              "C6 None red note 'Missing ip.'\n"
              "sheet Signals frozen A3\n"
              "A2 'device_alias'\nB2 'signal_alias'\nC2 'address'\n"
              "A3 'plc1' red note 'Missing job_todo.'\nB3 's1'\nC3 '12.50'\n"
              "A4 'plc9' red note 'Unknown device plc9.'\nB4 's2'\nC4 7\n"
              "sheet Notes frozen A2\n"
              "A1 'free text'\nA2 None red note 'Empty row.'\nA3 'more'\n");
}

TEST_F(WorkbookAnnotationTest, CopiesEveryValueAsTheConverterReadsIt) {
    support::WriteWorkbook(Path("plant.xlsx"), kPlant);
    WorkbookAnnotation::Write(Path("plant.xlsx"), {{"Devices", 2, "ip", "", "", "", "", {"Invalid ip."}}},
                              Path("annotated.xlsx"));
    ExcelReader source;
    ExcelReader copy;
    source.OpenFile(Path("plant.xlsx"));
    copy.OpenFile(Path("annotated.xlsx"));
    for (const char* sheet : {"Devices", "Signals", "Notes"}) {
        EXPECT_EQ(copy.SheetRead(sheet), source.SheetRead(sheet)) << sheet;
    }
}

TEST_F(WorkbookAnnotationTest, NamesTheListApartFromASheetOfTheWorkbookCalledErrors) {
    support::WriteWorkbook(Path("plant.xlsx"), {{"errors", {{"mine"}}}, {"Devices", {{"Device Alias"}, {"plc1"}}}});
    WorkbookAnnotation::Write(Path("plant.xlsx"), {{"Devices", 2, "devicealias", "", "", "", "", {"Bad alias."}}},
                              Path("annotated.xlsx"));
    const std::string described = Described(Path("annotated.xlsx"));
    EXPECT_EQ(described.substr(0, described.find('\n')), "sheet Errors 2 frozen A2");
    EXPECT_NE(described.find("sheet errors frozen A2\nA1 'mine'\n"), std::string::npos) << described;
    EXPECT_NE(described.find("A2 'plc1' red note 'Bad alias.'\n"), std::string::npos) << described;
}

// A sheet holds at most 65,530 links: the errors after them name their cell without one.
TEST_F(WorkbookAnnotationTest, ListsEveryErrorOfABigPlantBeyondTheLinksASheetCanHold) {
    support::WriteWorkbook(Path("plant.xlsx"), {{"Devices", {{"Device Alias"}, {"plc1"}}}});
    std::vector<ErrorRecord> records;
    // Error i (from 0) lies in row i + 2 and is listed in row i + 2 of Errors.
    constexpr std::int32_t kLastRow = 65600;
    for (std::int32_t row = 2; row <= kLastRow; ++row) {
        records.push_back({"Devices", row, "devicealias", "", "", "", "required", {"Missing alias."}});
    }
    WorkbookAnnotation::Write(Path("plant.xlsx"), records, Path("annotated.xlsx"));
    ExcelReader annotation;
    annotation.OpenFile(Path("annotated.xlsx"));
    const RowTable errors = annotation.SheetRead("Errors");
    ASSERT_EQ(errors.size(), records.size());
    const RowMap last = errors.RowAt(errors.size() - 1);
    EXPECT_EQ(last.Number(), kLastRow);
    EXPECT_EQ(last, (RowMap{{"cell", "Devices!A65600"},
                            {"sheet", "Devices"},
                            {"row", "65600"},
                            {"column", "devicealias"},
                            {"check", "required"},
                            {"message", "Missing alias."}}));
}

TEST_F(WorkbookAnnotationTest, FailsWithoutTouchingAnyFileWhenItCannotWrite) {
    support::WriteWorkbook(Path("plant.xlsx"), kPlant);
    const std::string plant = support::ReadFile(Path("plant.xlsx"));
    support::WriteTextFile(Path("old.xlsx"), "older content");
    support::WriteTextFile(Path("broken.xlsx"), "no workbook");
    struct Case {
        std::string workbook;
        std::string target;
        std::string message;
    };
    const Case cases[] = {
        // The copy holds values only: over the workbook it would lose its formulas and formats.
        {Path("plant.xlsx"), Path("plant.xlsx"),
         "Failed to write annotated workbook - " + Path("plant.xlsx") + ". It is the input workbook."},
        {Path("./plant.xlsx"), Path("plant.xlsx"),
         "Failed to write annotated workbook - " + Path("plant.xlsx") + ". It is the input workbook."},
        {Path("broken.xlsx"), Path("old.xlsx"), "Failed to write annotated workbook - " + Path("old.xlsx") + ". "},
        {Path("plant.xlsx"), Path("missing/a.xlsx"),
         "Failed to write annotated workbook - " + Path("missing/a.xlsx") + ". "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            WorkbookAnnotation::Write(c.workbook, {}, c.target);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& failure) {
            EXPECT_EQ(std::string(failure.what()).substr(0, c.message.size()), c.message);
        }
    }
    EXPECT_EQ(support::ReadFile(Path("plant.xlsx")), plant);
    EXPECT_EQ(support::ReadFile(Path("old.xlsx")), "older content");
    std::vector<std::string> names;
    for (const auto& entry : boost::filesystem::directory_iterator(folder_.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"broken.xlsx", "old.xlsx", "plant.xlsx"}));
}

}  // namespace
