// A file named after a member of its devices (the DNP3 outstation address,
// the serial port of IEC 60870-5-101 stations) must hold only devices with
// that member's value: the schema splits its devices by exactly the members
// its file name is made of.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "PackFixture.h"
#include "protocol/Protocol.h"

namespace {

// Walks the registry in Device_schema.json, opens the schema each entry names and builds two lists
// from it: the members found in its file name parts and the members in device_partition. A schema
// that has neither key yields two empty lists and passes.
TEST(PackOutputNames, FilesNamedAfterDeviceMembersAreSplitByThoseMembers) {
    const rapidjson::Document device = Protocol::JSONRead(pack::SourcePath("schemas/Device_schema.json"));
    std::size_t named = 0;
    for (const auto& entry : device["properties"]["paths"].GetObject()) {
        const std::string path = entry.value["path"].GetString();
        SCOPED_TRACE(path);
        const rapidjson::Document schema = Protocol::JSONRead(pack::SourcePath("schemas/" + path));
        std::vector<std::string> members;
        if (schema.HasMember("output_format")) {
            for (const rapidjson::Value& part : schema["output_format"].GetArray()) {
                // A part starting with "#" stands for a device member, so "#abc" adds "abc"; other
                // parts are literal text. An empty part is skipped too, since its first character
                // is the terminating zero.
                if (part.GetString()[0] == '#') {
                    members.push_back(part.GetString() + 1);
                }
            }
        }
        std::vector<std::string> partition;
        if (schema.HasMember("device_partition")) {
            for (const rapidjson::Value& member : schema["device_partition"].GetArray()) {
                partition.push_back(member.GetString());
            }
        }
        // Vector equality also compares order and repeats, so device_partition must list the
        // members in the order the file name uses them.
        EXPECT_EQ(partition, members);
        named += members.empty() ? 0 : 1;
    }
    // Without this bound the test would also pass if no schema used a device member, as it would
    // then compare only empty lists.
    EXPECT_GE(named, 2u);
}

// The devices' aliases in the written document at `path`.
std::vector<std::string> DeviceAliases(const std::string& path) {
    const rapidjson::Document document = Protocol::JSONRead(path);
    std::vector<std::string> aliases;
    for (const rapidjson::Value& device : document["devices"].GetArray()) {
        aliases.push_back(device["device_alias"].GetString());
    }
    return aliases;
}

TEST(PackOutputNames, EveryOutstationAddressGetsAFileOfItsOwn) {
    std::vector<SheetSource> sheets = pack::ExampleSheets();
    // The indexes rely on the order of ExampleSheets: Devices first, then Signals.
    SheetSource& devices = sheets[0];
    SheetSource& signals = sheets[1];
    const auto outstation = std::find_if(devices.rows.begin(), devices.rows.end(), [&](const auto& row) {
        return row.at(devices.ColumnGet("device_alias")) == "dcc_dnp3";
    });
    ASSERT_NE(outstation, devices.rows.end());
    // The row is copied by value before the push_back below, which may move the rows and leave the
    // iterator dangling.
    std::vector<std::string> second = *outstation;
    second.at(devices.ColumnGet("device_alias")) = "dcc_dnp3_b";
    second.at(devices.ColumnGet("port")) = "20001";
    second.at(devices.ColumnGet("outstation_address")) = "11";
    devices.rows.push_back(second);
    const auto point = std::find_if(signals.rows.begin(), signals.rows.end(), [&](const auto& row) {
        return row.at(signals.ColumnGet("device_alias")) == "dcc_dnp3";
    });
    ASSERT_NE(point, signals.rows.end());
    std::vector<std::string> secondPoint = *point;
    secondPoint.at(signals.ColumnGet("device_alias")) = "dcc_dnp3_b";
    signals.rows.push_back(secondPoint);

    const pack::PlantFolder plant(sheets);
    const support::ProgramResult run = plant.Convert();
    // Stops here on failure, because the files read below exist only after a successful run.
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Generated outstation-10.json file.\nGenerated outstation-11.json file.\n"),
              std::string::npos)
        << run.out;
    // Comparing whole lists also catches a device in the wrong file: both aliases in
    // outstation-10.json would fail.
    EXPECT_EQ(DeviceAliases(plant.Path() + "/etc/dnp3/outstation-10.json"), std::vector<std::string>{"dcc_dnp3"});
    EXPECT_EQ(DeviceAliases(plant.Path() + "/etc/dnp3/outstation-11.json"), std::vector<std::string>{"dcc_dnp3_b"});
}

}  // namespace
