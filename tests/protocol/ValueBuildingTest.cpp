/*
 * These tests pin down how one flat row of text cells becomes a JSON object under the control of a
 * device schema. The fixture wraps a properties object in a full schema, builds the object with
 * CreateObject and captures what is printed on the way, since warnings go to standard output and
 * are part of the expected result. A large table covers the annotations one by one and in
 * combination. Smaller tests cover errors, repeated use of one protocol, existing target objects
 * and the final conversion from text to a JSON value.
 */
#include "protocol/Protocol.h"

#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using protocol_test::Compact;
using protocol_test::Parse;

// Schema path of the device properties. It is passed to CreateObject and also starts the paths in
// the expected messages.
const std::string kPath = "/properties/devices/items/properties";
// Built from kPath during static initialization, which runs in order of definition within a file,
// so kPath has to stay above it.
const std::string kRulesWarning = "Unrecognized rule type, skipping... Path: " + kPath + "/id/rules\n";
const std::string kOverflowWarning = "Found integer value that overflows. Saving as string.\n";

class ValueBuildingTest : public ::testing::Test {
protected:
    /// A protocol whose device properties object is `properties`.
    std::unique_ptr<Standard> Make(const std::string& properties) const {
        // The properties text is inserted as it is and must be a complete JSON value. The four
        // closing braces end "items", "devices", the outer "properties" and the schema itself.
        return folder_.MakeStandard(R"({"properties": {"devices": {"items": {"properties": )" + properties + "}}}}");
    }
    /// Builds the object of `row` and returns it as compact JSON, with what was printed meanwhile.
    static std::string Build(Standard& standard, const RowMap& row, std::string& printed) {
        // The object takes its memory from the protocol's document, so it is turned into text
        // here, while that protocol is still alive.
        rapidjson::Value object;
        testing::internal::CaptureStdout();
        try {
            // The call must return true even when nothing was found and the object stays empty.
            EXPECT_TRUE(standard.CreateObject(object, standard.DeviceReferenceGet().GetAllocator(), kPath, row));
        } catch (...) {
            // GoogleTest allows one stdout capture at a time, so the capture must be ended before
            // the exception goes on; otherwise the next Build would abort the test program. In
            // this case `printed` keeps its old value.
            testing::internal::GetCapturedStdout();
            throw;
        }
        printed = testing::internal::GetCapturedStdout();
        return Compact(object);
    }

    // Each Make call writes its schema to the same file name in this folder.
    protocol_test::SchemaFolder folder_;
};

// For a plain value the order of sources is: rules if present, then the cell of that name, then
// the alias column, then the default. With rules ["lit"], a cell "cell" and default "d" the result
// is "lit"; a cell "a" wins over an alias column holding "b". An array default is composed like
// rules: ["dev_", "#address"] with address 5 gives "dev_5".
TEST_F(ValueBuildingTest, CreateObjectFollowsEveryAnnotation) {
    const struct {
        const char* what;
        // Members of the result follow the order of the schema, not that of the row: properties b,
        // a with cells a=1, b=2 give b first.
        const char* properties;
        // An empty cell counts as no cell, so {"name", ""} leaves the member out, while a cell of
        // two blanks is a value and is kept.
        RowMap row;
        // Integer members become numbers if the text is a plain decimal in the 32-bit range: "007"
        // gives 7, but "+5", "5.0" and " 5" stay strings without a warning. An array cell is cut
        // at blanks, commas, semicolons and line breaks, and empty pieces are dropped: "a; b,,c"
        // gives three items. The text "null" becomes JSON null.
        const char* object;
        // The complete output, so an empty string demands that nothing is printed. Unsupported
        // rule items are skipped with one warning each: six of them between "a" and "b" still give
        // "ab". Composition stops at the first empty reference, so [1.5, "#address", true] without
        // an address warns once, for 1.5, and produces no member.
        std::string printed;
    } cases[] = {
        // cell, alias column, default
        {"cell", R"({"name": {"type": "string"}})", {{"name", "x"}}, R"({"name":"x"})", ""},
        {"nothing found", R"({"name": {"type": "string"}})", {{"other", "x"}, {"name", ""}}, "{}", ""},
        {"blanks are a value", R"({"name": {}})", {{"name", "  "}}, R"({"name":"  "})", ""},
        {"alias column", R"({"name": {"alias": "nm"}})", {{"name", ""}, {"nm", "y"}}, R"({"name":"y"})", ""},
        {"own cell wins", R"({"name": {"alias": "nm"}})", {{"name", "a"}, {"nm", "b"}}, R"({"name":"a"})", ""},
        {"alias not a string", R"({"name": {"alias": 5}})", {{"5", "b"}}, "{}", ""},
        {"schema order", R"({"b": {}, "a": {}})", {{"a", "1"}, {"b", "2"}}, R"({"b":"2","a":"1"})", ""},
        {"string default", R"({"name": {"default": "d"}})", {}, R"({"name":"d"})", ""},
        {"cell beats default", R"({"name": {"default": "d"}})", {{"name", "c"}}, R"({"name":"c"})", ""},
        {"default 0 integer", R"({"n": {"type": "integer", "default": 0}})", {}, R"({"n":0})", ""},
        {"default 0 string", R"({"n": {"type": "string", "default": 0}})", {}, R"({"n":"0"})", ""},
        {"default true", R"({"n": {"default": true}})", {}, "{}", ""},
        {"default false", R"({"n": {"default": false}})", {}, "{}", ""},
        {"default object", R"({"n": {"default": {"a": 1}}})", {}, "{}", ""},
        {"default null", R"({"n": {"default": null}})", {}, R"({"n":null})", ""},
        {"default 1e2", R"({"n": {"type": "integer", "default": 1e2}})", {}, R"({"n":"100.000000"})", ""},
        {"default 64-bit",
         R"({"n": {"type": "integer", "default": -9000000000}})",
         {},
         R"({"n":"-9000000000"})",
         kOverflowWarning},
        {"default empty string", R"({"n": {"default": ""}})", {}, "{}", ""},
        {"array default composed",
         R"({"id": {"default": ["dev_", "#address"]}})",
         {{"address", "5"}},
         R"({"id":"dev_5"})",
         ""},
        // an array default's references resolve under the default itself, not beside it
        {"array default reference",
         R"({"address": {"default": "9"}, "id": {"default": ["x", 1.5, "#address", 2.5]}})",
         {},
         R"({"address":"9"})",
         "Unrecognized rule type, skipping... Path: " + kPath + "/id/default\n"},
        // rules
        {"rules",
         R"({"id": {"rules": ["ied_", "#address", "-", 7]}})",
         {{"address", "12"}},
         R"({"id":"ied_12-7"})",
         ""},
        {"rules with empty reference", R"({"id": {"rules": ["ied_", "#address", "-", 7]}})", {}, "{}", ""},
        {"warnings stop at an empty reference",
         R"({"id": {"rules": [1.5, "#address", true]}})",
         {},
         "{}",
         kRulesWarning},
        {"rules replace the cell",
         R"({"id": {"rules": ["lit"], "default": "d"}})",
         {{"id", "cell"}},
         R"({"id":"lit"})",
         ""},
        {"reference default and alias",
         R"({"address": {"default": "3"}, "port": {"alias": "p"},
            "id": {"rules": ["#address", ":", "#port"]}})",
         {{"p", "80"}},
         R"({"address":"3","port":"80","id":"3:80"})",
         ""},
        {"reference ignores its own rules and toupper",
         R"({"a": {"toupper": true}, "b": {"rules": ["zz"]}, "id": {"rules": ["#a", "#b"]}})",
         {{"a", "x"}, {"b", "y"}},
         R"({"a":"X","b":"zz","id":"xy"})",
         ""},
        {"unsupported items",
         R"({"id": {"rules": ["a", 1.5, true, null, {}, [], 3000000000, "b"]}})",
         {},
         R"({"id":"ab"})",
         kRulesWarning + kRulesWarning + kRulesWarning + kRulesWarning + kRulesWarning + kRulesWarning},
        {"empty literal", R"({"id": {"rules": [""]}})", {}, "{}", ""},
        // toupper
        {"toupper on rules",
         R"({"id": {"rules": ["ied_", "#a"], "toupper": true}})",
         {{"a", "b\xc3\xbc"}},
         R"({"id":"IED_B)"
         "\xc3\xbc"
         R"("})",
         ""},
        {"toupper false", R"({"n": {"toupper": false}})", {{"n", "ab"}}, R"({"n":"ab"})", ""},
        {"toupper not boolean", R"({"n": {"toupper": "yes"}})", {{"n", "ab"}}, R"({"n":"ab"})", ""},
        // integers
        {"integers",
         R"({"a": {"type": "integer"}, "b": {"type": "integer"}, "c": {"type": "integer"}})",
         {{"a", "-7"}, {"b", "007"}, {"c", "-2147483648"}},
         R"({"a":-7,"b":7,"c":-2147483648})",
         ""},
        {"no integer texts",
         R"({"a": {"type": "integer"}, "b": {"type": "integer"}, "c": {"type": "integer"}, "d": {"type": "integer"},
            "e": {"type": "integer"}})",
         {{"a", "+5"}, {"b", "5.0"}, {"c", "0x10"}, {"d", " 5"}, {"e", "true"}},
         R"({"a":"+5","b":"5.0","c":"0x10","d":" 5","e":"true"})",
         ""},
        {"overflow",
         R"({"n": {"type": "integer"}})",
         {{"n", "2147483648"}},
         R"({"n":"2147483648"})",
         kOverflowWarning},
        {"string type keeps digits", R"({"n": {"type": "string"}})", {{"n", "12"}}, R"({"n":"12"})", ""},
        {"null text",
         R"({"a": {"type": "integer"}, "b": {}})",
         {{"a", "null"}, {"b", "null"}},
         R"({"a":null,"b":null})",
         ""},
        {"type list with integer", R"({"n": {"type": ["null", "integer"]}})", {{"n", "12"}}, R"({"n":12})", ""},
        {"type list with array", R"({"n": {"type": ["array", "string"]}})", {{"n", "a b"}}, R"({"n":"a b"})", ""},
        // arrays
        {"array split",
         R"({"tags": {"type": "array"}})",
         {{"tags", "a; b,,c\n\td"}},
         R"({"tags":["a","b","c","d"]})",
         ""},
        {"array empty", R"({"tags": {"type": "array"}})", {}, R"({"tags":[]})", ""},
        {"array items stay strings",
         R"({"tags": {"type": "array", "items": {"type": "integer"}}})",
         {{"tags", "12 null"}},
         R"({"tags":["12",null]})",
         ""},
        {"array alias and default",
         R"({"t": {"type": "array", "alias": "x"}, "u": {"type": "array", "default": "p q"}})",
         {{"x", "1,2"}},
         R"({"t":["1","2"],"u":["p","q"]})",
         ""},
        {"array ignores rules and toupper",
         R"({"t": {"type": "array", "rules": ["q"], "toupper": true}})",
         {{"t", "a"}},
         R"({"t":["a"]})",
         ""},
        // names that hold pointer characters address their own schema
        {"escaped names",
         R"({"a": {"b": {"default": "wrong"}}, "a/b": {"default": "right"}, "c~1": {"default": "t"}})",
         {},
         R"({"a/b":"right","c~1":"t"})",
         ""},
        {"escaped reference",
         R"({"x/y": {"default": "v"}, "id": {"rules": ["#x/y"]}})",
         {},
         R"({"x/y":"v","id":"v"})",
         ""},
    };
    // A new protocol for each case keeps the cases independent of each other.
    for (const auto& c : cases) {
        const auto standard = Make(c.properties);
        std::string printed;
        // Build fills `printed`, so this check has to come before the comparison of the output.
        EXPECT_EQ(Build(*standard, c.row, printed), c.object) << c.what;
        EXPECT_EQ(printed, c.printed) << c.what;
    }
}

// The first two cases fail on the path itself: one leads nowhere, the other leads to the number 5
// instead of an object. The other two fail on an annotation, namely rules that are no array and a
// default too large for a signed 64-bit integer.
TEST_F(ValueBuildingTest, CreateObjectErrors) {
    const struct {
        const char* properties;
        std::string path;
        std::string error;
        bool namesSchema;  // the text ends with the schema file's path
    } cases[] = {
        {R"({"id": {}})", "/properties/nope", "Path: /properties/nope is incorrect. In schema: ", true},
        {R"({"id": 5})", kPath + "/id", "Path: " + kPath + "/id is incorrect. In schema: ", true},
        {R"({"id": {"rules": "#a"}})", kPath, "Rule path: " + kPath + "/id/rules not found.", false},
        {R"({"id": {"default": 18446744073709551615}})", kPath, "Failed to take default number value.", false},
    };
    for (const auto& c : cases) {
        const auto standard = Make(c.properties);
        // The schema file's path is known only once the protocol exists, so it is appended here
        // and not in the table.
        const std::string expected = c.namesSchema ? c.error + standard->SchemaPathGet() : c.error;
        rapidjson::Value object;
        try {
            // The row is empty, which forces the default to be read in the last case.
            standard->CreateObject(object, standard->DeviceReferenceGet().GetAllocator(), c.path, {});
            ADD_FAILURE() << c.properties << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
}

// The same schema works with the cell "4" and throws with an empty row, so a default is evaluated
// only when no cell supplies the value.
TEST_F(ValueBuildingTest, AnUnusableDefaultFailsOnlyWhenItIsNeeded) {
    const auto standard = Make(R"({"id": {"type": "integer", "default": 18446744073709551615}})");
    std::string printed;
    EXPECT_EQ(Build(*standard, {{"id", "4"}}, printed), R"({"id":4})");
    EXPECT_THROW(Build(*standard, {}, printed), std::runtime_error);
}

// One protocol builds all three rows, so a value or warning kept from an earlier row would show up
// in a later one.
TEST_F(ValueBuildingTest, EveryRowIsBuiltFromItsOwnCellsWithItsOwnWarnings) {
    const auto standard = Make(R"({"n": {"type": "integer"}, "id": {"rules": ["#n", 2.5]}})");
    const RowMap rows[] = {{{"n", "1"}}, {{"n", "99999999999"}}, {}};
    const char* objects[] = {R"({"n":1,"id":"1"})", R"({"n":"99999999999","id":"99999999999"})", "{}"};
    // The second row warns twice, first for the overflow of n and then for the rule 2.5. The third
    // row prints nothing: "#n" is empty, so composition ends before 2.5 is reached.
    const std::string printed[] = {kRulesWarning, kOverflowWarning + kRulesWarning, ""};
    for (int i = 0; i < 3; ++i) {
        std::string out;
        EXPECT_EQ(Build(*standard, rows[i], out), objects[i]) << i;
        EXPECT_EQ(out, printed[i]) << i;
    }
}

// Existing members are kept and new ones are appended without looking for the same name, so "name"
// appears twice in the result.
TEST_F(ValueBuildingTest, CreateObjectAppendsToAnExistingObjectAndReplacesANonObject) {
    const auto standard = Make(R"({"name": {}})");
    // The hand-made member and those added by CreateObject share one allocator, as RapidJSON
    // requires for values that are joined in one object.
    rapidjson::Document::AllocatorType& allocator = standard->DeviceReferenceGet().GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("name", "old", allocator);
    standard->CreateObject(object, allocator, kPath, {{"name", "new"}});
    EXPECT_EQ(Compact(object), R"({"name":"old","name":"new"})");

    // A target that is no object loses its old value: the number 5 is gone and an object stands in
    // its place.
    rapidjson::Value number(5);
    standard->CreateObject(number, allocator, kPath, {{"name", "x"}});
    EXPECT_EQ(Compact(number), R"({"name":"x"})");
}

// The last argument asks for integer conversion. Without it "42" stays a string; with it
// 2147483647, the largest 32-bit signed integer, is still a number. The same value is reused, so
// each call must replace what was there.
TEST(ValueSetByTypeTest, IntegerOnlyWhenAskedAndInRange) {
    // Serves only as the owner of the allocator. It is declared before the value and so outlives
    // it.
    rapidjson::Document document;
    rapidjson::Value value;
    Protocol::ValueSetByType(value, "42", document.GetAllocator(), false);
    EXPECT_EQ(Compact(value), R"("42")");
    Protocol::ValueSetByType(value, "2147483647", document.GetAllocator(), true);
    EXPECT_EQ(Compact(value), "2147483647");
    Protocol::ValueSetByType(value, "null", document.GetAllocator(), true);
    EXPECT_TRUE(value.IsNull());
}

}  // namespace
