// The messages printed for hand-written error reports: every handler, the
// location search, the formers and the oneOf priority rule.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "validation/Validator.h"
#include "ValidatorCapture.h"

namespace {

// A parse error is recorded with ADD_FAILURE because the fatal macros contain a bare `return` and
// cannot be used in a function that returns a value. The test goes on with the document but is
// marked as failed, so a typing error in a case is not mistaken for a validator result.
rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
        ADD_FAILURE() << "test JSON does not parse: " << text;
    }
    return document;
}

// Runs one report through the validator and returns what it printed. The three documents are
// locals captured by reference, which works because PrintedBy runs the lambda before it returns.
// `code` is passed apart from the report, so a case can combine a code with the report of a
// different keyword, as ReportOfAnotherKeyword does.
std::string Output(const std::string& report, const std::string& schema, const std::string& document, int code) {
    rapidjson::Document parsedReport = Parse(report);
    rapidjson::Document parsedSchema = Parse(schema);
    rapidjson::Document parsedDocument = Parse(document);
    return PrintedBy([&] { Validator::SchemaErrorOutput(parsedReport, parsedSchema, parsedDocument, code); });
}

// A device of row 4 whose signal object carries its own row, device and
// signal, a link holding a device and a signal, and objects without naming
// members.
const char* const kDocument = R"({
  "devices": [
    {"row": 4, "device_alias": "dev4", "port": -1, "ip": "1.2.3", "mode": "udp", "period": 7,
     "signals": [{"row": 7, "device_alias": "meter1", "signal_alias": "volt_a", "ioa": "abc"}],
     "ip_list": ["10.0.0.1", "x"]}
  ],
  "links": [
    {"channel_name": "ch1", "row": 3,
     "devices": [{"row": 5, "device_alias": "d1", "signals": [{"signal_alias": "s1", "ioa": 5}]}]}
  ],
  "plain": {"items": [{"value": 1}]},
  "odd": [{"row": 4.5, "device_alias": true, "x": 1}]
})";

// Besides the keywords that are checked, the properties carry the texts that the handlers append,
// such as "pattern_description", "description_enum" and "modular_description". "host" has a
// pattern without such texts, and "flag" has enum values that are neither text nor integer, so
// both variations can be reached by changing the schemaRef alone.
const char* const kSchema = R"({
  "properties": {"devices": {"items": {"properties": {
    "ip": {"type": "string", "pattern": "^[0-9.]+$", "pattern_description": "An IPv4 address",
           "pattern_examples": ["10.0.0.1", 502, true]},
    "host": {"pattern": "x"},
    "mode": {"enum": ["tcp", "rtu", 1], "description_enum": "Transport of the device"},
    "flag": {"enum": [true, false]},
    "period": {"modular": 60, "modular_description": "The period must divide 60"},
    "address": {"oneOf": [{}, {}], "multiple_oneOf_description": "Give an ip or a serial port"}
  }}}}
})";

// Used by both parameterized suites below. `code` selects the handler, and `printed` is the
// complete output with its line end, or "" where the report is incomplete.
struct MessageCase {
    const char* name;
    int code;
    std::string report;
    std::string printed;
};

// Keeps failure output short: without it the report and the expected text would be dumped with the
// parameter.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class HandlerMessage : public testing::TestWithParam<MessageCase> {};

// The comparison covers the whole output, so blanks, periods and the line end count. Rewording a
// fragment or changing its spacing in the validator needs the same change in the cases.
TEST_P(HandlerMessage, PrintsTheExactLine) {
    const MessageCase& c = GetParam();
    EXPECT_EQ(Output(c.report, kSchema, kDocument, c.code), c.printed);
}

// The string is left open on purpose: it ends inside the value of "schemaRef". A case appends the
// rest of the pointer and the closing quote, so kItem followed by `/properties/ip"` refers to
// "#/properties/devices/items/properties/ip". A case that forgets the quote does not parse.
const std::string kItem = R"("schemaRef": "#/properties/devices/items)";

// The location comes from the nearest enclosing object that has the member. For
// "#/devices/0/signals/0/ioa" that is row 7 and meter1 of the signal, not row 4 and dev4 of its
// device; inside the link, row 5 of the inner device wins over row 3, while ch1 comes from the
// link. Pattern prints the value of the report, so "host" may be absent from the document, whereas
// enum takes "udp" from the document. Numbers are rendered as 32-bit integers: 5000000000 becomes
// "unknown type" as a provided value, and 4294967295 leaves the expected value blank.
INSTANTIATE_TEST_SUITE_P(
    Validator, HandlerMessage,
    testing::Values(
        MessageCase{"TypeNamesTheNearestRowDeviceAndSignal", 21,
                    R"({"type": {"expected": ["integer"], "actual": "string", "errorCode": 21,
                        "instanceRef": "#/devices/0/signals/0/ioa", "schemaRef": "#/x"}})",
                    "Type error. In excel row: 7. In device: meter1. In signal: volt_a. In column: ioa. "
                    "Provided value: abc. Received input type: string. Expected input type: integer\n"},
        MessageCase{"TypeInsideALinkListsSeveralTypes", 21,
                    R"({"type": {"expected": ["null", "boolean"], "actual": "integer", "errorCode": 21,
                        "instanceRef": "#/links/0/devices/0/signals/0/ioa", "schemaRef": "#/x"}})",
                    "Type error. In excel row: 5. In link: ch1. In device: d1. In signal: s1. In column: ioa. "
                    "Provided value: 5. Received input type: integer. Expected input type: null, boolean\n"},
        MessageCase{"TypeWithoutNamingMembersHasOnlyTheColumn", 21,
                    R"({"type": {"expected": ["string"], "actual": "integer", "errorCode": 21,
                        "instanceRef": "#/plain/items/0/value", "schemaRef": "#/x"}})",
                    "Type error. In column: value. Provided value: 1. Received input type: integer. "
                    "Expected input type: string\n"},
        MessageCase{"TypeOfAnArrayElementNamesTheArray", 21,
                    R"({"type": {"expected": ["integer"], "actual": "string", "errorCode": 21,
                        "instanceRef": "#/devices/0/ip_list/1", "schemaRef": "#/x"}})",
                    "Type error. In excel row: 4. In device: dev4. In column: ip_list. Provided value: x. "
                    "Received input type: string. Expected input type: integer\n"},
        MessageCase{"TypeOfTheRoot", 21,
                    R"({"type": {"expected": ["array"], "actual": "object", "errorCode": 21,
                        "instanceRef": "#", "schemaRef": "#"}})",
                    "Type error. In column: #. Provided value: unknown type. Received input type: object. "
                    "Expected input type: array\n"},
        MessageCase{"AliasesThatAreNoTextOrInteger", 21,
                    R"({"type": {"expected": ["string"], "actual": "integer", "errorCode": 21,
                        "instanceRef": "#/odd/0/x", "schemaRef": "#/x"}})",
                    "Type error. Provided alias not a string. Provided alias not a string. In column: x. "
                    "Provided value: 1. Received input type: integer. Expected input type: string\n"},
        MessageCase{"RequiredListsAfterTwoBlanksWithoutColumn", 16,
                    R"({"required": {"missing": ["name", "ip"], "errorCode": 16,
                        "instanceRef": "#/devices/0", )" +
                        kItem + R"("}})",
                    "Required error. In excel row: 4. In device: dev4. Missing input values:  name, ip. \n"},
        MessageCase{"Minimum", 5,
                    R"({"minimum": {"actual": -1, "expected": 0, "errorCode": 5,
                        "instanceRef": "#/devices/0/port", )" +
                        kItem + R"(/properties/port"}})",
                    "Minimum error. In excel row: 4. In device: dev4. In column: port. Provided value: -1. "
                    "Expected input  >= 0\n"},
        MessageCase{"MinimumGivenAsFloatRendersNothing", 5,
                    R"({"minimum": {"actual": -1, "expected": 0.5, "errorCode": 5,
                        "instanceRef": "#/devices/0/port", )" +
                        kItem + R"(/properties/port"}})",
                    "Minimum error. In excel row: 4. In device: dev4. In column: port. Provided value: -1. "
                    "Expected input  >= \n"},
        MessageCase{"FloatBelowMinimumIsUnknownType", 5,
                    R"({"minimum": {"actual": 0.25, "expected": 1, "errorCode": 5,
                        "instanceRef": "#/devices/0/port", )" +
                        kItem + R"(/properties/port"}})",
                    "Minimum error. In excel row: 4. In device: dev4. In column: port. "
                    "Provided value: unknown type. Expected input  >= 1\n"},
        MessageCase{"Maximum", 3,
                    R"({"maximum": {"actual": 70000, "expected": 65535, "errorCode": 3,
                        "instanceRef": "#/devices/0/port", )" +
                        kItem + R"(/properties/port"}})",
                    "Maximum error. In excel row: 4. In device: dev4. In column: port. Provided value: 70000. "
                    "Expected input  <= 65535\n"},
        MessageCase{"MaximumBeyond32Bits", 3,
                    R"({"maximum": {"actual": 5000000000, "expected": 4294967295, "errorCode": 3,
                        "instanceRef": "#/devices/0/port", )" +
                        kItem + R"(/properties/port"}})",
                    "Maximum error. In excel row: 4. In device: dev4. In column: port. "
                    "Provided value: unknown type. Expected input  <= \n"},
        MessageCase{"MinItems", 11,
                    R"({"minItems": {"actual": 0, "expected": 1, "errorCode": 11,
                        "instanceRef": "#/devices/0/signals", )" +
                        kItem + R"(/properties/signals"}})",
                    "Min items error. In excel row: 4. In device: dev4. In column: signals. "
                    "Provided amount of elements - 0. Expected minimum amount of elements - 1\n"},
        MessageCase{"DependenciesListEachPropertyAndItsMissingNames", 19,
                    R"({"dependencies": {"errors": {
                          "login": {"required": {"missing": ["password", "user"], "errorCode": 16,
                                    "instanceRef": "#/devices/0", )" +
                        kItem + R"(/dependencies/login"}},
                          "mode": {"type": {"expected": ["string"], "actual": "integer", "errorCode": 21,
                                   "instanceRef": "#/devices/0/mode", "schemaRef": "#/x"}}},
                        "errorCode": 19, "instanceRef": "#/devices/0", )" +
                        kItem + R"("}})",
                    "Dependency error. In excel row: 4. In device: dev4. Provided value - login. "
                    "Required values:  password, user. Provided value - mode. \n"},
        MessageCase{"PatternWithDescriptionAndExamples", 9,
                    R"({"pattern": {"actual": "1.2.3", "errorCode": 9,
                        "instanceRef": "#/devices/0/ip", )" +
                        kItem + R"(/properties/ip"}})",
                    "Pattern error. In excel row: 4. In device: dev4. In column: ip. Formed value: 1.2.3. "
                    "An IPv4 address. Correct input value examples: 10.0.0.1, 502, unsupported type. \n"},
        MessageCase{"PatternWithoutAnnotationsNeedsNoDocumentValue", 9,
                    R"({"pattern": {"actual": "zzz", "errorCode": 9,
                        "instanceRef": "#/devices/0/host", )" +
                        kItem + R"(/properties/host"}})",
                    "Pattern error. In excel row: 4. In device: dev4. In column: host. Formed value: zzz. \n"},
        MessageCase{"EnumPutsTheDescriptionBeforeTheColumn", 20,
                    R"({"enum": {"errorCode": 20,
                        "instanceRef": "#/devices/0/mode", )" +
                        kItem + R"(/properties/mode"}})",
                    "Enumerator error. In excel row: 4. In device: dev4. Transport of the device. "
                    "In column: mode. Provided value: udp. Enum value has to be one of: tcp, rtu, 1. \n"},
        MessageCase{"EnumOfBooleans", 20,
                    R"({"enum": {"errorCode": 20,
                        "instanceRef": "#/devices/0/mode", )" +
                        kItem + R"(/properties/flag"}})",
                    "Enumerator error. In excel row: 4. In device: dev4. In column: mode. Provided value: udp. "
                    "Enum value has to be one of: unsupported type, unsupported type. \n"},
        MessageCase{"ModularUsesTheDependencyPrefixAndTwoBlanks", 2,
                    R"({"modular": {"actual": 7, "expected": 60, "errorCode": 2,
                        "instanceRef": "#/devices/0/period", )" +
                        kItem + R"(/properties/period"}})",
                    "Dependency error. In excel row: 4. In device: dev4. In column: period. "
                    "Provided value:  7. The period must divide 60. \n"},
        MessageCase{"MultipleOneOf", 23,
                    R"({"oneOf": {"errors": [{}, {}], "errorCode": 23,
                        "instanceRef": "#/devices/0/address", )" +
                        kItem + R"(/properties/address"}})",
                    "Multiple oneOf passed error. In excel row: 4. In device: dev4. In column: address. "
                    "Give an ip or a serial port. \n"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// A fixture of its own lets the same case type run with another test body and gives these cases a
// separate suite name.
class IncompleteReport : public testing::TestWithParam<MessageCase> {};

// A handler must find what it needs before it writes: even a prefix such as "Type error. " would
// make the output differ from "".
TEST_P(IncompleteReport, PrintsNothing) {
    const MessageCase& c = GetParam();
    EXPECT_EQ(Output(c.report, kSchema, kDocument, c.code), "");
}

// The gap can lie in any of the three inputs. Some reports lack a member such as "actual" or
// "missing" or hold a reference that is a number or a bad escape. EnumWithoutEnumInSchema points
// at "host", which has no enum list, and EnumWithoutDocumentValue points at "none", which the
// document does not contain. None of the reports carries an errorCode, as the kind is given by
// `code`.
INSTANTIATE_TEST_SUITE_P(
    Validator, IncompleteReport,
    testing::Values(
        MessageCase{"TypeWithoutActual", 21,
                    R"({"type": {"expected": ["integer"], "instanceRef": "#/devices/0/ip"}})", ""},
        MessageCase{"TypeWithoutDocumentValue", 21,
                    R"({"type": {"expected": ["integer"], "actual": "string",
                        "instanceRef": "#/devices/0/nothing"}})",
                    ""},
        MessageCase{"TypeWithReferenceNoText", 21,
                    R"({"type": {"expected": ["integer"], "actual": "string", "instanceRef": 3}})", ""},
        MessageCase{"TypeWithBadPercentEscape", 21,
                    R"({"type": {"expected": ["integer"], "actual": "string", "instanceRef": "#/de%zz"}})", ""},
        MessageCase{"ReportOfAnotherKeyword", 21, R"({"required": {"missing": ["a"], "instanceRef": "#/devices/0"}})",
                    ""},
        MessageCase{"RequiredWithoutMissing", 16, R"({"required": {"instanceRef": "#/devices/0"}})", ""},
        MessageCase{"MinimumWithoutExpected", 5, R"({"minimum": {"actual": 1, "instanceRef": "#/devices/0/port"}})",
                    ""},
        MessageCase{"DependenciesWithoutErrors", 19, R"({"dependencies": {"instanceRef": "#/devices/0"}})", ""},
        MessageCase{"PatternWithoutSchemaRef", 9, R"({"pattern": {"actual": "x", "instanceRef": "#/devices/0/ip"}})",
                    ""},
        MessageCase{"EnumWithoutEnumInSchema", 20,
                    R"({"enum": {"instanceRef": "#/devices/0/mode", )" + kItem + R"(/properties/host"}})", ""},
        MessageCase{"EnumWithoutDocumentValue", 20,
                    R"({"enum": {"instanceRef": "#/devices/0/none", )" + kItem + R"(/properties/mode"}})", ""},
        MessageCase{"ModularWithoutActual", 2,
                    R"({"modular": {"instanceRef": "#/devices/0/period", )" + kItem + R"("}})", ""},
        MessageCase{"MultipleOneOfWithoutSchemaRef", 23, R"({"oneOf": {"instanceRef": "#/devices/0"}})", ""},
        MessageCase{"OneOfWithoutErrors", 22, R"({"oneOf": {"instanceRef": "#/devices/0"}})", ""},
        MessageCase{"ReportNoObject", 16, R"(["required"])", ""}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Codes 4 and 6 print the same keywords as 3 and 5, but those two have handlers and these do not.
// Numbers outside the known kinds, here -1, 30 and 1000, fall back to "null", the keyword of code
// 0, so the lookup has to guard both ends of its range.
TEST(ValidatorDispatch, KindsWithoutHandlerPrintTheirKeyword) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "null"},
        {1, "multipleOf"},
        {4, "maximum"},
        {6, "minimum"},
        {7, "maxLength"},
        {8, "minLength"},
        {10, "maxItems"},
        {12, "uniqueItems"},
        {13, "additionalItems"},
        {14, "maxProperties"},
        {15, "minProperties"},
        {17, "additionalProperties"},
        {18, "patternProperties"},
        {24, "allOf"},
        {25, "anyOf"},
        {26, "not"},
        {-1, "null"},
        {30, "null"},
        {1000, "null"},
    };
    for (const auto& [code, keyword] : cases) {
        // The report names no real keyword, and the schema and document are empty, so the printed
        // line can depend on nothing but the code.
        EXPECT_EQ(Output(R"({"any": {"errorCode": 1}})", "{}", "{}", code), "Unrecognized error: " + keyword + ". \n")
            << "code " << code;
    }
}

// The first member whose errorCode is an integer decides, and unsuitable members are skipped. In
// the fourth case "5" is text, so x is passed over and y gives 9 before z is reached. 2.0 is
// stored as a floating-point number and does not count. Without a usable code the result is 0, the
// same value as the "null" kind.
TEST(ValidatorDispatch, ErrorCodeOfABranchReport) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"[]", 0},
        {"{}", 0},
        {R"({"a": 1, "type": {"errorCode": 21}})", 21},
        {R"({"x": {"errorCode": "5"}, "y": {"errorCode": 9}, "z": {"errorCode": 11}})", 9},
        {R"({"x": {"errorCode": 2.0}})", 0},
    };
    for (const auto& [branch, code] : cases) {
        EXPECT_EQ(Validator::GetErrorCode(Parse(branch)), code) << branch;
    }
}

// Three failing branches of a oneOf on the member "addr" of row 9; the
// schema gives each branch the priority in the table (absent when empty).
std::string OneOfOutput(const std::vector<std::string>& priorities) {
    std::string schema = R"({"properties": {"addr": {"oneOf": [)";
    for (std::size_t i = 0; i < priorities.size(); ++i) {
        schema += i == 0 ? "" : ", ";
        // Each priority is pasted in as raw JSON, so a case can supply a number, a fraction or a
        // quoted text. The list {"2", "", "\"9\""} would give `{"priority": 2}, {}, {"priority":
        // "9"}`.
        schema += priorities[i].empty() ? "{}" : R"({"priority": )" + priorities[i] + "}";
    }
    schema += "]}}}";
    // Each branch error refers to its own entry in the oneOf list, and that is where its priority
    // is looked up: the pattern error with ".../oneOf/1" gets priorities[1]. The lists passed in
    // therefore need three entries in the order type, pattern, maxLength.
    const std::string report = R"({"oneOf": {"errors": [
        {"type": {"expected": ["integer"], "actual": "string", "errorCode": 21,
                  "instanceRef": "#/addr", "schemaRef": "#/properties/addr/oneOf/0"}},
        {"pattern": {"actual": "b", "errorCode": 9, "instanceRef": "#/addr",
                     "schemaRef": "#/properties/addr/oneOf/1"}},
        {"maxLength": {"expected": 0, "actual": "b", "errorCode": 7, "instanceRef": "#/addr",
                       "schemaRef": "#/properties/addr/oneOf/2"}}],
        "errorCode": 22, "instanceRef": "#/addr", "schemaRef": "#/properties/addr"}})";
    // Code 22 is the oneOf in which no branch matched and which reports its branches; 23, tested
    // above, is the one where several matched.
    return Output(report, schema, R"({"row": 9, "addr": "b"})", 22);
}

// Branches that share the highest priority are printed together and in the order of the report,
// each through the handler of its own code.
TEST(ValidatorOneOf, ShowsEveryBranchOfTheHighestPriority) {
    const std::string typeLine =
        "Type error. In excel row: 9. In column: addr. Provided value: b. Received input type: string. "
        "Expected input type: integer\n";
    const std::string patternLine = "Pattern error. In excel row: 9. In column: addr. Formed value: b. \n";
    // Code 7 has no handler, yet a selected branch still contributes its line, so the output shows
    // that this branch was chosen.
    const std::string lengthLine = "Unrecognized error: maxLength. \n";
    struct Case {
        std::vector<std::string> priorities;
        std::string printed;
    };
    // A priority that is missing or is no 32-bit integer counts as 0. With "0", "-1" and none, the
    // first and third branches tie at 0 and are shown. With "2", "7" and the text "9", the 7 wins
    // because the text counts as 0. 2.5 and 3000000000 both count as 0, so the three branches tie.
    // If the priorities are negative throughout, nothing is printed, as no branch reaches 0; a
    // single branch without a priority is enough to be shown beside negative ones.
    const std::vector<Case> cases = {
        {{"1", "3", "3"}, patternLine + lengthLine},
        {{"3", "1", "3"}, typeLine + lengthLine},
        {{"", "", ""}, typeLine + patternLine + lengthLine},
        {{"0", "-1", ""}, typeLine + lengthLine},
        {{"-1", "-2", "-3"}, ""},
        {{"-1", "", "-3"}, patternLine},
        {{"2", "7", "\"9\""}, patternLine},
        {{"2.5", "3000000000", ""}, typeLine + patternLine + lengthLine},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OneOfOutput(c.priorities), c.printed) << testing::PrintToString(c.priorities);
    }
}

// Both outer branches have priority 0 and are shown: "odd" has no schemaRef, and "#/oneOf/1" has
// no priority. "odd" also has no errorCode, so the detection failure is printed first and the
// branch then goes through the dispatch as code 0. The second branch is a oneOf again and makes
// its own selection: the minimum error has priority 1 and beats the required error, which has 0
// and is not printed.
TEST(ValidatorOneOf, BranchWithoutKindAndNestedOneOf) {
    const std::string report = R"({"oneOf": {"errors": [
        {"odd": {"instanceRef": "#/addr"}},
        {"oneOf": {"errors": [
            {"minimum": {"actual": 1, "expected": 5, "errorCode": 5, "instanceRef": "#/addr",
                         "schemaRef": "#/oneOf/1/oneOf/0"}},
            {"required": {"missing": ["x"], "errorCode": 16, "instanceRef": "#",
                          "schemaRef": "#/oneOf/1/oneOf/1"}}],
            "errorCode": 22, "instanceRef": "#/addr", "schemaRef": "#/oneOf/1"}}],
        "errorCode": 22, "instanceRef": "#/addr", "schemaRef": "#"}})";
    const std::string schema = R"({"oneOf": [{}, {"oneOf": [{"priority": 1}, {}]}]})";
    EXPECT_EQ(Output(report, schema, R"({"row": 9, "addr": 1})", 22),
              "Failed to detect oneOf error type.\n"
              "Unrecognized error: null. \n"
              "Minimum error. In excel row: 9. In column: addr. Provided value: 1. Expected input  >= 5\n");
}

// Members whose schemaRef is missing or leads nowhere are passed over. In the third case
// "#/nowhere" is skipped, "#/b" gives -2 and the search stops, although "#/a" behind it has the
// higher value 4. The text "5" and a schemaRef that is a number both end in the default 0.
TEST(ValidatorOneOf, PriorityComesFromTheFirstMemberThatHasOne) {
    const std::string schema = R"({"a": {"priority": 4}, "b": {"priority": -2}, "c": {"priority": "5"}})";
    const std::vector<std::pair<std::string, int>> cases = {
        {"[]", 0},
        {R"({"x": {"errorCode": 1}, "y": {"schemaRef": "#/a"}})", 4},
        {R"({"x": {"schemaRef": "#/nowhere"}, "y": {"schemaRef": "#/b"}, "z": {"schemaRef": "#/a"}})", -2},
        {R"({"x": {"schemaRef": "#/c"}})", 0},
        {R"({"x": {"schemaRef": 7}})", 0},
    };
    for (const auto& [branch, priority] : cases) {
        EXPECT_EQ(Validator::GetPriorityFromErr(Parse(branch), Parse(schema)), priority) << branch;
    }
}

// RapidJSON values normally point into the allocator of their document, so a selection that merely
// referred to `errors` would dangle once the inner block ends. The result has to bring its own
// storage, strings included.
TEST(ValidatorOneOf, SelectionIsACopyThatOutlivesTheReport) {
    rapidjson::Document selected(rapidjson::kArrayType);
    {
        rapidjson::Document errors = Parse(R"([{"a": {"schemaRef": "#/p"}}, {"b": {"schemaRef": "#/q"}}])");
        // "#/p" has priority 1, while "#/q" is not in this schema and counts as 0, so one error
        // remains.
        selected = Validator::FindOneOfPriorityErr(errors, Parse(R"({"p": {"priority": 1}})"));
    }
    ASSERT_EQ(selected.Size(), 1u);
    EXPECT_STREQ(selected[0]["a"]["schemaRef"].GetString(), "#/p");
    // Errors that are no array give an empty array, which a caller can loop over without a check
    // of its own.
    EXPECT_EQ(Validator::FindOneOfPriorityErr(Parse("{}"), Parse("{}")).Size(), 0u);
}

// Trailing segments that are empty or consist of digits are skipped until a name is found:
// "#/devices/0/ip_list/1" gives "ip_list", and "#/list/007" gives "list" although 007 is no
// regular array index. One letter makes a name, as in "a1". If nothing but the root is left the
// column is "#", and a text without a slash, such as "12", is used as it stands.
TEST(ValidatorFormers, ColumnSkipsArrayIndices) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#/devices/0/signals/3/ioa", "ioa"},
        {"#/devices/0/ip_list/1", "ip_list"},
        {"#/devices/", "devices"},
        {"#/list/007", "list"},
        {"#/1", "#"},
        {"#", "#"},
        {"ioa", "ioa"},
        {"12", "12"},
        {"#/a1", "a1"},
    };
    for (const auto& [instanceRef, column] : cases) {
        // The message starts with text of its own, so the check also proves that the former
        // appends and does not overwrite.
        std::string message = "x ";
        Validator::FormColumnMessage(instanceRef, message);
        EXPECT_EQ(message, "x In column: " + column + ". ") << instanceRef;
    }
}

// The member is sought in the enclosing objects from the inside out. From
// "#/devices/2/signals/5/ioa" the search has to get past arrays as well as objects and must still
// try the root itself, where "row" is found.
TEST(ValidatorFormers, FinderAliasWalksUpToTheRoot) {
    // Only the root carries "row"; every object on the way is passed over.
    rapidjson::Document document =
        Parse(R"({"row": 1, "devices": [0, 1, {"signals": [0, 0, 0, 0, 0, {"ioa": 3}]}]})");
    std::string message;
    Validator::FinderAlias("#/devices/2/signals/5/ioa", "row", "In excel row:", document, message);
    EXPECT_EQ(message, "In excel row: 1. ");

    // Paths that are no pointers end the search instead of looping.
    for (const char* path : {"", "abc", "devices/2"}) {
        std::string nothing;
        // The root of this document does have "row", so an empty result shows that the path itself
        // ended the search.
        Validator::FinderAlias(path, "row", "In excel row:", Parse(R"({"row": 1})"), nothing);
        EXPECT_EQ(nothing, "") << path;
    }
}

TEST(ValidatorFormers, ValueRendering) {
    // The formers end their fragments differently: the actual value closes with ". ", the expected
    // value has no period, and the required list is written for arrays alone, which is why its
    // column is empty for the other values.
    struct Case {
        const char* value;
        std::string actual;    // FormActualMessage with label "L"
        std::string expected;  // FormExpectedMessage with label "L"
        std::string required;  // FormRequiredMessage with label "L"
        std::string list;      // FormEnumMessage without its prefix
    };
    // -2147483648 is the smallest 32-bit integer and is printed, while 2147483648 is one above the
    // largest and is not. 1.0 is stored as a floating-point number and is refused as well. For
    // ["a", 5, null, "b"] the expected and required lists take text only, yet keep the separators,
    // which gives "a, , , b"; the enum list also prints integers and puts "unsupported type" for
    // the null. An empty array still gets its closing period.
    const std::vector<Case> cases = {
        {R"("text")", "L text. ", "L text", "", ""},
        {"-2147483648", "L -2147483648. ", "L -2147483648", "", ""},
        {"2147483648", "L unknown type. ", "L ", "", ""},
        {"1.0", "L unknown type. ", "L ", "", ""},
        {"true", "L unknown type. ", "L ", "", ""},
        {"null", "L unknown type. ", "L ", "", ""},
        {R"({"a": 1})", "L unknown type. ", "L ", "", ""},
        {"[]", "L unknown type. ", "L ", "L . ", ". "},
        {R"(["a", 5, null, "b"])", "L unknown type. ", "L a, , , b", "L a, , , b. ", "a, 5, unsupported type, b. "},
    };
    for (const Case& c : cases) {
        rapidjson::Document value = Parse(c.value);
        // The formers append, so each of them needs an empty string of its own in every round.
        std::string actual, expected, required, list;
        Validator::FormActualMessage(value, "L", actual);
        Validator::FormExpectedMessage(value, "L", expected);
        Validator::FormRequiredMessage(value, "L", required);
        Validator::FormEnumMessage(value, list);
        EXPECT_EQ(actual, c.actual) << c.value;
        EXPECT_EQ(expected, c.expected) << c.value;
        EXPECT_EQ(required, c.required) << c.value;
        // The prefix is expected even where the list is empty, as for "true": it is written before
        // the value is found to be no array.
        EXPECT_EQ(list, "Enum value has to be one of: " + c.list) << c.value;

        // Examples are rendered like the enum list and differ in the prefix, so both are held
        // against the same column.
        std::string examples;
        Validator::FormExampleMessage(value, examples);
        EXPECT_EQ(examples, "Correct input value examples: " + c.list) << c.value;
    }
}

// Text and integers are accepted as an alias. For anything else the whole fragment is replaced,
// label included, so "In device:" does not appear for 12.0, which is stored as a floating-point
// number.
TEST(ValidatorFormers, AliasAndDescription) {
    const std::vector<std::pair<std::string, std::string>> aliases = {
        {R"("meter1")", "In device: meter1. "},
        {"12", "In device: 12. "},
        {"12.0", "Provided alias not a string. "},
        {"false", "Provided alias not a string. "},
    };
    for (const auto& [value, fragment] : aliases) {
        std::string message;
        Validator::FormAliasMessage(Parse(value), "In device:", message);
        EXPECT_EQ(message, fragment) << value;
    }
    // Both calls write to the same string: the text adds its sentence and a period, and the number
    // 60 adds nothing. Unlike an alias, a description has to be text.
    std::string described;
    Validator::FormDescribeMessage(Parse(R"("Must divide 60")"), described);
    Validator::FormDescribeMessage(Parse("60"), described);
    EXPECT_EQ(described, "Must divide 60. ");
}

// A value that is no object leaves the message as it is. In an object each member name is printed,
// whatever its value holds: "a" has a "missing" that is no array and "c" is a plain number, so
// both lack the "Required values:" part but keep "Provided value".
TEST(ValidatorFormers, DependenciesOfAnythingButAnObjectAddNothing) {
    std::string message = "Dependency error. ";
    Validator::CreateDependencies(Parse(R"(["login"])"), message);
    EXPECT_EQ(message, "Dependency error. ");
    Validator::CreateDependencies(Parse(R"({"a": {"required": {"missing": "b"}}, "c": 1})"), message);
    EXPECT_EQ(message, "Dependency error. Provided value - a. Provided value - c. ");
}

}  // namespace
