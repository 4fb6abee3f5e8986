// The annotated workbook (--annotate) of whole runs on the example plant,
// read back with openpyxl: every error of the error list is a red cell
// carrying its message lines, linked from its row of the sheet "Errors";
// a clean run converts exactly as without the option.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "PackFixture.h"
#include "excel/ExcelReader.h"

namespace {

rapidjson::Document JsonParse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// What openpyxl sees of the workbook at `path`: sheet -> frozen cell and cells.
rapidjson::Document Annotation(const std::string& path) {
    const support::ProgramResult run =
        support::RunCommand(TARVEL_SYSTEM_PYTHON,
                            {pack::SourcePath("tests/report/describe_annotation.py"), "--json", path}, ".");
    EXPECT_EQ(run.status, 0) << run.err;
    return JsonParse(run.out);
}

std::string TextOf(const rapidjson::Value& value) {
    return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string("null");
}

// The cell ("E2") under the header `column` (normalised) in row `row` of `sheet`.
std::string CellOf(const rapidjson::Value& sheet, int row, const std::string& column) {
    for (const auto& cell : sheet["cells"].GetObject()) {
        const std::string coordinate = cell.name.GetString();
        const std::string letters = coordinate.substr(0, coordinate.find_first_of("0123456789"));
        if (coordinate == letters + "1" && ExcelReader::HeaderNormalise(TextOf(cell.value["value"])) == column) {
            return letters + std::to_string(row);
        }
    }
    ADD_FAILURE() << "no column " << column;
    return "";
}

// Every red cell of the copied sheets as "Sheet!E2".
std::set<std::string> RedCells(const rapidjson::Value& annotation) {
    std::set<std::string> cells;
    for (const auto& sheet : annotation.GetObject()) {
        for (const auto& cell : sheet.value["cells"].GetObject()) {
            if (cell.value["red"].GetBool()) {
                cells.insert(std::string(sheet.name.GetString()) + "!" + cell.name.GetString());
            }
        }
    }
    return cells;
}

std::string Joined(const rapidjson::Value& lines) {
    std::string text;
    for (const rapidjson::Value& line : lines.GetArray()) {
        text += (text.empty() ? "" : "\n") + TextOf(line);
    }
    return text;
}

using Place = std::tuple<std::string, int, std::string>;  // sheet, row, column

const std::vector<pack::CellChange> kFaults = {
    {"Devices", "meter_2", "protocol", "Modbus TPC master"},
    {"Devices", "plc_1", "ip", "192.168.10.256"},
    {"Devices", "dcc_dnp3", "port", "70000"},
    {"Signals", "plc_1/filter_1_fault", "log", "5"},
};

// Runs the plant with `options`, then checks that every error of its error
// list is marked on its cell and linked from the sheet "Errors", and gives
// the places of the errors.
std::vector<Place> AnnotatedPlaces(const pack::PlantFolder& plant, std::vector<std::string> options) {
    options.insert(options.end(), {"--errors", "e.json", "--annotate", "a.xlsx"});
    const support::ProgramResult run = plant.Convert(options);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(pack::FilesUnder(plant.Path() + "/etc").empty());
    const rapidjson::Document list = JsonParse(support::ReadFile(plant.Path() + "/e.json"));
    const rapidjson::Document annotation = Annotation(plant.Path() + "/a.xlsx");
    const rapidjson::Value& errors = annotation["Errors"]["cells"];
    EXPECT_EQ(TextOf(annotation["Errors"]["frozen"]), "A2");
    std::vector<Place> places;
    std::set<std::string> marked;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const rapidjson::Value& error = list[i];
        const std::string sheet = TextOf(error["sheet"]);
        places.emplace_back(sheet, error["row"].GetInt(), TextOf(error["column"]));
        const std::string cell = CellOf(annotation[sheet.c_str()], error["row"].GetInt(), TextOf(error["column"]));
        SCOPED_TRACE(sheet + "!" + cell);
        const rapidjson::Value& marks = annotation[sheet.c_str()]["cells"][cell.c_str()];
        EXPECT_TRUE(marks["red"].GetBool());
        EXPECT_EQ(TextOf(marks["note"]), Joined(error["lines"]));
        EXPECT_EQ(TextOf(marks["value"]), TextOf(error["value"]));
        const std::string row = std::to_string(i + 2);
        EXPECT_EQ(TextOf(errors[("A" + row).c_str()]["link"]), "'" + sheet + "'!" + cell);
        EXPECT_EQ(TextOf(errors[("I" + row).c_str()]["value"]), Joined(error["lines"]));
        marked.insert(sheet + "!" + cell);
    }
    EXPECT_EQ(RedCells(annotation), marked);
    return places;
}

TEST(Annotate, KeepGoingMarksEveryErrorOnItsCell) {
    const pack::PlantFolder plant(pack::Changed(pack::ExampleSheets(), kFaults));
    EXPECT_EQ(AnnotatedPlaces(plant, {"-k"}), (std::vector<Place>{
                                                  {"Devices", 4, "protocol"},
                                                  {"Signals", 15, "log"},
                                                  {"Devices", 2, "ip"},
                                                  {"Devices", 8, "port"},
                                              }));
}

TEST(Annotate, WithoutKeepGoingMarksTheErrorThatEndedTheRunAndPrintsAsWithoutTheOption) {
    const pack::PlantFolder plant(pack::Changed(pack::ExampleSheets(), kFaults));
    const support::ProgramResult plain = plant.Convert();
    EXPECT_EQ(AnnotatedPlaces(plant, {}), (std::vector<Place>{{"Devices", 4, "protocol"}}));
    EXPECT_EQ(plant.Convert({"--annotate", "a.xlsx"}).out, plain.out);
}

TEST(Annotate, CleanPlantConvertsAsWithoutTheOptionAndCopiesEveryValue) {
    const pack::PlantFolder plain(pack::ExampleSheets());
    const pack::PlantFolder annotated(pack::ExampleSheets());
    const support::ProgramResult expected = plain.Convert();
    const support::ProgramResult run = annotated.Convert({"-k", "--annotate", "a.xlsx"});
    ASSERT_EQ(expected.status, 0) << expected.out;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(pack::FilesUnder(annotated.Path() + "/etc"), pack::FilesUnder(plain.Path() + "/etc"));

    const rapidjson::Document annotation = Annotation(annotated.Path() + "/a.xlsx");
    EXPECT_TRUE(RedCells(annotation).empty());
    EXPECT_EQ(annotation["Errors"]["cells"].MemberCount(), 9u);
    ExcelReader source;
    ExcelReader copy;
    source.OpenFile(annotated.Path() + "/plant.xlsx");
    copy.OpenFile(annotated.Path() + "/a.xlsx");
    for (const char* sheet : {"Devices", "Signals", "DataExport"}) {
        EXPECT_EQ(copy.SheetRead(sheet), source.SheetRead(sheet)) << sheet;
        EXPECT_EQ(TextOf(annotation[sheet]["frozen"]), "A2");
    }
}

TEST(Annotate, AnAnnotationThatCannotBeWrittenFailsTheRun) {
    const pack::PlantFolder plant(pack::ExampleSheets());
    const support::ProgramResult run = plant.Convert({"--annotate", "plant.xlsx"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(pack::Lines(run.out).back(),
              "Failed to write annotated workbook - plant.xlsx. It is the input workbook.");

    // A folder that cannot take the file is told on standard output only,
    // in the run's words, not by the workbook library on standard error.
    const support::ProgramResult missing = plant.Convert({"--annotate", "missing/a.xlsx"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(pack::Lines(missing.out).back(),
              "Failed to write annotated workbook - missing/a.xlsx. Failed to write file - missing/a.xlsx.");
    EXPECT_EQ(missing.err, "");
}

}  // namespace
