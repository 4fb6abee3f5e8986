// The error list (--errors) and going on after errors (-k) on the example
// plant: a plant with independent faults of every kind gives each of them
// once, with its sheet, row, column and check; a clean plant converts exactly
// as without the options.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "PackFixture.h"
#include "validation/SchemaValidator.h"

namespace {

using Place =
    std::tuple<std::string, int, std::string, std::string, std::string>;  // sheet, row, column, value, check

rapidjson::Document JsonParse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

std::string TextOf(const rapidjson::Value& value) {
    return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string("null");
}

/// The error list read back, after checking it against its published schema.
rapidjson::Document ErrorList(const std::string& path) {
    rapidjson::Document list = JsonParse(support::ReadFile(path));
    const rapidjson::Document schema = JsonParse(support::ReadFile(pack::SourcePath("docs/error-list.schema.json")));
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled);
    EXPECT_TRUE(validator.Validate(list)) << support::ReadFile(path);
    return list;
}

std::vector<Place> Places(const rapidjson::Value& list) {
    std::vector<Place> places;
    for (const rapidjson::Value& error : list.GetArray()) {
        places.emplace_back(TextOf(error["sheet"]), error["row"].IsInt() ? error["row"].GetInt() : 0,
                            TextOf(error["column"]), TextOf(error["value"]), TextOf(error["check"]));
    }
    return places;
}

// One fault per kind: a device refused by the device schema (its signals, the
// signals that copy them and the formulas that read them go with it
// unreported), schema errors of links of complex documents (the framing of a
// serial line set alike on both its devices), of devices and signals of standard documents, a
// modular value, a repeated device and signal, an events log outside the
// pack and a repeated address of a station (a plant check).
const std::vector<pack::CellChange> kTenFaults = {
    {"Devices", "+plc_1", "name", "A copy"},
    {"Devices", "meter_2", "protocol", "Modbus TPC master"},
    {"Devices", "plc_1", "ip", "192.168.10.256"},
    {"Devices", "vfd_1", "data_bits", "7"},
    {"Devices", "vfd_2", "data_bits", "7"},
    {"Devices", "dcc_dnp3", "port", "70000"},
    {"Devices", "historian", "export_period_s", "7"},
    {"Signals", "+plc_1/lt_101", "signal_name", "A copy"},
    {"Signals", "dcc_dnp3/meter_1_u_l1", "dnp3_variation", "7"},
    {"Signals", "plc_1/filter_1_fault", "log", "5"},
    {"Signals", "scada_104/lt_102", "ioa", "101"},
};

TEST(ErrorList, KeepGoingTellsEveryFaultOnceWithItsCell) {
    const pack::PlantFolder plant(pack::Changed(pack::ExampleSheets(), kTenFaults));
    const support::ProgramResult run = plant.Convert({"-k", "--errors", "e.json"});
    ASSERT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(pack::FilesUnder(plant.Path() + "/etc").empty());
    const std::vector<std::string> lines = pack::MessageLines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Found 10 errors.");

    // In the order found: devices, signals, then the documents in the order they were created.
    const rapidjson::Document list = ErrorList(plant.Path() + "/e.json");
    EXPECT_EQ(Places(list), (std::vector<Place>{
                                {"Devices", 4, "protocol", "Modbus TPC master", "enum"},
                                {"Devices", 15, "device_alias", "plc_1", "unique_device"},
                                {"Signals", 291, "signal_alias", "lt_101", "unique_signal"},
                                {"Signals", 15, "log", "5", "events_log"},
                                {"Devices", 2, "ip", "192.168.10.256", "pattern"},
                                {"Devices", 5, "data_bits", "7", "enum"},
                                {"Signals", 194, "ioa", "101", "unique_members"},
                                {"Devices", 8, "port", "70000", "maximum"},
                                {"Signals", 254, "dnp3_variation", "7", "enum"},
                                {"Devices", 13, "export_period_s", "7", "modular"},
                            }))
        << run.out;
    // Each error carries the lines printed for it, its own message last.
    for (const rapidjson::Value& error : list.GetArray()) {
        ASSERT_GT(error["lines"].Size(), 0u);
        for (const rapidjson::Value& line : error["lines"].GetArray()) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), TextOf(line)), lines.end()) << TextOf(line);
        }
    }
    EXPECT_EQ(TextOf(list[0]["protocol"]), "modbus tpc master");
    EXPECT_EQ(TextOf(list[0]["device"]), "meter_2");
    EXPECT_EQ(TextOf(list[1]["lines"][0]), "Found duplicate device_alias - plc_1 . In row - 15 .");
    EXPECT_EQ(TextOf(list[8]["protocol"]), "dnp3 slave");
    EXPECT_EQ(TextOf(list[8]["device"]), "dcc_dnp3");
}

TEST(ErrorList, WithoutKeepGoingHoldsTheErrorThatEndedTheRun) {
    const pack::PlantFolder plant(pack::Changed(pack::ExampleSheets(), kTenFaults));
    const support::ProgramResult plain = plant.Convert();
    const support::ProgramResult run = plant.Convert({"--errors", "e.json"});
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(pack::FilesUnder(plant.Path() + "/etc").empty());

    const rapidjson::Document list = ErrorList(plant.Path() + "/e.json");
    EXPECT_EQ(Places(list), (std::vector<Place>{{"Devices", 4, "protocol", "Modbus TPC master", "enum"}}));
    const std::vector<std::string> lines = pack::MessageLines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    ASSERT_EQ(list[0]["lines"].Size(), 2u);
    EXPECT_EQ(TextOf(list[0]["lines"][0]), lines[0]);
    EXPECT_EQ(lines[1], "Error in file - plant.xlsx.");
    EXPECT_EQ(TextOf(list[0]["lines"][1]), lines[2]);
}

TEST(ErrorList, CleanPlantConvertsAsWithoutTheOptionsAndListsNothing) {
    const pack::PlantFolder plain(pack::ExampleSheets());
    const pack::PlantFolder checked(pack::ExampleSheets());
    const support::ProgramResult expected = plain.Convert();
    const support::ProgramResult run = checked.Convert({"-k", "--errors", "e.json"});
    ASSERT_EQ(expected.status, 0) << expected.out;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected.out);
    const std::vector<std::string> files = pack::FilesUnder(plain.Path() + "/etc");
    ASSERT_EQ(pack::FilesUnder(checked.Path() + "/etc"), files);
    for (const std::string& file : files) {
        if (file.find(".xlsx") == std::string::npos) {
            EXPECT_EQ(support::ReadFile(checked.Path() + "/etc/" + file),
                      support::ReadFile(plain.Path() + "/etc/" + file))
                << file;
        }
    }
    EXPECT_EQ(support::ReadFile(checked.Path() + "/e.json"), "[]\n");
    ErrorList(checked.Path() + "/e.json");
}

TEST(ErrorList, AListThatCannotBeWrittenFailsTheRun) {
    const pack::PlantFolder plant(pack::ExampleSheets());
    for (const bool keepGoing : {false, true}) {
        std::vector<std::string> options = {"--errors", "missing/e.json"};
        if (keepGoing) {
            options.push_back("-k");
        }
        const support::ProgramResult run = plant.Convert(options);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(pack::Lines(run.out).back(), "Failed to write file - missing/e.json.");
    }
}

TEST(ErrorList, AFailureOfTheRunItselfIsListedWithoutAPlace) {
    const pack::PlantFolder plant(pack::ExampleSheets());
    const support::ProgramResult run = plant.Convert({"-k", "--errors", "e.json", "-s", "missing"});
    EXPECT_EQ(run.status, 1);
    const rapidjson::Document list = ErrorList(plant.Path() + "/e.json");
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_TRUE(list[0]["sheet"].IsNull());
    EXPECT_TRUE(list[0]["check"].IsNull());
    EXPECT_EQ(TextOf(list[0]["lines"][list[0]["lines"].Size() - 1]), pack::Lines(run.out).back());
}

}  // namespace
