// Which keyword the schema engine reports when a document breaks several:
// validation stops at the first failing keyword in its order of checks.

#include <gtest/gtest.h>

#include "SchemaFixture.h"

namespace {

// Feeds the schema engine documents that violate more than one constraint and pins down which
// violation wins. The rows of a table go through SchemaCheck in one loop, and each outcome is
// compared by error code, by the single keyword in its JSON report and by the place that report
// points at. A second test bypasses SchemaCheck and runs two documents through one validator, so
// that anything left over from the first failure would show in the second report.
struct OrderCase {
    const char* what;
    const char* schema;
    const char* document;
    // Expected error number. The loop also derives the expected keyword from it through
    // ValidateErrorKeyword, so a row doesn't spell the keyword out a second time.
    int code;
    // Pointer to the failing value in the document: "#" is the root, "#/b" its member b and "#/0"
    // the first element of a root array.
    const char* instanceRef;
};

// Most rows set one check against a neighbour: 7 is below the minimum 10 and above the maximum 5,
// and code 5 shows that minimum came first. For arrays the position counts: in [1,1,5] the second
// 1 is reported as a duplicate (12) before the 5 is held against maximum 1, while in [2,2] the
// first 2 already fails maximum (3) at "#/0".
const OrderCase kOrder[] = {
    {"type before the numeric checks", R"({"type":"string","minimum":10})", "1", 21, "#"},
    {"minimum before maximum", R"({"minimum":10,"maximum":5})", "7", 5, "#"},
    {"maximum before multipleOf", R"({"maximum":5,"multipleOf":2})", "7", 3, "#"},
    {"maximum before modular", R"({"maximum":5,"modular":60})", "7", 3, "#"},
    {"multipleOf before modular", R"({"multipleOf":2,"modular":60})", "7", 1, "#"},
    {"minLength before maxLength and pattern", R"({"minLength":5,"pattern":"x"})", R"("ab")", 8, "#"},
    {"maxLength before pattern", R"({"maxLength":1,"pattern":"x"})", R"("ab")", 7, "#"},
    {"own checks before enum", R"({"enum":[1],"minimum":5})", "2", 5, "#"},
    {"enum before allOf", R"({"enum":[1],"allOf":[{"type":"string"}]})", "2", 20, "#"},
    {"allOf before anyOf", R"({"allOf":[{"type":"string"}],"anyOf":[{"type":"string"}]})", "2", 24, "#"},
    {"anyOf before oneOf", R"({"anyOf":[{"type":"string"}],"oneOf":[{"type":"string"}],"not":{}})", "2", 25, "#"},
    {"oneOf before not", R"({"oneOf":[{"type":"string"}],"not":{}})", "2", 22, "#"},
    {"members in document order", R"({"properties":{"a":{"type":"string"},"b":{"type":"string"}}})",
     R"({"b":1,"a":2})", 21, "#/b"},
    {"a member's name against additionalProperties before its value",
     R"({"properties":{"a":{"type":"string"}},"additionalProperties":false})", R"({"b":1,"a":2})", 17, "#"},
    {"an earlier member's value before a later name",
     R"({"properties":{"a":{"type":"string"}},"additionalProperties":false})", R"({"a":2,"b":1})", 21, "#/a"},
    {"a member's error before required", R"({"required":["z"],"properties":{"a":{"type":"string"}}})", R"({"a":1})",
     21, "#/a"},
    {"a member's oneOf before the object's end checks",
     R"({"properties":{"a":{"oneOf":[{"type":"string"}]}},"required":["b"]})", R"({"a":1})", 22, "#/a"},
    {"required before minProperties", R"({"required":["z"],"minProperties":3})", R"({"a":1})", 16, "#"},
    {"minProperties before dependencies", R"({"minProperties":3,"dependencies":{"a":["b"]}})", R"({"a":1})", 15, "#"},
    {"maxProperties before dependencies", R"({"maxProperties":0,"dependencies":{"a":["b"]}})", R"({"a":1})", 14, "#"},
    {"the object's end checks before its enum", R"({"required":["z"],"enum":[{}]})", R"({"a":1})", 16, "#"},
    {"an element's error before minItems", R"({"items":{"type":"string"},"minItems":3})", "[1]", 21, "#/0"},
    {"an element's error before uniqueItems", R"({"items":{"maximum":1},"uniqueItems":true})", "[2,2]", 3, "#/0"},
    {"uniqueItems after the duplicate, before later elements", R"({"items":{"maximum":1},"uniqueItems":true})",
     "[1,1,5]", 12, "#"},
    {"additionalItems at its element", R"({"items":[{"type":"string"}],"additionalItems":false,"minItems":5})",
     R"(["a",1])", 13, "#"},
    {"an earlier element before additionalItems", R"({"items":[{"type":"string"}],"additionalItems":false})", "[1,2]",
     21, "#/0"},
    {"minItems before enum", R"({"minItems":2,"enum":[[1,2]]})", "[1]", 11, "#"},
};

TEST(SchemaOrder, FirstFailingKeywordIsReported) {
    for (const OrderCase& c : kOrder) {
        // The rows share one test, so the trace text is what tells a reader which row failed.
        SCOPED_TRACE(c.what);
        const SchemaOutcome outcome = SchemaCheck(c.schema, c.document);
        EXPECT_FALSE(outcome.valid);
        EXPECT_EQ(outcome.code, c.code);
        const rapidjson::Document report = SchemaJson(outcome.report);
        // Has to be an ASSERT: the lines below dereference MemberBegin(), which an empty report
        // would not have. A failure here ends the test, so later rows are not run.
        ASSERT_EQ(report.MemberCount(), 1u) << outcome.report;
        // The keyword alone would not be enough, since codes 3 and 4 both read "maximum"; the
        // comparison of the number above tells them apart.
        EXPECT_STREQ(report.MemberBegin()->name.GetString(), ValidateErrorKeyword(c.code));
        EXPECT_STREQ(report.MemberBegin()->value["instanceRef"].GetString(), c.instanceRef);
    }
}

TEST(SchemaOrder, ValidatorIsReusableAcrossDocuments) {
    const rapidjson::Document schema = SchemaJson(R"({"items":{"maximum":3}})");
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled);
    // The 5 at index 1 exceeds 3 and leaves an error behind in the validator for the next call to
    // replace.
    ASSERT_FALSE(validator.Validate(SchemaJson("[1,5]")));
    EXPECT_EQ(validator.ErrorCode(), 3);
    // The parsed document is a temporary that is gone after this statement, so the report read
    // below must not depend on it.
    ASSERT_FALSE(validator.Validate(SchemaJson("[1,2,9]")));
    // Comparing the full text shows that value 9 and index 2 come from the second document, with
    // nothing kept of the 5 at index 1.
    EXPECT_EQ(SchemaText(validator.ErrorReport()),
              R"({"maximum":{"actual":9,"expected":3,"errorCode":3,"instanceRef":"#/2","schemaRef":"#/items"}})");
}

}  // namespace
