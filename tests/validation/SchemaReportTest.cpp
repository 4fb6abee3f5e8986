// The error report of the schema engine, compared as JSON text: one case of
// every error kind, then the details of its members.

#include <gtest/gtest.h>

#include "SchemaFixture.h"

namespace {

// Compares the engine's error reports with the exact JSON text expected. Two tables share one row
// type and the same steps through SchemaCheck: the first goes through the error codes, the second
// covers details such as value formatting, "$ref", pointer escaping and the order of missing
// names. The remaining tests check that a valid document clears an earlier error, and that error
// numbers map to their keyword texts.
struct ReportCase {
    const char* schema;
    const char* document;
    // The overall code of the outcome. It can differ from the errorCode inside the report: the
    // patternProperties row expects 18 here, while its text holds only the type error 21 of the
    // failing member schema.
    int code;
    // Compared character by character, so the order of members, the lack of spaces and the form of
    // numbers all count.
    const char* report;
};

// One failing document per error kind, in code order.
const ReportCase kReports[] = {
    {R"({"multipleOf":3})", "7", 1,
     R"({"multipleOf":{"actual":7,"expected":3,"errorCode":1,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"modular":60})", "7", 2,
     R"({"modular":{"actual":7,"expected":60,"errorCode":2,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"properties":{"a":{"maximum":5}}})", R"({"a":6})", 3,
     R"({"maximum":{"actual":6,"expected":5,"errorCode":3,"instanceRef":"#/a","schemaRef":"#/properties/a"}})"},
    {R"({"maximum":5,"exclusiveMaximum":true})", "5", 4,
     R"({"maximum":{"actual":5,"expected":5,"exclusiveMaximum":true,"errorCode":4,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"minimum":1.5})", "1", 5,
     R"({"minimum":{"actual":1.0,"expected":1.5,"errorCode":5,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"minimum":0,"exclusiveMinimum":true})", "0", 6,
     R"({"minimum":{"actual":0,"expected":0,"exclusiveMinimum":true,"errorCode":6,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"maxLength":2})", R"("abc")", 7,
     R"({"maxLength":{"actual":"abc","expected":2,"errorCode":7,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"minLength":3})", "\"\u00e9\u00e9\"", 8,
     "{\"minLength\":{\"actual\":\"\u00e9\u00e9\",\"expected\":3,\"errorCode\":8,\"instanceRef\":\"#\",\"schemaRef\":\"#\"}}"},
    {R"({"items":{"pattern":"^\\d+$"}})", R"(["12","12a"])", 9,
     R"({"pattern":{"actual":"12a","errorCode":9,"instanceRef":"#/1","schemaRef":"#/items"}})"},
    {R"({"maxItems":1})", "[1,2]", 10,
     R"({"maxItems":{"actual":2,"expected":1,"errorCode":10,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"properties":{"ips":{"minItems":2}}})", R"({"ips":["a"]})", 11,
     R"({"minItems":{"actual":1,"expected":2,"errorCode":11,"instanceRef":"#/ips","schemaRef":"#/properties/ips"}})"},
    {R"({"uniqueItems":true})", "[1,2,1.0]", 12,
     R"({"uniqueItems":{"duplicates":[0,2],"errorCode":12,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"items":[{}],"additionalItems":false})", "[1,2]", 13,
     R"({"additionalItems":{"disallowed":1,"errorCode":13,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"maxProperties":1})", R"({"a":1,"b":2})", 14,
     R"({"maxProperties":{"actual":2,"expected":1,"errorCode":14,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"minProperties":2})", R"({"a":1})", 15,
     R"({"minProperties":{"actual":1,"expected":2,"errorCode":15,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"properties":{"b":{},"a":{}},"required":["z","a","b"]})", "{}", 16,
     R"({"required":{"missing":["b","a","z"],"errorCode":16,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"properties":{"a":{}},"additionalProperties":false})", R"({"a":1,"b c":2})", 17,
     R"({"additionalProperties":{"disallowed":"b c","errorCode":17,"instanceRef":"#","schemaRef":"#"}})"},
    // patternProperties merges the reports of the failing schemas.
    {R"({"patternProperties":{"^x":{"type":"string"}}})", R"({"x1":5})", 18,
     R"({"type":{"expected":["string"],"actual":"integer","errorCode":21,"instanceRef":"#/x1","schemaRef":"#/patternProperties/%5Ex"}})"},
    {R"({"dependencies":{"a":["c","b"],"d":{"required":["e"]}}})", R"({"a":1,"d":2})", 19,
     R"({"dependencies":{"errors":{)"
     R"("a":{"required":{"missing":["c","b"],"errorCode":16,"instanceRef":"#","schemaRef":"#/dependencies/a"}},)"
     R"("d":{"required":{"missing":["e"],"errorCode":16,"instanceRef":"#","schemaRef":"#/dependencies/d"}}},)"
     R"("errorCode":19,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"enum":[1,"3"]})", "3", 20, R"({"enum":{"errorCode":20,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"type":["number","string","null"]})", "true", 21,
     R"({"type":{"expected":["null","string","number"],"actual":"boolean","errorCode":21,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"oneOf":[{"type":"string"},{"minimum":5}]})", "3", 22,
     R"({"oneOf":{"errors":[)"
     R"({"type":{"expected":["string"],"actual":"integer","errorCode":21,"instanceRef":"#","schemaRef":"#/oneOf/0"}},)"
     R"({"minimum":{"actual":3,"expected":5,"errorCode":5,"instanceRef":"#","schemaRef":"#/oneOf/1"}}],)"
     R"("errorCode":22,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"oneOf":[{"type":"integer"},{"minimum":2},{"type":"string"}]})", "3", 23,
     R"({"oneOf":{"errors":[{},{},)"
     R"({"type":{"expected":["string"],"actual":"integer","errorCode":21,"instanceRef":"#","schemaRef":"#/oneOf/2"}}],)"
     R"("errorCode":23,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"allOf":[{},{"maximum":1}]})", "2", 24,
     R"({"allOf":{"errors":[{},{"maximum":{"actual":2,"expected":1,"errorCode":3,"instanceRef":"#","schemaRef":"#/allOf/1"}}],)"
     R"("errorCode":24,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"anyOf":[{"type":"null"},{"maxLength":1}]})", R"("ab")", 25,
     R"({"anyOf":{"errors":[)"
     R"({"type":{"expected":["null"],"actual":"string","errorCode":21,"instanceRef":"#","schemaRef":"#/anyOf/0"}},)"
     R"({"maxLength":{"actual":"ab","expected":1,"errorCode":7,"instanceRef":"#","schemaRef":"#/anyOf/1"}}],)"
     R"("errorCode":25,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"not":{"type":"integer"}})", "1", 26, R"({"not":{"errorCode":26,"instanceRef":"#","schemaRef":"#"}})"},
};

// Some rows settle more than their keyword. The two accented letters take four bytes in UTF-8 but
// fail minLength 3, so length counts characters. An integer 1 below the minimum 1.5 is reported as
// 1.0, as the limit is a float. For oneOf, code 22 means that no branch matched and 23 that more
// than one did: 3 satisfies both "integer" and minimum 2. Branches that matched show up as {} in
// "errors", which keeps each position equal to the branch's index.
TEST(SchemaReport, OneCaseOfEveryKind) {
    for (const ReportCase& c : kReports) {
        // The rows have no title, so the schema text identifies the failing one.
        SCOPED_TRACE(c.schema);
        const SchemaOutcome outcome = SchemaCheck(c.schema, c.document);
        EXPECT_FALSE(outcome.valid);
        // EXPECT rather than ASSERT lets the loop carry on, so one run shows each row that fails.
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.report, c.report);
    }
}

TEST(SchemaReport, ValidDocumentLeavesAnEmptyReport) {
    const rapidjson::Document schema = SchemaJson(R"({"type":"object","required":["a"]})");
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled);
    // Fails on purpose, with "a" missing, so that the validator holds an error before the valid
    // document arrives.
    ASSERT_FALSE(validator.Validate(SchemaJson("{}")));
    EXPECT_TRUE(validator.Validate(SchemaJson(R"({"a":1})")));
    // Validate must have reset both the code and the report; a leftover from the first call would
    // show here or in the next line.
    EXPECT_EQ(validator.ErrorCode(), 0);
    EXPECT_EQ(SchemaText(validator.ErrorReport()), "{}");
}

// Each row: schema, document, report.
const ReportCase kDetails[] = {
    // Integers and floats are told apart; "number" stands for both.
    {R"({"type":"integer"})", "1.0", 21,
     R"({"type":{"expected":["integer"],"actual":"number","errorCode":21,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"type":["integer","number","object","boolean"]})", R"("x")", 21,
     R"({"type":{"expected":["boolean","object","number"],"actual":"string","errorCode":21,"instanceRef":"#","schemaRef":"#"}})"},
    // An integer limit leaves a float instance as it is, and the other way round.
    {R"({"maximum":3})", "3.5", 3,
     R"({"maximum":{"actual":3.5,"expected":3,"errorCode":3,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"multipleOf":0.5})", "3.25", 1,
     R"({"multipleOf":{"actual":3.25,"expected":0.5,"errorCode":1,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"multipleOf":1.5})", "4", 1,
     R"({"multipleOf":{"actual":4.0,"expected":1.5,"errorCode":1,"instanceRef":"#","schemaRef":"#"}})"},
    // Through "$ref" the target's place is the schemaRef; keywords beside "$ref" are ignored.
    {R"({"definitions":{"port":{"maximum":10}},"properties":{"p":{"$ref":"#/definitions/port","minimum":100}}})",
     R"({"p":11})", 3,
     R"({"maximum":{"actual":11,"expected":10,"errorCode":3,"instanceRef":"#/p","schemaRef":"#/definitions/port"}})"},
    // Reports inside "errors" carry full paths from the root.
    {R"({"properties":{"d":{"items":{"oneOf":[{"properties":{"ip":{"type":"string"}}},{"type":"null"}]}}}})",
     R"({"d":[{"ip":1}]})", 22,
     R"({"oneOf":{"errors":[)"
     R"({"type":{"expected":["string"],"actual":"integer","errorCode":21,"instanceRef":"#/d/0/ip","schemaRef":"#/properties/d/items/oneOf/0/properties/ip"}},)"
     R"({"type":{"expected":["null"],"actual":"object","errorCode":21,"instanceRef":"#/d/0","schemaRef":"#/properties/d/items/oneOf/1"}}],)"
     R"("errorCode":22,"instanceRef":"#/d/0","schemaRef":"#/properties/d/items"}})"},
    // Names are escaped in both pointers: "~" "~0", "/" "~1", other bytes percent-encoded.
    {R"({"additionalProperties":{"items":{"properties":{"x y":{"type":"string"}}}}})", "{\"a/b~c d\":[{\"x y\":1}]}",
     21,
     R"({"type":{"expected":["string"],"actual":"integer","errorCode":21,"instanceRef":"#/a~1b~0c%20d/0/x%20y","schemaRef":"#/additionalProperties/items/properties/x%20y"}})"},
    {R"({"properties":{"\u00e9%":{"type":"string"}}})", "{\"\u00e9%\":1}", 21,
     R"({"type":{"expected":["string"],"actual":"integer","errorCode":21,"instanceRef":"#/%C3%A9%25","schemaRef":"#/properties/%C3%A9%25"}})"},
    // A required property whose schema has a non-empty string default is not missing.
    {R"({"properties":{"a":{"default":"x"},"b":{"default":""},"c":{"default":5}},"required":["a","b","c"]})", "{}",
     16, R"({"required":{"missing":["b","c"],"errorCode":16,"instanceRef":"#","schemaRef":"#"}})"},
    // Missing names: "properties" order, then "required", then "dependencies".
    {R"({"dependencies":{"q":["p","r"]},"required":["r","q"],"properties":{"p":{}}})", R"({"q":1})", 16,
     R"({"required":{"missing":["r"],"errorCode":16,"instanceRef":"#","schemaRef":"#"}})"},
    {R"({"dependencies":{"q":["s","p","r"]},"required":["r"],"properties":{"p":{}}})", R"({"q":1,"r":1})", 19,
     R"({"dependencies":{"errors":{"q":{"required":{"missing":["p","s"],"errorCode":16,"instanceRef":"#","schemaRef":"#/dependencies/q"}}},)"
     R"("errorCode":19,"instanceRef":"#","schemaRef":"#"}})"},
    // additionalProperties and additionalItems name the enclosing object or array.
    {R"({"properties":{"list":{"items":[{"type":"integer"}],"additionalItems":{"type":"string"}}}})",
     R"({"list":[1,2]})", 21,
     R"({"type":{"expected":["string"],"actual":"integer","errorCode":21,"instanceRef":"#/list/1","schemaRef":"#/properties/list/additionalItems"}})"},
};

// Several rows pin an order that does not follow the schema. "expected" lists type names in a
// fixed order, so integer, number, object, boolean comes out as boolean, object, number, with
// integer absorbed by number. Missing names start with those in "properties": the dependency list
// s, p, r reports p before s, and leaves out r because the document has it. Escaping works on
// UTF-8 bytes: "a/b~c d" becomes a~1b~0c%20d, and an accented e becomes %C3%A9.
TEST(SchemaReport, MembersAndPointers) {
    for (const ReportCase& c : kDetails) {
        SCOPED_TRACE(c.schema);
        const SchemaOutcome outcome = SchemaCheck(c.schema, c.document);
        EXPECT_FALSE(outcome.valid);
        // For a failure inside oneOf this is the code of oneOf itself, 22; the branches' own codes
        // appear only within "errors".
        EXPECT_EQ(outcome.code, c.code);
        // Also covers the form of numbers: against multipleOf 1.5 the integer 4 is written 4.0,
        // while 3.5 against the integer maximum 3 stays as it is.
        EXPECT_EQ(outcome.report, c.report);
    }
}

TEST(SchemaReport, KeywordTextOfEveryCode) {
    // The position in this array is the error code, so entries must not be moved or merged.
    // Keywords with two codes appear twice: "maximum" at 3 and 4, "minimum" at 5 and 6, "oneOf" at
    // 22 and 23.
    const char* const expected[] = {
        "null",
        "multipleOf",
        "modular",
        "maximum",
        "maximum",
        "minimum",
        "minimum",
        "maxLength",
        "minLength",
        "pattern",
        "maxItems",
        "minItems",
        "uniqueItems",
        "additionalItems",
        "maxProperties",
        "minProperties",
        "required",
        "additionalProperties",
        "patternProperties",
        "dependencies",
        "enum",
        "type",
        "oneOf",
        "oneOf",
        "allOf",
        "anyOf",
        "not",
        "unique_members",
        "member_relations",
        "modbus_tag",
    };
    // The bound is the array's last index. A new code needs a new entry, a higher bound here and a
    // higher number in the out-of-range check below.
    for (int code = 0; code <= 29; ++code) {
        EXPECT_STREQ(ValidateErrorKeyword(code), expected[code]) << code;
    }
    // Numbers just outside the range at either end give the same text as code 0 instead of reading
    // beyond the known codes.
    EXPECT_STREQ(ValidateErrorKeyword(-1), "null");
    EXPECT_STREQ(ValidateErrorKeyword(30), "null");
    // The tables use bare numbers, so these two lines tie the enumerators to them: an enumerator
    // inserted or removed between kModular and kNot would shift one of the values.
    EXPECT_EQ(static_cast<int>(ValidateErrorCode::kModular), 2);
    EXPECT_EQ(static_cast<int>(ValidateErrorCode::kNot), 26);
}

}  // namespace
