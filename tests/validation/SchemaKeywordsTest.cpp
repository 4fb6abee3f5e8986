// Keyword behaviour of the schema engine beyond the conformance suite: the
// keyword "modular", references, loops and depth, regular expressions, and
// the places where it follows its reference validator rather than draft 4.

#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SchemaFixture.h"

namespace {

using ::testing::HasSubstr;

// Schema and document are kept as JSON text and parsed for each row, so rows share no state and
// can be added or reordered freely.
struct VerdictCase {
    const char* schema;
    const char* document;
    bool valid;
};

// Checks the half-open range from begin to end. The trace puts the schema and document texts into
// a failure message, which would otherwise not tell which row failed.
void ExpectVerdicts(const VerdictCase* begin, const VerdictCase* end) {
    for (const VerdictCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->schema) + " with " + c->document);
        EXPECT_EQ(SchemaCheck(c->schema, c->document).valid, c->valid);
    }
}

// The keyword divides its own number by the instance, the reverse of multipleOf: 60 modulo 12 is
// 0, so 12 passes. The sign of the instance makes no difference.
TEST(SchemaModular, DivisorsOfTheNumberPass) {
    for (const char* divisor : {"1", "2", "3", "4", "5", "6", "10", "12", "15", "20", "30", "60"}) {
        EXPECT_TRUE(SchemaCheck(R"({"modular":60})", divisor).valid) << divisor;
        EXPECT_TRUE(SchemaCheck(R"({"modular":60})", std::string("-") + divisor).valid) << divisor;
    }
}

// Only an integer instance against a non-negative integer "modular" is tested: 60 modulo 7 is 4,
// so 7 fails, while 7.0, "7" and a "modular" of 60.0 or -60 let everything through. The large
// values lie at the ends of the signed and unsigned 64-bit ranges: 9223372036854775808 is
// divisible by -9223372036854775808, whose magnitude does not fit a signed 64-bit integer.
const VerdictCase kModular[] = {
    {R"({"modular":60})", "7", false},
    {R"({"modular":60})", "120", false},  // 60 modulo 120 is 60
    {R"({"modular":60})", "0", false},    // 0 divides nothing: fails, never divides by zero
    {R"({"modular":0})", "0", false},
    {R"({"modular":0})", "7", true},     // 0 modulo 7 is 0
    {R"({"modular":60})", "7.5", true},  // floats are never tested
    {R"({"modular":60})", "4.0", true},
    {R"({"modular":60})", "7.0", true},
    {R"({"modular":-60})", "7", true},  // stored, never tested
    {R"({"modular":2.5})", "7", true},
    {R"({"modular":60.0})", "7", true},
    {R"({"modular":60})", R"("7")", true},
    {R"({"modular":9223372036854775808})", "-9223372036854775808", true},
    {R"({"modular":18446744073709551615})", "18446744073709551615", true},
    {R"({"modular":60})", "18446744073709551615", false},
};

TEST(SchemaModular, EdgeCases) {
    ExpectVerdicts(std::begin(kModular), std::end(kModular));
}

// The instance passes "type" first, so the error is that of "modular". The report keeps the sign
// of the instance, and schemaRef points to the schema holding the keyword, not to the keyword
// itself. Members are compared as text, so their order counts too.
TEST(SchemaModular, ReportOfAFailingInstance) {
    const SchemaOutcome outcome =
        SchemaCheck(R"({"properties":{"n":{"type":"integer","modular":60}}})", R"({"n":-7})");
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(
        outcome.report,
        R"({"modular":{"actual":-7,"expected":60,"errorCode":2,"instanceRef":"#/n","schemaRef":"#/properties/n"}})");
}

// Several rows would come out wrong in double arithmetic. 9223372036854775807 and
// 9223372036854775808 round to the same double, so the first row needs an integer comparison.
// 18446744073709551614 leaves 2 when divided by 3. For decimals 0.3 / 0.1 is slightly below 3 and
// must pass, while 19.995 / 0.01 is about 1999.5 and must fail. The row with 100000000000.5 keeps
// the allowed rounding from growing with the value until it swallows a half.
const VerdictCase kNumbers[] = {
    // Integers compare exactly, across the signed and unsigned ranges.
    {R"({"maximum":9223372036854775807})", "9223372036854775808", false},
    {R"({"maximum":18446744073709551615})", "18446744073709551615", true},
    {R"({"maximum":18446744073709551615})", "-1", true},
    {R"({"minimum":-1})", "18446744073709551615", true},
    {R"({"minimum":-9223372036854775808,"exclusiveMinimum":true})", "-9223372036854775808", false},
    {R"({"minimum":0.5})", "0", false},
    {R"({"maximum":1e300})", "18446744073709551615", true},
    // Integral multiples compare exactly; decimal ones within rounding.
    {R"({"multipleOf":3})", "-9223372036854775806", true},
    {R"({"multipleOf":3})", "18446744073709551615", true},
    {R"({"multipleOf":3})", "18446744073709551614", false},
    {R"({"multipleOf":0.01})", "19.99", true},
    {R"({"multipleOf":0.01})", "19.995", false},
    {R"({"multipleOf":0.1})", "0.3", true},
    {R"({"multipleOf":1})", "100000000000.5", false},
    {R"({"multipleOf":2})", "4.0", true},
    {R"({"multipleOf":0})", "7", true},  // not a valid divisor: ignored
};

TEST(SchemaNumbers, LimitsAndMultiples) {
    ExpectVerdicts(std::begin(kNumbers), std::end(kNumbers));
}

// An unresolved reference accepts everything, so a row expecting true cannot show that a reference
// was followed. The rows for pointers and "id" scopes therefore use a document that the target
// refuses, such as "x" against an integer. "a%20b" has to be decoded to find the member "a b", and
// "#/required/0" leads to a string, which is no schema.
const VerdictCase kReferences[] = {
    // A reference to another document is not followed: it accepts everything.
    {R"({"properties":{"a":{"$ref":"other.json#/definitions/x"}}})", R"({"a":1})", true},
    {R"({"id":"http://example.com/root.json","properties":{"a":{"$ref":"http://example.com/other.json"}}})",
     R"({"a":1})", true},
    // Within the document: pointers, "id" scopes, the root by its own id.
    {R"({"definitions":{"n":{"type":"integer"}},"items":{"$ref":"#/definitions/n"}})", R"([1,"x"])", false},
    {R"({"id":"http://example.com/root.json","definitions":{"n":{"id":"num.json","type":"integer"}},)"
     R"("items":{"$ref":"num.json"}})",
     R"([1,"x"])", false},
    {R"({"id":"http://example.com/root.json","definitions":{"n":{"id":"#num","type":"integer"}},)"
     R"("items":{"$ref":"#num"}})",
     R"(["x"])", false},
    {R"({"id":"http://example.com/dir/root.json","definitions":{"n":{"type":"integer"}},)"
     R"("items":{"$ref":"root.json#/definitions/n"}})",
     R"(["x"])", false},
    {R"({"definitions":{"a b":{"type":"integer"}},"items":{"$ref":"#/definitions/a%20b"}})", R"(["x"])", false},
    // A pointer to nothing, or to something that is not a schema, accepts everything.
    {R"({"items":{"$ref":"#/definitions/none"}})", R"(["x"])", true},
    {R"({"required":["a"],"items":{"$ref":"#/required/0"}})", R"(["x"])", true},
    // Recursion that moves into the document is no loop.
    {R"({"type":"object","properties":{"child":{"$ref":"#"}},"additionalProperties":false})",
     R"({"child":{"child":{"child":{}}}})", true},
    {R"({"type":"object","properties":{"child":{"$ref":"#"}},"additionalProperties":false})",
     R"({"child":{"child":{"x":1}}})", false},
};

TEST(SchemaReferences, Resolution) {
    ExpectVerdicts(std::begin(kReferences), std::end(kReferences));
}

// Each schema comes back to itself while still looking at the same value, through a plain
// reference, a pair of references, allOf, anyOf with not, or dependencies. The document needs the
// member x to trigger the dependency, and being an object it fails the "string" branch, so that
// anyOf goes on to the looping one.
TEST(SchemaReferences, LoopsThrowInsteadOfRecursing) {
    const char* const loops[] = {
        R"({"$ref":"#"})",
        R"({"definitions":{"a":{"$ref":"#/definitions/b"},"b":{"$ref":"#/definitions/a"}},"$ref":"#/definitions/a"})",
        R"({"allOf":[{"$ref":"#"}]})",
        R"({"definitions":{"a":{"anyOf":[{"type":"string"},{"not":{"$ref":"#/definitions/a"}}]}},"$ref":"#/definitions/a"})",
        R"({"dependencies":{"x":{"$ref":"#"}}})",
    };
    for (const char* schema : loops) {
        SCOPED_TRACE(schema);
        // The message is checked too, hence a catch instead of EXPECT_THROW. A schema that does
        // not parse throws std::invalid_argument, which is not a std::runtime_error, so a typo
        // cannot pass for a loop.
        try {
            SchemaCheck(schema, R"({"x":1})");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("Schema reference loop at #"));
        }
    }
}

// Compiling a schema with a loop succeeds, and the error comes only when a value is validated
// against the looping part. The document with y never gets there, the one with x does.
TEST(SchemaReferences, LoopOnlyThrowsWhereValidationReachesIt) {
    const char* schema =
        R"({"definitions":{"a":{"$ref":"#/definitions/a"}},"properties":{"x":{"$ref":"#/definitions/a"}}})";
    EXPECT_TRUE(SchemaCheck(schema, R"({"y":1})").valid);
    EXPECT_THROW(SchemaCheck(schema, R"({"x":1})"), std::runtime_error);
}

// The schema refers to itself for the items, so each of the 5000 nested arrays takes validation
// one level further down. This is no reference loop, since the value changes each time, and only
// the depth limit ends it.
TEST(SchemaDepth, DeepDocumentEndsWithAnError) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    try {
        SchemaCheck(R"({"items":{"$ref":"#"}})", deep);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("nesting deeper than 1000 levels"));
    }
    // A schema that does not descend leaves the depth alone.
    EXPECT_TRUE(SchemaCheck(R"({"type":"array"})", deep).valid);
}

// Wraps the empty schema in the given number of "not": 2 gives {"not":{"not":{}}}. The braces
// closed at the end must equal the levels opened in the loop.
std::string NestedNot(int levels) {
    std::string schema;
    for (int i = 0; i < levels; ++i) {
        schema += R"({"not":)";
    }
    return schema + "{}" + std::string(static_cast<std::size_t>(levels), '}');
}

// Here the compiler refuses, before any document is involved. The text is parsed outside the try
// block, so only an error from compiling can satisfy the test.
TEST(SchemaDepth, DeepSchemaIsRefusedWithAnError) {
    const rapidjson::Document schema = SchemaJson(NestedNot(20000));
    try {
        CompiledSchema compiled(schema);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Schema nested deeper than 1000 levels at #/not/not/not"));
    }
    // The empty schema accepts 1 and every "not" turns the verdict round, so 500 levels accept and
    // 501 refuse. Both stay under the limit and show that nested schemas below it are really
    // evaluated.
    EXPECT_TRUE(SchemaCheck(NestedNot(500), "1").valid);  // an even number of "not"
    EXPECT_FALSE(SchemaCheck(NestedNot(501), "1").valid);
}

// Patterns are compiled together with the schema, so a bad one is reported without validating
// anything. The place is a URI fragment, in which the "[" of the property name appears as %5B.
TEST(SchemaRegex, PatternThatDoesNotCompileNamesItsPlace) {
    const struct {
        const char* schema;
        const char* place;
    } cases[] = {
        {R"({"properties":{"ip":{"pattern":"^(\\d+$"}}})", "#/properties/ip/pattern"},
        {R"({"patternProperties":{"a[":{}}})", "#/patternProperties/a%5B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schema);
        const rapidjson::Document schema = SchemaJson(c.schema);
        try {
            CompiledSchema compiled(schema);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.place));
            // The message also quotes the expression as the engine sees it, after JSON unescaping:
            // the doubled backslash in the schema text has become a single one.
            EXPECT_THAT(e.what(), HasSubstr(schema.HasMember("properties") ? "\"^(\\d+$\"" : "\"a[\""));
        }
    }
}

// Each expression passes through JSON unescaping before the engine reads it, so "\\d" in a schema
// is the class \d. In the "^a$" row the document is an "a" followed by a newline, which engines
// that let "$" match before a final newline would accept. The character é takes two bytes in UTF-8
// but must count as one, so "^.$" matches and "^.{2}$" does not.
const VerdictCase kPatterns[] = {
    {R"({"pattern":"b"})", R"("abc")", true},         // a search, not anchored
    {R"({"pattern":"^\\d{3}$"})", R"("123")", true},  // ECMA-262 classes
    {R"({"pattern":"^\\d{3}$"})", R"("12a")", false},   {R"({"pattern":"^\\w+$"})", R"("ab_1")", true},
    {R"({"pattern":"^a$"})", "\"a\\n\"", false},         // "$" only at the very end
    {R"({"pattern":"^\\u00e9$"})", "\"\u00e9\"", true},  // \uXXXX escapes
    {R"({"pattern":"^.$"})", "\"\u00e9\"", true},        // UTF-8: one character
    {R"({"pattern":"^.{2}$"})", "\"\u00e9\"", false},
};

TEST(SchemaRegex, EcmaStyleSearchOverUtf8) {
    ExpectVerdicts(std::begin(kPatterns), std::end(kPatterns));
}

// A matcher that recurses for each repetition of the group could run out of stack on 200000
// characters. The second text ends in "c", so it must come out as a plain mismatch after the whole
// run of "a" has been read, not as an error.
TEST(SchemaRegex, LongSubjectDoesNotExhaustTheMatcher) {
    const std::string text(200000, 'a');
    EXPECT_TRUE(SchemaCheck(R"({"pattern":"^(a|b)*$"})", "\"" + text + "\"").valid);
    EXPECT_FALSE(SchemaCheck(R"({"pattern":"^(a|b)*$"})", "\"" + text + "c\"").valid);
}

// Numbers are equal by value, so 1 equals 1.0 and 0 equals -0.0, but a number never equals a
// string or a boolean. Members of an object may come in any order, elements of an array may not.
// 18446744073709551615 and 18446744073709551614 are the same double, so telling them apart takes
// an integer comparison.
const VerdictCase kEquality[] = {
    {R"({"enum":[1]})", "1.0", true},
    {R"({"enum":["3"]})", "3", false},
    {R"({"enum":[3]})", R"("3")", false},
    {R"({"enum":[{"a":1,"b":[1,2]}]})", R"({"b":[1,2],"a":1})", true},
    {R"({"enum":[{"a":1,"b":[1,2]}]})", R"({"b":[2,1],"a":1})", false},
    {R"({"enum":[false]})", "0", false},
    {R"({"enum":[null]})", "false", false},
    {R"({"enum":[18446744073709551615]})", "18446744073709551614", false},
    {R"({"uniqueItems":true})", R"([{"a":1,"b":2},{"b":2,"a":1}])", false},
    {R"({"uniqueItems":true})", R"([[1,2],[2,1],1,true,"1",null,{}])", true},
    {R"({"uniqueItems":true})", "[0,-0.0]", false},
};

TEST(SchemaEquality, EnumAndUniqueItems) {
    ExpectVerdicts(std::begin(kEquality), std::end(kEquality));
}

// Where the reference validator departs from draft 4, the engine follows it.
const VerdictCase kDepartures[] = {
    // Names only in "required" or "dependencies" are known properties.
    {R"({"required":["a"],"additionalProperties":false})", R"({"a":1})", true},
    {R"({"dependencies":{"a":["b"]},"additionalProperties":false})", R"({"a":1,"b":2})", true},
    {R"({"dependencies":{"a":["b"]},"additionalProperties":false})", R"({"c":1})", false},
    // A name matching patternProperties, with an additionalProperties schema, fails only when it fails both.
    {R"({"patternProperties":{"^x":{"type":"string"}},"additionalProperties":{"type":"integer"}})", R"({"x":1})",
     true},
    {R"({"patternProperties":{"^x":{"type":"string"}},"additionalProperties":{"type":"integer"}})", R"({"x":true})",
     false},
    {R"({"patternProperties":{"^x":{"type":"string"}},"additionalProperties":{"type":"integer"}})", R"({"y":"s"})",
     false},
    // A property matching a pattern must satisfy both schemas.
    {R"({"properties":{"x":{"minLength":2}},"patternProperties":{"^x":{"type":"string"}}})", R"({"x":"a"})", false},
    // An empty "items" array constrains nothing, additionalItems included.
    {R"({"items":[],"additionalItems":false})", "[1,2]", true},
};

// For {"x":1} the name matches "^x" but the value is no string. It still passes, because the
// additionalProperties schema accepts an integer; true fails both and is refused. The name y
// matches no pattern, so for it the additionalProperties schema alone decides.
TEST(SchemaDepartures, FollowTheReferenceValidator) {
    ExpectVerdicts(std::begin(kDepartures), std::end(kDepartures));
}

// The text is plainly no IPv4 address and is accepted all the same, so a schema that must restrict
// the form of a string needs "pattern".
TEST(SchemaDepartures, FormatAssertsNothing) {
    EXPECT_TRUE(SchemaCheck(R"({"format":"ipv4"})", R"("not an address")").valid);
}

}  // namespace
