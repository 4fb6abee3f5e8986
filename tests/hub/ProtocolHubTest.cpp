/*
 * Checks two parts of the hub: the small JSON document it forms from a workbook row, and its
 * lookup of a protocol's kind and path in the registry of the device schema. The registry is
 * loaded only as a side effect of AssignDevices, so the fixture writes a schema and a workbook to
 * a temporary folder and lets that step run until it fails on an unknown protocol. Lookups
 * afterwards use what was loaded before the failure.
 */
#include "hub/ProtocolHub.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <stdexcept>
#include <string>

#include "support/RunProgram.h"
#include "support/WorkbookBuilder.h"

namespace {

std::string JsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

TEST(FormBaseDocumentTest, HoldsLowerCaseProtocolAliasAndRowWhenPresent) {
    // Row number 0 leaves the "row" member out, while -3 is kept. Only ASCII letters are lowered:
    // the two bytes C3 84 stay as they are and BC becomes bc. The literal is split after \x84
    // because B and C would otherwise be read as further hexadecimal digits.
    const struct {
        RowMap row;
        int rowNumber;
        std::string expected;
    } cases[] = {
        {{{"protocol", "Modbus TCP"}, {"device_alias", "PLC 1"}, {"name", "x"}},
         5,
         R"({"protocol":"modbus tcp","device_alias":"PLC 1","row":5})"},
        {{{"device_alias", "a"}}, 0, R"({"device_alias":"a"})"},
        {{{"protocol",
           "\xC3\x84"
           "BC-1"}},
         -3,
         "{\"protocol\":\"\xC3\x84"
         "bc-1\",\"row\":-3}"},
        {{}, 0, "{}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonText(ProtocolHub::FormBaseDocument(c.row, c.rowNumber)), c.expected);
    }
}

/// Loads a device schema with the registry below through AssignDevices, whose
/// only device names a protocol the registry lacks (so the step stops right
/// after loading it).
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::WriteTextFile(folder_.Path() + "/schemas/Device_schema.json", R"({"properties": {"paths": {
            "iec104": {"type": 0, "path": "iec104.json"},
            "complex": {"type": 1, "path": "sub/complex.json"},
            "text kind": {"type": "1", "path": "t.json"},
            "float kind": {"type": 1.0, "path": "f.json"},
            "wide kind": {"type": 4294967296, "path": "w.json"},
            "no path": {"type": 2},
            "number path": {"type": 2, "path": 5},
            "not an object": "x.json",
            "a/b": {"type": 0, "path": "slash.json"},
            "t~x": {"type": 0, "path": "tilde.json"},
            "nest": {"inner": {"type": 2, "path": "inner.json"}}
        }}})");
        support::WriteWorkbook(folder_.Path() + "/book.xlsx",
                               {{"Devices", {{"device_alias", "protocol"}, {"d1", "unregistered"}}}});
        hub_.OpenWorkingFile(folder_.Path() + "/book.xlsx");
        ::testing::internal::CaptureStdout();
        try {
            hub_.AssignDevices();
            // ADD_FAILURE lets SetUp continue, whereas FAIL would return at once and leave the
            // output capture below unfinished.
            ADD_FAILURE() << "the unregistered protocol was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Protocol - unregistered was not found.");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Found 1 devices.\nDevice: d1 found.\n");
    }

    // Must stay declared before hub_, whose initializer uses the folder's path; it is also
    // destroyed after the hub.
    support::TempFolder folder_;
    ProtocolHub hub_{folder_.Path() + "/schemas/", folder_.Path() + "/out/"};
};

// A name is split at "/" before "~1" is turned back into a slash. So "a~1b" finds the member
// "a/b", while "a/b" looks for a member "b" inside "a" and finds none.
TEST_F(RegistryTest, LooksUpKindAndPathByPointerTokens) {
    const struct {
        std::string name;
        int kind;
        std::string path;
    } cases[] = {
        {"iec104", 0, "iec104.json"},
        {"complex", 1, "sub/complex.json"},
        {"text kind", -1, "t.json"},  // kinds are integers only
        {"float kind", -1, "f.json"},
        {"wide kind", -1, "w.json"},  // beyond 32 bits
        {"no path", 2, ""},
        {"number path", 2, ""},
        {"not an object", -1, ""},
        {"unknown", -1, ""},
        {"IEC104", -1, ""},               // names are matched exactly
        {"", -1, ""},                     // one empty token, no such member
        {"a~1b", 0, "slash.json"},        // "~1" stands for "/"
        {"t~0x", 0, "tilde.json"},        // "~0" stands for "~"
        {"nest/inner", 2, "inner.json"},  // "/" starts a further token
        {"a/b", -1, ""},
        {"t~x", -1, ""},  // no valid pointer: treated as missing
        {"bad~", -1, ""},
    };
    for (const auto& c : cases) {
        // Kind and path are looked up independently: an entry may have a kind but no usable path,
        // or the reverse. A missing kind gives -1 and a missing path an empty string.
        EXPECT_EQ(hub_.GetProtocolType(c.name), c.kind) << c.name;
        EXPECT_EQ(hub_.GetProtocolPath(c.name), c.path) << c.name;
    }
}

TEST(ProtocolHubTest, RegistryIsEmptyBeforeDevicesAreAssigned) {
    ProtocolHub hub("schemas/", "out/");
    EXPECT_EQ(hub.GetProtocolType("iec104"), -1);
    EXPECT_EQ(hub.GetProtocolPath("iec104"), "");
}

}  // namespace
