/*
 * Each test builds a Standard from a small schema written to a temp folder, fills it from flat
 * rows and checks the JSON document it holds. Most comparisons are on compact JSON text, so member
 * order counts as well as content. Devices go in first and signals are then attached through the
 * device alias, which is why the tests add rows in that order. The later tests move devices out
 * into groups and copy them into new documents, following what remains in the source. Failures are
 * checked by their exact error text.
 */
#include "protocol/Standard.h"

#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using protocol_test::Compact;
using protocol_test::Parse;

// Devices with an alias, a port, an address and a signals array; signals with an alias and an address.
std::string SchemaWith(const std::string& topMembers) {
    // The extra members are pasted directly before "properties", so topMembers must be empty or
    // end with a comma, as in "device_partition": ["port"], for example.
    return R"({)" + topMembers + R"("properties": {"devices": {"items": {"properties": {
        "device_alias": {"type": "string"},
        "device": {"type": "string"},
        "address": {"type": "integer"},
        "signals": {"type": "array", "items": {"properties": {
            "signal_alias": {"type": "string"},
            "ioa": {"type": "integer"}
        }}}
    }}}}})";
}

// GoogleTest makes a new fixture object for each test, so no schema folder is shared between
// tests.
class StandardTest : public ::testing::Test {
protected:
    // Each call writes the same schema.json in the folder, so after several calls the file holds
    // the schema of the last one.
    std::unique_ptr<Standard> Make(const std::string& topMembers = "") const {
        return folder_.MakeStandard(SchemaWith(topMembers));
    }
    static void AddDevice(Standard& standard, const std::string& alias, const std::string& device) {
        // The address is given as text, as in a table cell; the schema types it as integer, so it
        // shows up as the number 1 in the document.
        RowMap row = {{"device_alias", alias}, {"device", device}, {"address", "1"}};
        standard.DeviceAdd(row);
    }
    // The row's device_alias picks the device. It is not among the signal properties of the
    // schema, so it does not appear in the stored signal.
    static void AddSignal(Standard& standard, const std::string& deviceAlias, const std::string& signalAlias) {
        RowMap row = {{"device_alias", deviceAlias}, {"signal_alias", signalAlias}, {"ioa", "10"}};
        standard.SignalAdd(row);
    }
    /// "device_alias" of every device in the array, "-" for one without.
    static std::string Aliases(const rapidjson::Value& devices) {
        // The result has a space after each entry, the last one too: two devices give "d1 d2 ".
        // The object check comes before HasMember, which RapidJSON allows on objects only;
        // elements left behind by a move are therefore shown as "-".
        std::string aliases;
        for (const auto& device : devices.GetArray()) {
            aliases +=
                device.IsObject() && device.HasMember("device_alias") ? device["device_alias"].GetString() : "-";
            aliases += " ";
        }
        return aliases;
    }

    // The folder is destroyed with the fixture, after the test body has ended and its local
    // protocols are gone.
    protocol_test::SchemaFolder folder_;
};

// Passes when the action throws a std::runtime_error whose whole text equals the expected one. An
// exception of an unrelated type is not caught here and fails the test through GoogleTest.
void ExpectError(const std::function<void()>& action, const std::string& text) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), text);
    }
}

// Both paths are needed: the first schema lacks the device properties, while the second has them
// but gives "signals" no items, so the reported path is the longer one.
TEST_F(StandardTest, StartsWithAnEmptyDeviceListAndChecksItsPropertiesPaths) {
    const auto standard = Make();
    EXPECT_EQ(Compact(standard->DeviceReferenceGet()), R"({"devices":[]})");
    EXPECT_NO_THROW(standard->CheckMainPaths());

    const std::string devices = "/properties/devices/items/properties";
    const struct {
        const char* schema;
        std::string missing;
    } cases[] = {
        {R"({"properties": {"devices": {"items": {}}}})", devices},
        {R"({"properties": {"devices": {"items": {"properties": {"signals": {"type": "array"}}}}}})",
         devices + "/signals/items/properties"},
    };
    for (const auto& c : cases) {
        // The message names the schema file, whose temp path differs from run to run, so the
        // expected text is put together from SchemaPathGet.
        const auto broken = folder_.MakeStandard(c.schema);
        ExpectError([&] { broken->CheckMainPaths(); },
                    "In schema: " + broken->SchemaPathGet() + ". Schema path: " + c.missing + " not found.");
    }
}

// Signals are added out of device order on purpose: d2 gets s1 and s3 although s2 went to d1 in
// between, and each array keeps the order of its own additions.
TEST_F(StandardTest, SignalsLandUnderTheFirstDeviceWithTheirAlias) {
    const auto standard = Make();
    AddDevice(*standard, "d1", "/dev/ttyS1");
    AddDevice(*standard, "d2", "/dev/ttyS2");
    AddDevice(*standard, "d1", "/dev/ttyS3");  // a duplicate alias never receives signals
    AddSignal(*standard, "d2", "s1");
    AddSignal(*standard, "d1", "s2");
    AddSignal(*standard, "d2", "s3");
    EXPECT_EQ(Compact(standard->DeviceReferenceGet()),
              R"({"devices":[)"
              R"({"device_alias":"d1","device":"/dev/ttyS1","address":1,"signals":[{"signal_alias":"s2","ioa":10}]},)"
              R"({"device_alias":"d2","device":"/dev/ttyS2","address":1,"signals":[)"
              R"({"signal_alias":"s1","ioa":10},{"signal_alias":"s3","ioa":10}]},)"
              R"({"device_alias":"d1","device":"/dev/ttyS3","address":1,"signals":[]}]})");
    // The number is a zero-based position. The alias d1 stands at 0 and 2 and the first one is
    // reported; upper and lower case differ, so "D1" gives -1.
    EXPECT_EQ(standard->DeviceAliasNumberFind("d2"), 1);
    EXPECT_EQ(standard->DeviceAliasNumberFind("d1"), 0);
    EXPECT_EQ(standard->DeviceAliasNumberFind("D1"), -1);
    EXPECT_TRUE(standard->CheckContainsAlias("d2"));
    EXPECT_FALSE(standard->CheckContainsAlias("d3"));
}

// Three different causes must end in the same error. "7" is stored as a number because the alias
// is typed integer, so no device matches; "x" is no integer text, stays a string and is found, but
// its "signals" is a string; "unknown" belongs to no device.
TEST_F(StandardTest, SignalAddWithoutASignalsArrayIsAPathErrorAndChangesNothing) {
    const auto standard = folder_.MakeStandard(R"({"properties": {"devices": {"items": {"properties": {
        "device_alias": {"type": "integer"},
        "name": {"type": "string"},
        "signals": {"type": "string", "default": "not a list"}
    }}}}})");
    const std::vector<RowMap> devices = {
        {{"device_alias", "7"}},                 // an alias that is no string never matches
        {{"device_alias", "x"}, {"name", "n"}},  // "signals" holds a string
    };
    for (RowMap row : devices) {
        standard->DeviceAdd(row);
    }
    // The snapshot is taken after the devices are in, so a signal that was partly added before an
    // error would show up as a difference.
    const std::string before = Compact(standard->DeviceReferenceGet());
    for (const char* alias : {"7", "x", "unknown"}) {
        RowMap signal = {{"device_alias", alias}, {"signal_alias", "s"}};
        ExpectError([&] { standard->SignalAdd(signal); }, "Path error while trying to add signal");
    }
    EXPECT_EQ(Compact(standard->DeviceReferenceGet()), before);
    EXPECT_FALSE(standard->CheckContainsAlias("7"));
    EXPECT_TRUE(standard->CheckContainsAlias("x"));
}

TEST_F(StandardTest, DeviceCopyAppendsAnIndependentCopyThatCanReceiveSignals) {
    const auto target = Make();
    AddDevice(*target, "d1", "/dev/ttyS1");
    {
        rapidjson::Document source = Parse(R"({"device_alias": "d9", "signals": [], "meta": {"k": [1, "v"]}})");
        target->DeviceCopy(source);
        // Changes a nested string after the copy was made. If the copy shared storage with the
        // source, "changed" would appear in the target instead of "v".
        source["meta"]["k"][1].SetString("changed", source.GetAllocator());
    }  // the source document is gone now
    // Adding a signal makes the copied array grow after the source and its allocator are
    // destroyed, so the copy must not depend on either.
    AddSignal(*target, "d9", "s1");
    EXPECT_EQ(Compact(target->DeviceArrayGet()[1]),
              R"({"device_alias":"d9","signals":[{"signal_alias":"s1","ioa":10}],"meta":{"k":[1,"v"]}})");
    EXPECT_EQ(target->DeviceAliasNumberFind("d9"), 1);
    // Compares addresses, not contents: DeviceArrayGet must hand out the array inside the document
    // itself, so that changes through it reach the document.
    EXPECT_EQ(&target->DeviceArrayGet(), &target->DeviceReferenceGet()["devices"]);
}

TEST_F(StandardTest, DeviceArrayOperationsFailWithoutADevicesArray) {
    const auto standard = Make();
    // Parsing into the document replaces its whole content. First "devices" exists but is an
    // object, then it is absent altogether; both must count as having no array.
    standard->DeviceReferenceGet().Parse(R"({"devices": {}})");
    ExpectError([&] { standard->DeviceArrayGet(); }, "devices array does not exist.");
    standard->DeviceReferenceGet().Parse(R"({"other": []})");
    ExpectError([&] { standard->DeviceCopy(Parse("{}")); }, "Failed to move device.");
    ExpectError([&] { standard->DeviceArrayGet(); }, "devices array does not exist.");
}

// The schema has no "missing" member, so the key is made of the port alone. Devices d1 and d3
// share a port and fall into one group, while d5 has no port and gets the empty key.
TEST_F(StandardTest, SeparateDevicesGroupsByPartitionKeyInByteOrder) {
    const auto standard = Make(R"("device_partition": ["device", "missing"], "output_format": ["#device"],)");
    AddDevice(*standard, "d1", "/dev/ttyS1");
    AddDevice(*standard, "d2", "b");
    AddDevice(*standard, "d3", "/dev/ttyS1");
    AddDevice(*standard, "d4", "B");
    RowMap noPort = {{"device_alias", "d5"}};
    standard->DeviceAdd(noPort);

    const DeviceGroupMap groups = standard->SeparateDevices();
    std::vector<std::string> keys;
    std::vector<std::string> members;
    for (const auto& [key, devices] : groups) {
        keys.push_back(key);
        members.push_back(Aliases(*devices));
    }
    // Byte order puts the empty key first, then "/" (0x2F), "B" (0x42) and "b" (0x62).
    EXPECT_EQ(keys, (std::vector<std::string>{"", "/dev/ttyS1", "B", "b"}));
    EXPECT_EQ(members, (std::vector<std::string>{"d5 ", "d1 d3 ", "d4 ", "d2 "}));
    // The devices are moved, not copied: the source array still has five elements, but none of
    // them has an alias now, so lookups by alias fail too.
    EXPECT_EQ(Aliases(standard->DeviceArrayGet()), "- - - - - ");
    EXPECT_FALSE(standard->CheckContainsAlias("d1"));

    // As the hub does: one new document per group, then the old one goes.
    std::vector<std::unique_ptr<Standard>> documents;
    for (const auto& entry : groups) {
        documents.push_back(folder_.MakeStandard(SchemaWith(R"("output_format": ["#device"],)")));
        for (const auto& device : entry.second->GetArray()) {
            documents.back()->DeviceCopy(device);
        }
    }
    const std::string copied = Compact(documents[1]->DeviceReferenceGet());
    // The documents follow the order of the groups, so index 1 is the "/dev/ttyS1" group. Index 0
    // holds d5, whose port is absent, and its name comes from the protocol name "modbus tcp".
    EXPECT_EQ(documents[1]->FormOutputName(), "/ttyS1.json");
    EXPECT_EQ(documents[0]->FormOutputName(), "modbus-tcp.json");
    EXPECT_TRUE(documents[1]->CheckContainsAlias("d3"));
    EXPECT_EQ(copied, R"({"devices":[{"device_alias":"d1","device":"/dev/ttyS1","address":1,"signals":[]},)"
                      R"({"device_alias":"d3","device":"/dev/ttyS1","address":1,"signals":[]}]})");
}

TEST_F(StandardTest, SeparateDevicesWithoutMatchingMembersGivesOneGroup) {
    const auto standard = Make(R"("device_partition": ["port"],)");
    AddDevice(*standard, "d1", "/dev/ttyS1");
    AddDevice(*standard, "d2", "/dev/ttyS2");
    const DeviceGroupMap groups = standard->SeparateDevices();
    // An ASSERT is used because the next lines dereference begin(), which is not allowed on an
    // empty map.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->first, "");
    EXPECT_EQ(Aliases(*groups.begin()->second), "d1 d2 ");
}

// An explicit null counts as a wrong type, not as a missing partition. The alias is looked up
// again after each error to prove that the device is still in place.
TEST_F(StandardTest, SeparateDevicesRefusesAMissingOrMistypedPartitionBeforeMovingAnything) {
    const struct {
        const char* topMembers;
        const char* error;
    } cases[] = {
        {"", "Attempting to separate devices without separator"},
        {R"("device_partition": "device",)", "Provided device separator with incorrect type"},
        {R"("device_partition": null,)", "Provided device separator with incorrect type"},
    };
    for (const auto& c : cases) {
        const auto standard = Make(c.topMembers);
        AddDevice(*standard, "d1", "/dev/ttyS1");
        ExpectError([&] { standard->SeparateDevices(); }, c.error);
        EXPECT_EQ(Aliases(standard->DeviceArrayGet()), "d1 ") << c.topMembers;
        EXPECT_TRUE(standard->CheckContainsAlias("d1")) << c.topMembers;
    }
}

}  // namespace
