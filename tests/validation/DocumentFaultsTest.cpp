// Validating a document whole: every error it holds is told once, pass by
// pass (the first error of every item in document order, then the next ones),
// each with its place (row, column, value, device, check); errors that only
// follow from a value left out are not told.

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "SchemaFixture.h"
#include "ValidatorCapture.h"
#include "validation/DocumentFaults.h"

namespace {

using Place =
    std::tuple<int, std::string, std::string, std::string, std::string>;  // row, column, value, device, check

// One document and the errors expected from it, in the order the validator tells them. The test
// takes both the expected verdict and the expected number of message lines from places, so an
// empty list stands for a valid document and a new case needs no separate flag.
struct WholeCase {
    const char* title;
    std::string schema;
    std::string document;
    std::vector<Place> places;
};

// GoogleTest finds this overload through the argument's type and shows the title for a failing
// case instead of the bytes of the struct.
void PrintTo(const WholeCase& c, std::ostream* os) {
    *os << c.title;
}

class ValidateWhole : public testing::TestWithParam<WholeCase> {};

// Compares three results of one run: the verdict, the places given to the callback and the printed
// lines. The printed text is attached to the failures so that a wrong place can be read next to
// its message.
TEST_P(ValidateWhole, TellsEveryErrorOnceWithItsPlace) {
    const WholeCase& c = GetParam();
    const rapidjson::Document schema = SchemaJson(c.schema);
    const rapidjson::Document document = SchemaJson(c.document);
    std::vector<Place> places;
    bool valid = false;
    // The verdict and the places are filled from inside the captured call, so they may only be
    // compared after PrintedBy has returned.
    const std::string printed = PrintedBy([&] {
        valid = DocumentFaults::ValidateWhole(document, schema, nullptr, [&](ErrorRecord place) {
            places.emplace_back(place.row, place.column, place.value, place.device, place.check);
        });
    });
    EXPECT_EQ(valid, c.places.empty());
    EXPECT_EQ(places, c.places) << printed;
    // One message line per error told.
    EXPECT_EQ(static_cast<std::size_t>(std::count(printed.begin(), printed.end(), '\n')), c.places.size()) << printed;
}

// Port is both required and limited, and devices needs at least one entry, so leaving out a bad
// port could cause two further errors. The member serial carries the alias "device", which is the
// column its errors are told under.
const std::string kDevices = R"({
    "type": "object",
    "properties": {
        "devices": {
            "type": "array",
            "minItems": 1,
            "items": {
                "type": "object",
                "required": ["device_alias", "port"],
                "properties": {
                    "device_alias": {"type": "string"},
                    "row": {"type": "integer"},
                    "port": {"type": "integer", "maximum": 65535},
                    "mode": {"enum": ["tcp", "udp"]},
                    "serial": {"type": "string", "alias": "device", "pattern": "^/dev/"},
                    "signals": {
                        "type": "array",
                        "items": {
                            "type": "object",
                            "required": ["signal_alias", "ioa"],
                            "properties": {"signal_alias": {"type": "string"}, "ioa": {"type": "integer", "minimum": 1}}
                        }
                    }
                }
            }
        }
    }
})";

// A link has no device_alias of its own, only the devices nested in it do. An error on the link
// itself therefore has to borrow a name from below.
const std::string kLinks = R"({
    "type": "object",
    "properties": {
        "links": {
            "type": "array",
            "items": {
                "type": "object",
                "properties": {
                    "ip": {"type": "string", "pattern": "^[0-9.]+$"},
                    "devices": {"type": "array", "items": {"type": "object", "required": ["slave_address"]}}
                }
            }
        }
    }
})";

// In EveryValueOfEveryDevice, device a has a wrong port and a wrong mode, device b only a wrong
// mode. The first pass tells port 70000 of a and mode y of b, the second tells mode x of a, hence
// rows 2, 3, 2. The row comes from the device's own "row" member and is 0 where there is none. A
// missing member has an empty value, and an error inside a signal still names the device around
// it.
INSTANTIATE_TEST_SUITE_P(
    Documents, ValidateWhole,
    testing::Values(
        WholeCase{"ValidDocumentTellsNothing",
                  kDevices,
                  R"({"devices": [{"device_alias": "a", "port": 1, "signals": [{"signal_alias": "s", "ioa": 1}]}]})",
                  {}},
        WholeCase{
            "EveryValueOfEveryDevice",
            kDevices,
            R"({"devices": [{"device_alias": "a", "row": 2, "port": 70000, "mode": "x"},
                              {"device_alias": "b", "row": 3, "port": 1, "mode": "y"}]})",
            {{2, "port", "70000", "a", "maximum"}, {3, "mode", "y", "b", "enum"}, {2, "mode", "x", "a", "enum"}}},
        WholeCase{"MissingMembersOfSignalsAndAWrongValue",
                  kDevices,
                  R"({"devices": [{"device_alias": "a", "port": 1, "signals": [
                     {"signal_alias": "s1"}, {"signal_alias": "s2", "ioa": 0}, {"signal_alias": "s3", "ioa": 3}]}]})",
                  {{0, "ioa", "", "a", "required"}, {0, "ioa", "0", "a", "minimum"}}},
        WholeCase{"WhatFollowsFromALeftOutValueIsNotTold",
                  kDevices,
                  // The port left out is then missing, and the device left out for
                  // that leaves too few devices: neither is told.
                  R"({"devices": [{"device_alias": "a", "port": 70000}]})",
                  {{0, "port", "70000", "a", "maximum"}}},
        WholeCase{"TheColumnOfAMemberWithAnAlias",
                  kDevices,
                  R"({"devices": [{"device_alias": "a", "port": 1, "serial": "COM1"}]})",
                  {{0, "device", "COM1", "a", "pattern"}}},
        WholeCase{
            "ADocumentLevelErrorEndsTheCheck", kDevices, R"({"devices": []})", {{0, "devices", "", "", "minItems"}}},
        WholeCase{
            "ALinkNamesItsFirstDevice",
            kLinks,
            R"({"links": [{"ip": "x.1", "devices": [{"device_alias": "d1", "slave_address": 1}, {"device_alias": "d2"}]}]})",
            {{0, "ip", "x.1", "d1", "pattern"}, {0, "slave_address", "", "d2", "required"}}}));

}  // namespace
