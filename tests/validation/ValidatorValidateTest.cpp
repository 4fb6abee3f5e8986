// Whole validations through the schema engine: the result, the single line
// of the first error, and the refusal of unusable inputs.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "validation/Validator.h"
#include "ValidatorCapture.h"

namespace {

// Runs whole validations through Validator::DocumentValidateBySchema and checks both the returned
// result and the exact text printed on the way. Schemas and documents are written as JSON text,
// turned into DOMs by Parse, and handed to the validator inside PrintedBy, which gives back what
// was printed. The table of ValidationCase feeds one parameterized test, so a new message or rule
// is covered by adding a row. The plain tests after it cover what the table cannot express: inputs
// refused by exception, the factory for a named copy, and engine failures. Parse does not check
// its own result, so a caller that needs well-formed input must look at HasParseError.
rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    // The explicit length makes the parser stop at the end of the string instead of searching for
    // a terminator. A syntax error stays recorded in the document and throws nothing, which lets
    // the refusal test build broken inputs on purpose.
    document.Parse(text.c_str(), text.size());
    // A rapidjson Document cannot be copied, so the local is moved out or built in place. It takes
    // its allocator along, which keeps the parsed values alive in the caller.
    return document;
}

// Tags under jobs, checked by modbus_tag.
const std::string kTagSchema = R"({"properties": {"jobs": {"items": {"properties": {"tags": {"items": {
    "modbus_tag": {"request": "tag_job_todo", "job_request": "job_todo", "value_type": "value_type",
        "value_bits": {"bool": 1, "uint16": 16, "float32": 32}, "bit_functions": [1, 2, 15],
        "description": "Tags read their job"}}}}}}}})";

// One row of the table. The result and the text are stated separately because neither follows from
// the other: OneOfWithOnlyNegativePrioritiesPrintsNothing is invalid and yet expects an empty
// text.
struct ValidationCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits, as GoogleTest requires.
    const char* name;
    // Kept as text, not as a parsed Document, because testing::Values copies its parameters and a
    // Document cannot be copied.
    std::string schema;
    std::string document;
    bool valid;
    // Compared whole, with spaces and the closing newline. A oneOf failure may hold several lines,
    // one for each branch shown.
    std::string printed;
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing case would
// be shown as a dump of the struct's bytes instead of its name.
void PrintTo(const ValidationCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own; it ties the parameter type to the suite name that TEST_P and the
// instantiation share.
class Validation : public testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, ReturnsTheResultAndPrintsTheFirstError) {
    const ValidationCase& c = GetParam();
    rapidjson::Document schema = Parse(c.schema);
    rapidjson::Document document = Parse(c.document);
    // Both parses are asserted before the validator runs. A typing slip in a row then ends the
    // case here, instead of surfacing as an exception from the validator that hides the real
    // cause.
    ASSERT_FALSE(schema.HasParseError());
    ASSERT_FALSE(document.HasParseError());
    // Set from inside the lambda, since PrintedBy's own return value is the captured text.
    bool valid = true;
    std::string printed = PrintedBy([&] { valid = Validator::DocumentValidateBySchema(document, schema); });
    // Both checks are EXPECT, so a row with a wrong result still shows its wrong text in the same
    // run.
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(printed, c.printed);
}

// Several rows depend on arithmetic. Modular: 60 divided by 7 leaves 4, so a period of 7 fails.
// MemberRelationsWithAFactor: two thirds of 12 is 8, and 9 exceeds it. ModbusTagOutsideItsJob: job
// 03|00|00|00|0A covers ten registers from 0, while the tag starts at hex 14, which is 20.
// ModbusTagBoolOnCoils: function hex 0F is 15, listed in bit_functions, so a count of 2 means 2
// bits and not 32. In the rows about order, one value breaks two rules: 120 is above 50 and does
// not divide 60 either, and the text shows which rule is reported.
INSTANTIATE_TEST_SUITE_P(
    Validator, Validation,
    testing::Values(
        ValidationCase{"ValidDocumentPrintsNothing",
                       R"({"type": "object", "properties": {"row": {"type": "integer"}}, "required": ["row"]})",
                       R"({"row": 2})", true, ""},
        ValidationCase{"TypeOfASignalMember",
                       R"({"properties": {"signals": {"type": "array", "items": {"type": "object",
                           "properties": {"ioa": {"type": "integer"}}}}}})",
                       R"({"signals": [{"row": 7, "device_alias": "meter1", "signal_alias": "volt_a",
                           "ioa": "abc"}]})",
                       false,
                       "Type error. In excel row: 7. In device: meter1. In signal: volt_a. In column: ioa. "
                       "Provided value: abc. Received input type: string. Expected input type: integer\n"},
        ValidationCase{"RequiredNamesEveryMissingProperty",
                       R"({"properties": {"devices": {"items": {"required": ["name", "ip"],
                           "properties": {"name": {}, "ip": {}}}}}})",
                       R"({"devices": [{"row": 4, "device_alias": "dev4"}]})", false,
                       "Required error. In excel row: 4. In device: dev4. Missing input values:  name, ip. \n"},
        ValidationCase{"OnlyTheFirstOfSeveralErrors",
                       R"({"required": ["a"], "properties": {"b": {"type": "integer"}, "c": {"maxLength": 1}}})",
                       R"({"row": 1, "b": "x", "c": "long"})", false,
                       "Type error. In excel row: 1. In column: b. Provided value: x. Received input type: string. "
                       "Expected input type: integer\n"},
        ValidationCase{"ExclusiveMinimumIsUnrecognized",
                       R"({"properties": {"port": {"minimum": 1, "exclusiveMinimum": true}}})",
                       R"({"row": 3, "port": 1})", false, "Unrecognized error: minimum. \n"},
        ValidationCase{"MaxLengthIsUnrecognized", R"({"properties": {"name": {"maxLength": 3}}})",
                       R"({"name": "abcd"})", false, "Unrecognized error: maxLength. \n"},
        ValidationCase{"AdditionalPropertiesIsUnrecognized",
                       R"({"properties": {"a": {}}, "additionalProperties": false})", R"({"a": 1, "b": 2})", false,
                       "Unrecognized error: additionalProperties. \n"},
        ValidationCase{"LocalReferenceCarriesItsAnnotations",
                       R"({"definitions": {"ipv4": {"type": "string", "pattern": "^[0-9]+([.][0-9]+){3}$",
                           "pattern_description": "Four numbers joined by dots",
                           "pattern_examples": ["10.0.0.1"]}},
                           "properties": {"ip": {"$ref": "#/definitions/ipv4"}}})",
                       R"({"row": 3, "ip": "10.0.1"})", false,
                       "Pattern error. In excel row: 3. In column: ip. Formed value: 10.0.1. "
                       "Four numbers joined by dots. Correct input value examples: 10.0.0.1. \n"},
        ValidationCase{"ReferenceToAnotherFileIsNotFollowed",
                       R"({"properties": {"ip": {"$ref": "other.json#/definitions/ipv4"}}})", R"({"ip": 5})", true,
                       ""},
        ValidationCase{"Modular",
                       R"({"properties": {"period": {"type": "integer", "modular": 60,
                           "modular_description": "The period must divide 60"}}})",
                       R"({"row": 2, "period": 7})", false,
                       "Dependency error. In excel row: 2. In column: period. Provided value:  7. "
                       "The period must divide 60. \n"},
        ValidationCase{"MaximumComesBeforeModular", R"({"properties": {"v": {"maximum": 50, "modular": 60}}})",
                       R"({"v": 120})", false,
                       "Maximum error. In column: v. Provided value: 120. Expected input  <= 50\n"},
        ValidationCase{"MultipleOfComesBeforeModular", R"({"properties": {"v": {"multipleOf": 4, "modular": 60}}})",
                       R"({"v": 7})", false, "Unrecognized error: multipleOf. \n"},
        ValidationCase{"IntegerUnderAFloatMinimum", R"({"properties": {"v": {"minimum": 0.5}}})", R"({"v": 0})",
                       false, "Minimum error. In column: v. Provided value: unknown type. Expected input  >= \n"},
        ValidationCase{"Maximum", R"({"properties": {"port": {"maximum": 65535}}})", R"({"row": 8, "port": 70000})",
                       false,
                       "Maximum error. In excel row: 8. In column: port. Provided value: 70000. "
                       "Expected input  <= 65535\n"},
        ValidationCase{"Enum",
                       R"({"properties": {"mode": {"enum": ["tcp", "rtu"], "description_enum": "Transport"}}})",
                       R"({"row": 5, "mode": "udp"})", false,
                       "Enumerator error. In excel row: 5. Transport. In column: mode. Provided value: udp. "
                       "Enum value has to be one of: tcp, rtu. \n"},
        ValidationCase{"MinItems", R"({"properties": {"signals": {"type": "array", "minItems": 1}}})",
                       R"({"row": 2, "signals": []})", false,
                       "Min items error. In excel row: 2. In column: signals. Provided amount of elements - 0. "
                       "Expected minimum amount of elements - 1\n"},
        ValidationCase{"Dependencies", R"({"dependencies": {"login": ["password", "user"]}})",
                       R"({"row": 6, "login": "x"})", false,
                       "Dependency error. In excel row: 6. Provided value - login. "
                       "Required values:  password, user. \n"},
        ValidationCase{"OneOfShowsTheBranchesOfTheHighestPriority",
                       R"({"properties": {"addr": {"oneOf": [
                           {"type": "integer", "priority": 1},
                           {"type": "string", "pattern": "^a", "priority": 3},
                           {"type": "string", "maxLength": 0, "priority": 3}]}}})",
                       R"({"row": 9, "addr": "b"})", false,
                       "Pattern error. In excel row: 9. In column: addr. Formed value: b. \n"
                       "Unrecognized error: maxLength. \n"},
        ValidationCase{"OneOfWithOnlyNegativePrioritiesPrintsNothing",
                       R"({"properties": {"addr": {"oneOf": [
                           {"type": "integer", "priority": -1}, {"type": "boolean", "priority": -2}]}}})",
                       R"({"addr": "b"})", false, ""},
        ValidationCase{"SeveralOneOfBranchesMatched",
                       R"({"properties": {"addr": {"oneOf": [{"type": "string"}, {"minLength": 1}],
                           "multiple_oneOf_description": "Give one form only"}}})",
                       R"({"addr": "b"})", false,
                       "Multiple oneOf passed error. In column: addr. Give one form only. \n"},
        // Without the workbook the plant checks name no sheet row; a clash
        // names the other item by its reference.
        ValidationCase{"UniqueMembersNameTheColumnByItsAlias",
                       R"({"properties": {"devices": {"unique_members": ["unit_id"],
                           "unique_description": "One unit per link",
                           "items": {"properties": {"unit_id": {"alias": "slave_address"}}}}}})",
                       R"({"devices": [{"device_alias": "m1", "unit_id": 1}, {"device_alias": "m2", "unit_id": 1}]})",
                       false,
                       "Unique error. In device: m2. In column: slave_address. Provided value: 1. "
                       "Same value in: #/devices/0. One unit per link. \n"},
        ValidationCase{"UniqueMembersTogether",
                       R"({"properties": {"signals": {"unique_members": ["object_reference", "da_fc"]}}})",
                       R"({"signals": [{"signal_alias": "a", "object_reference": "LD0/X.Y", "da_fc": "MX"},
                           {"signal_alias": "b", "object_reference": "LD0/X.Y", "da_fc": "MX"}]})",
                       false,
                       "Unique error. In signal: b. In column: object_reference, da_fc. Provided value: LD0/X.Y, MX. "
                       "Same value in: #/signals/0. \n"},
        ValidationCase{"MemberRelationsWithAFactor",
                       R"({"member_relations": [{"member": "w", "compare": "<=", "other": "k", "factor": [2, 3],
                           "description": "w at most two thirds of k"}]})",
                       R"({"device_alias": "s1", "w": 9, "k": 12})", false,
                       "Relation error. In device: s1. In column: w. Provided value: 9. Expected: w <= 2/3 of k, "
                       "k being 12. w at most two thirds of k. \n"},
        ValidationCase{"MemberRelationsWithoutAFactor",
                       R"({"member_relations": [{"member": "t2", "compare": "<", "other": "t1"}]})",
                       R"({"t2": 15, "t1": 15})", false,
                       "Relation error. In column: t2. Provided value: 15. Expected: t2 < t1, t1 being 15. \n"},
        ValidationCase{"ModbusTagOutsideItsJob", kTagSchema,
                       R"({"jobs": [{"job_todo": "03|00|00|00|0A", "tags": [{"signal_alias": "s1",
                           "tag_job_todo": "03|00|14|00|01", "value_type": "uint16"}]}]})",
                       false,
                       "Request error. In signal: s1. In column: tag_job_todo. Provided value: 03|00|14|00|01. "
                       "The request lies outside its job 3;0;10 (job_todo). Tags read their job. \n"},
        ValidationCase{"ModbusTagWithAnotherFunction", kTagSchema,
                       R"({"jobs": [{"job_todo": "03|00|00|00|0A", "tags": [{"signal_alias": "s1",
                           "tag_job_todo": "04|00|00|00|01", "value_type": "uint16"}]}]})",
                       false,
                       "Request error. In signal: s1. In column: tag_job_todo. Provided value: 04|00|00|00|01. "
                       "The request's function 4 is not the function 3 of its job 3;0;10 (job_todo). "
                       "Tags read their job. \n"},
        ValidationCase{"ModbusTagValueWiderThanItsRequest", kTagSchema,
                       R"({"jobs": [{"job_todo": "03|00|00|00|0A", "tags": [{"signal_alias": "s1",
                           "tag_job_todo": "03|00|00|00|01", "value_type": "float32"}]}]})",
                       false,
                       "Request error. In signal: s1. In column: value_type. Provided value: float32. "
                       "float32 takes 32 bits; the request gives 1 register of 16 bits. Tags read their job. \n"},
        ValidationCase{"ModbusTagBoolOnCoils", kTagSchema,
                       R"({"jobs": [{"job_todo": "0F|00|00|00|08", "tags": [{"signal_alias": "s1",
                           "tag_job_todo": "0F|00|00|00|02", "value_type": "bool"}]}]})",
                       false,
                       "Request error. In signal: s1. In column: value_type. Provided value: bool. "
                       "bool takes 1 bit; the request gives 2 bits. Tags read their job. \n"}),
    [](const testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

// Refusal is checked through the exception's type, its exact text and the absence of printed
// output.
TEST(ValidatorInputs, BrokenParsesAreRefusedDocumentFirst) {
    // The text stops after the colon, so the parser meets the end of input where a value must
    // stand. The broken schema below fails in the same way.
    rapidjson::Document brokenDocument = Parse(R"({"row": )");
    rapidjson::Document brokenSchema = Parse(R"({"type": )");
    rapidjson::Document document = Parse(R"({"row": 1})");
    rapidjson::Document schema = Parse(R"({"type": "object"})");
    // References let one document serve several rows without a copy. They stay valid because the
    // four documents are declared before the loop and outlive it.
    struct Case {
        const rapidjson::Document& document;
        const rapidjson::Document& schema;
        const char* text;
    };
    // The first row fixes the order of the checks: both inputs are broken, and the message must be
    // the one about the document. The other two break one input each, so neither check can stand
    // in for the other.
    for (const Case& c : {Case{brokenDocument, brokenSchema, "Validator received invalid document"},
                          Case{brokenDocument, schema, "Validator received invalid document"},
                          Case{document, brokenSchema, "Validator received invalid schema"}}) {
        // The exception is caught within the captured call, so PrintedBy returns normally and the
        // printed text can still be checked afterwards.
        std::string printed = PrintedBy([&] {
            try {
                Validator::DocumentValidateBySchema(c.document, c.schema);
                // Reached when the validator returns instead of throwing. Without this line an
                // accepted broken input would pass unnoticed, as the catch block would not run.
                // The expected text tells which row it was.
                ADD_FAILURE() << "accepted a broken input, expected: " << c.text;
            } catch (const std::invalid_argument& error) {
                // Compares the characters; a plain equality of two char pointers would compare
                // addresses.
                EXPECT_STREQ(error.what(), c.text);
            }
        });
        // The refusal is reported through the exception alone, so a caller that prints the
        // exception's text does not show it twice.
        EXPECT_EQ(printed, "");
    }
}

// A document whose objects carry no naming members is told, on failure, by a
// copy that does; the copy is made only then, and validity is the document's own.
TEST(ValidatorNamed, MessagesNameTheLocationFromTheNamedCopyMadeOnlyOnFailure) {
    const rapidjson::Document schema =
        Parse(R"({"properties": {"tags": {"items": {"properties": {"enable": {"enum": [0, 1]}}}}}})");
    // Has the same shape as the invalid document below, with the naming members added. Its two
    // items carry different rows, 7 and 8, so a message built from the wrong item would show.
    const std::string namedText =
        R"({"tags": [{"enable": 1, "row": 7}, {"enable": 2, "row": 8, "signal_alias": "s"}]})";
    int made = 0;
    // The factory counts its calls and parses afresh each time, giving the validator a Document of
    // its own. It captures by reference, so the counter and the text must outlive it.
    const auto named = [&] {
        ++made;
        return Parse(namedText);
    };
    // Both values are in the enum, while the named copy holds a 2 that is not. A true result
    // therefore also shows that the copy has no say in the verdict.
    const rapidjson::Document valid = Parse(R"({"tags": [{"enable": 1}, {"enable": 0}]})");
    EXPECT_EQ(PrintedBy([&] { EXPECT_TRUE(Validator::DocumentValidateBySchema(valid, schema, named)); }), "");
    // The counter runs on through both validations, so it must still be 0 here for the later check
    // of 1 to mean one call on failure.
    EXPECT_EQ(made, 0);

    // The second item fails, as 2 is not in [0, 1]. It carries no row and no alias, so the "8" and
    // the "s" in the expected message can come from the named copy alone.
    const rapidjson::Document invalid = Parse(R"({"tags": [{"enable": 1}, {"enable": 2}]})");
    EXPECT_EQ(PrintedBy([&] { EXPECT_FALSE(Validator::DocumentValidateBySchema(invalid, schema, named)); }),
              "Enumerator error. In excel row: 8. In signal: s. In column: enable. Provided value: 2. Enum value has "
              "to be one of: 0, 1. \n");
    // One failing validation asks for the copy a single time, although its message takes several
    // names from it.
    EXPECT_EQ(made, 1);
}

// These schemas are well-formed JSON and pass the parse check, so the failure arises in the engine
// and must reach the caller as an exception, not as a result of false.
TEST(ValidatorInputs, EngineFailuresPassThrough) {
    // An unclosed group is valid as a JSON string but not as a regular expression.
    rapidjson::Document badPattern = Parse(R"({"properties": {"a": {"pattern": "("}}})");
    // The definitions a and b refer to each other, so following x leads from a to b and back to a
    // without reaching a schema that states a rule.
    rapidjson::Document loop = Parse(R"({"definitions": {"a": {"$ref": "#/definitions/b"},
        "b": {"$ref": "#/definitions/a"}}, "properties": {"x": {"$ref": "#/definitions/a"}}})");
    // Holds both members, so the pattern on a and the reference on x each have a value to apply
    // to.
    rapidjson::Document document = Parse(R"({"a": "x", "x": 1})");
    // EXPECT_THROW also accepts derived types. std::invalid_argument is not derived from
    // std::runtime_error, so the refusal of a broken input would not satisfy this check.
    EXPECT_THROW(Validator::DocumentValidateBySchema(document, badPattern), std::runtime_error);
    EXPECT_THROW(Validator::DocumentValidateBySchema(document, loop), std::runtime_error);
}

}  // namespace
