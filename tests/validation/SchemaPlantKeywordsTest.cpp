// The plant keywords of the schema engine: unique_members, member_relations
// and modbus_tag. Their verdicts, their reports and their place in the order
// of checks.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "SchemaFixture.h"
#include "validation/SchemaKeywords.h"

namespace {

// Checks the three plant keywords through one parameterized test: tables of schema and document
// pairs go through SchemaCheck, and an expected code of 0 stands for a valid document. Separate
// tests compare complete report texts, since the verdict alone doesn't show which items or members
// were named. Checks on bit_select need a cell that lies outside the JSON document, so they build
// the validator by hand and give it a small in-memory table. The last test ties the error codes to
// the table of own keywords.
struct KeywordCase {
    // Becomes the last part of the test's name, so it must be letters, digits or underscores and
    // must not repeat within one suite.
    const char* title;
    // A std::string rather than a literal pointer, because several schemas and documents are put
    // together at run time.
    std::string schema;
    std::string document;
    int code;  // 0: valid
};

// GoogleTest finds this overload through the namespace of KeywordCase; without it a failing case
// would be printed as raw bytes instead of its title.
void PrintTo(const KeywordCase& c, std::ostream* os) {
    *os << c.title;
}

class PlantKeyword : public testing::TestWithParam<KeywordCase> {};

TEST_P(PlantKeyword, GivesItsVerdict) {
    const KeywordCase& c = GetParam();
    const SchemaOutcome outcome = SchemaCheck(c.schema, c.document);
    // Verdict and code must agree: a row with code 0 has to be valid, and a row with another code
    // has to be refused. The report is streamed so that an unexpected error explains itself.
    EXPECT_EQ(outcome.valid, c.code == 0) << outcome.report;
    EXPECT_EQ(outcome.code, c.code) << outcome.report;
}

const std::string kIoa = R"({"unique_members": ["ioa"]})";
// A flat list of names forms one group: two items clash only if both members are equal. Items with
// the same object_reference but "MX" and "ST" as da_fc pass.
const std::string kPair = R"({"unique_members": ["object_reference", "da_fc"]})";
// With nested lists each inner list is a group judged separately, so a repeated name fails even
// where the ioa values differ.
const std::string kGroups = R"({"unique_members": [["ioa"], ["name"]]})";

// Values are compared as JSON values: 1 equals 1.0 but not the text "1". Items lacking a member of
// the group, and items that are no objects such as 7, take no part. One bad entry switches the
// keyword off as a whole: [1, "ioa"] lets a repeated ioa through. The last case fixes the order:
// items 0 and 1 already repeat ioa 1, yet the 9 at index 2 is reported against maximum 5 (code 3),
// so the keyword is judged after the items themselves, unlike uniqueItems.
INSTANTIATE_TEST_SUITE_P(
    UniqueMembers, PlantKeyword,
    testing::Values(
        KeywordCase{"DistinctValuesPass", kIoa, R"([{"ioa": 1}, {"ioa": 2}, {"ioa": 3}])", 0},
        KeywordCase{"RepeatedValueFails", kIoa, R"([{"ioa": 1}, {"ioa": 2}, {"ioa": 1}])", 27},
        KeywordCase{"IntegerEqualsItsFloat", kIoa, R"([{"ioa": 1}, {"ioa": 1.0}])", 27},
        KeywordCase{"TextIsNotTheNumber", kIoa, R"([{"ioa": 1}, {"ioa": "1"}])", 0},
        KeywordCase{"ItemsWithoutTheMemberAreLeftOut", kIoa, R"([{"x": 1}, {"x": 1}, 7, {"ioa": 1}])", 0},
        KeywordCase{"PairRepeatedFails", kPair,
                    R"([{"object_reference": "LD0/MMXU1.TotW", "da_fc": "MX"},
                    {"object_reference": "LD0/MMXU1.TotW", "da_fc": "MX"}])",
                    27},
        KeywordCase{"PairWithOneMemberRepeatedPasses", kPair,
                    R"([{"object_reference": "LD0/MMXU1.TotW", "da_fc": "MX"},
                    {"object_reference": "LD0/MMXU1.TotW", "da_fc": "ST"},
                    {"object_reference": "LD0/MMXU2.TotW", "da_fc": "MX"}])",
                    0},
        KeywordCase{"PairMissingOneMemberIsLeftOut", kPair,
                    R"([{"object_reference": "a"}, {"object_reference": "a"}])", 0},
        KeywordCase{"EachGroupOnItsOwn", kGroups, R"([{"ioa": 1, "name": "a"}, {"ioa": 2, "name": "a"}])", 27},
        KeywordCase{"GroupsNotTakenTogether", kGroups, R"([{"ioa": 1, "name": "a"}, {"ioa": 2, "name": "b"}])", 0},
        KeywordCase{"MalformedKeywordConstrainsNothing", R"({"unique_members": [1, "ioa"]})",
                    R"([{"ioa": 1}, {"ioa": 1}])", 0},
        KeywordCase{"ObjectsAreNoArrays", kIoa, R"({"ioa": 1})", 0},
        KeywordCase{"AfterMinItems", R"({"minItems": 3, "unique_members": ["ioa"]})", R"([{"ioa": 1}, {"ioa": 1}])",
                    11},
        KeywordCase{"AfterTheItemsOwnErrors", R"({"items": {"properties": {"ioa": {"maximum": 5}}},
                                              "unique_members": ["ioa"]})",
                    R"([{"ioa": 1}, {"ioa": 1}, {"ioa": 9}])", 3}),
    [](const testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.title); });

// The factor [2, 3] is a fraction applied to the other member: w <= k * 2 / 3. With k = 12 the
// limit is 8, so w = 8 passes and w = 9 fails. The second relation has no factor and compares t2
// with t1 directly.
const std::string kWindow = R"({"member_relations": [
    {"member": "w", "compare": "<=", "other": "k", "factor": [2, 3]},
    {"member": "t2", "compare": "<", "other": "t1"}]})";

// The two long numbers demand exact integer arithmetic. For k = 9223372036854775807, twice k is
// 18446744073709551614; three times 6148914691236517204 is 18446744073709551612 and passes, while
// one more gives 18446744073709551615 and fails. As doubles the two w values would be the same
// number. A relation is left out if a member is missing or no number, if its compare text is
// unknown or if its factor contains 0. The last two cases place the keyword after the members' own
// errors and after required.
INSTANTIATE_TEST_SUITE_P(
    MemberRelations, PlantKeyword,
    testing::Values(
        KeywordCase{"WAtTwoThirdsOfK", kWindow, R"({"w": 8, "k": 12})", 0},
        KeywordCase{"WAboveTwoThirdsOfK", kWindow, R"({"w": 9, "k": 12})", 28},
        KeywordCase{"TwoThirdsExactWithoutRounding", kWindow,
                    R"({"w": 6148914691236517204, "k": 9223372036854775807})", 0},
        KeywordCase{"OneAboveTwoThirdsAtTheTopOfTheRange", kWindow,
                    R"({"w": 6148914691236517205, "k": 9223372036854775807})", 28},
        KeywordCase{"T2BelowT1", kWindow, R"({"t2": 10, "t1": 15})", 0},
        KeywordCase{"T2EqualToT1", kWindow, R"({"t2": 15, "t1": 15})", 28},
        KeywordCase{"FloatsCompareToo", kWindow, R"({"t2": 15.5, "t1": 15})", 28},
        KeywordCase{"AMemberMissing", kWindow, R"({"w": 99, "t1": 1})", 0},
        KeywordCase{"AMemberThatIsNoNumber", kWindow, R"({"w": "99", "k": 12})", 0},
        KeywordCase{"GreaterOrEqual", R"({"member_relations": [{"member": "max", "compare": ">=", "other": "min"}]})",
                    R"({"max": 1, "min": 2})", 28},
        KeywordCase{"UnknownCompareIsLeftOut",
                    R"({"member_relations": [{"member": "a", "compare": "=<", "other": "b"}]})",
                    R"({"a": 3, "b": 2})", 0},
        KeywordCase{"ZeroFactorIsLeftOut",
                    R"({"member_relations": [{"member": "a", "compare": "<", "other": "b", "factor": [0, 1]}]})",
                    R"({"a": 3, "b": 2})", 0},
        KeywordCase{"AfterTheMembersOwnErrors",
                    R"({"properties": {"w": {"maximum": 5}}, "member_relations": [
                    {"member": "w", "compare": "<=", "other": "k"}]})",
                    R"({"w": 9, "k": 1})", 3},
        KeywordCase{"AfterRequired",
                    R"({"required": ["name"], "member_relations": [{"member": "w", "compare": "<=", "other": "k"}]})",
                    R"({"w": 9, "k": 1})", 16}),
    [](const testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.title); });

// A job with one tag, the request texts and the value type as given.
std::string JobWithTag(const std::string& job, const std::string& tag, const std::string& type) {
    // The texts are inserted unescaped, so they must contain no quotes or backslashes. The aliases
    // "plc" and "s1" are fixed because WithBitSelect builds its cell key from the same two names.
    return R"({"device_alias": "plc", "jobs": [{"job_todo": ")" + job + R"(", "tags": [{"signal_alias": "s1",
        "tag_job_todo": ")" +
           tag + R"(", "value_type": ")" + type + R"("}]}]})";
}

// The first four entries name members or columns to read; the rest is the width table. Functions
// in bit_functions address single bits, others units of register_bits: a float32 needs 32 / 16 = 2
// registers, a uint16 one register or 16 bits. The function numbers are decimal here but
// hexadecimal in the requests, where 15 is written 0F.
const std::string kTagRule = R"({"modbus_tag": {"request": "tag_job_todo", "job_request": "job_todo",
    "value_type": "value_type", "bit_select": "bit_select",
    "value_bits": {"bool": 1, "uint16": 16, "float32": 32}, "bit_functions": [1, 2, 15], "register_bits": 16}})";
// The rule sits on the tag item, two arrays deep, while the job request it compares with belongs
// to the enclosing job. kTagRule must stay defined above, as this string is built from it during
// static initialization.
const std::string kTagSchema =
    R"({"properties": {"jobs": {"items": {"properties": {"tags": {"items": )" + kTagRule + "}}}}}}";

// A request reads as function, two address bytes and two quantity bytes, in hexadecimal. The job
// 03|00|00|00|0A covers registers 0 to 9: a float32 at address 8 takes 8 and 9 and fits, at
// address 9 it would also need 10 and fails. A tag must also use its job's function and a quantity
// matching its value type; a bool on a 16-bit register fails. Nothing is compared where a part is
// absent or unreadable: a type outside the table, a text like "3;20;1", a tag outside any job or a
// tag without its request.
INSTANTIATE_TEST_SUITE_P(
    ModbusTag, PlantKeyword,
    testing::Values(
        KeywordCase{"InsideItsJob", kTagSchema, JobWithTag("03|00|00|00|0A", "03|00|05|00|01", "uint16"), 0},
        KeywordCase{"AtTheLastRegisterOfItsJob", kTagSchema,
                    JobWithTag("03|00|00|00|0A", "03|00|08|00|02", "float32"), 0},
        KeywordCase{"OneRegisterPastItsJob", kTagSchema, JobWithTag("03|00|00|00|0A", "03|00|09|00|02", "float32"),
                    29},
        KeywordCase{"BeforeItsJob", kTagSchema, JobWithTag("03|00|10|00|0A", "03|00|0F|00|01", "uint16"), 29},
        KeywordCase{"FarOutsideItsJob", kTagSchema, JobWithTag("03|00|00|00|0A", "03|00|14|00|01", "uint16"), 29},
        KeywordCase{"AnotherFunction", kTagSchema, JobWithTag("03|00|00|00|0A", "04|00|00|00|01", "uint16"), 29},
        KeywordCase{"Float32OnOneRegister", kTagSchema, JobWithTag("04|00|00|00|0A", "04|00|00|00|01", "float32"),
                    29},
        KeywordCase{"Uint16OnTwoRegisters", kTagSchema, JobWithTag("04|00|00|00|0A", "04|00|00|00|02", "uint16"), 29},
        KeywordCase{"BoolOnOneCoil", kTagSchema, JobWithTag("0F|00|00|00|08", "0F|00|03|00|01", "bool"), 0},
        KeywordCase{"BoolOnARegister", kTagSchema, JobWithTag("03|00|00|00|08", "03|00|03|00|01", "bool"), 29},
        KeywordCase{"Uint16OnSixteenInputs", kTagSchema, JobWithTag("02|00|00|00|10", "02|00|00|00|10", "uint16"), 0},
        KeywordCase{"ValueTypeOutsideTheTable", kTagSchema, JobWithTag("03|00|00|00|0A", "03|00|00|00|03", "int64"),
                    0},
        KeywordCase{"RequestNotInRequestBytes", kTagSchema, JobWithTag("3;0;10", "3;20;1", "uint16"), 0},
        KeywordCase{"WithoutAJob", R"({"properties": {"tags": {"items": )" + kTagRule + "}}}",
                    R"({"tags": [{"tag_job_todo": "03|00|00|00|02", "value_type": "uint16"}]})", 0},
        KeywordCase{"WithoutItsRequestNothingIsCompared", kTagSchema,
                    R"({"jobs": [{"job_todo": "03|00|00|00|0A", "tags": [{"value_type": "uint16"}]}]})", 0}),
    [](const testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.title); });

TEST(PlantKeywordReports, NameTheItemsTheMembersAndTheFault) {
    // Each pair holds the expected text first and the actual report second; the checks run while
    // the array is being built. instanceRef differs by fault: unique_members points at the array,
    // member_relations at the first member of the relation. modbus_tag points at the request when
    // it lies outside the job, but at the value type when the quantity is wrong, here 32 bits
    // against 1 * 16.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"unique_members":{"duplicates":[0,2],"members":["ioa"],"errorCode":27,)"
         R"("instanceRef":"#/signals","schemaRef":"#/properties/signals"}})",
         SchemaCheck(R"({"properties": {"signals": )" + kIoa + "}}",
                     R"({"signals": [{"ioa": 1}, {"ioa": 2}, {"ioa": 1}]})")
             .report},
        {R"({"member_relations":{"actual":9,"other":"k","otherValue":12,"relation":0,"errorCode":28,)"
         R"("instanceRef":"#/devices/0/w","schemaRef":"#/properties/devices/items"}})",
         SchemaCheck(R"({"properties": {"devices": {"items": )" + kWindow + "}}}",
                     R"({"devices": [{"w": 9, "k": 12}]})")
             .report},
        {R"({"modbus_tag":{"actual":"03|00|14|00|01","expected":"03|00|00|00|0A","jobRef":"#/jobs/0/job_todo",)"
         R"("fault":"outside","errorCode":29,"instanceRef":"#/jobs/0/tags/0/tag_job_todo",)"
         R"("schemaRef":"#/properties/jobs/items/properties/tags/items"}})",
         SchemaCheck(kTagSchema, JobWithTag("03|00|00|00|0A", "03|00|14|00|01", "uint16")).report},
        {R"({"modbus_tag":{"actual":"float32","valueBits":32,"quantity":1,"unitBits":16,"fault":"quantity",)"
         R"("errorCode":29,"instanceRef":"#/jobs/0/tags/0/value_type",)"
         R"("schemaRef":"#/properties/jobs/items/properties/tags/items"}})",
         SchemaCheck(kTagSchema, JobWithTag("04|00|00|00|0A", "04|00|00|00|01", "float32")).report},
    };
    for (const auto& [expected, report] : cases) {
        // A plain text comparison, so the order of the report's members is part of what is tested.
        EXPECT_EQ(report, expected);
    }
}

// Cells of the workbook rows behind a document, as a table.
class TableCells : public SchemaRowCells {
public:
    explicit TableCells(std::map<std::string, std::string> cells) : cells_(std::move(cells)) {}
    // Tells a missing cell from an empty one: no entry gives nullopt, an entry with empty text
    // gives an empty view. The view points into cells_, so it must not be used after this table is
    // gone.
    std::optional<std::string_view> SignalCell(std::string_view device, std::string_view signal,
                                               const std::string& column) const override {
        // The views are turned into strings first because they can't be joined with + directly;
        // the key has the form "plc/s1/bit_select".
        const auto found = cells_.find(std::string(device) + "/" + std::string(signal) + "/" + column);
        if (found == cells_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    // Owns the texts that the returned views refer to and is not changed after construction, which
    // keeps those views valid.
    std::map<std::string, std::string> cells_;
};

// Runs one tag against a job covering registers 0 to 9, with the bit number supplied as a workbook
// cell. The validator is built here because the cells are passed to its constructor.
SchemaOutcome WithBitSelect(const std::string& type, const std::string& bit, const std::string& tag) {
    const rapidjson::Document schema = SchemaJson(kTagSchema);
    const rapidjson::Document document = SchemaJson(JobWithTag("03|00|00|00|0A", tag, type));
    const CompiledSchema compiled(schema);
    // Declared before the validator, which receives its address, so the table is destroyed after
    // it.
    const TableCells cells({{"plc/s1/bit_select", bit}});
    SchemaValidator validator(compiled, &cells);
    SchemaOutcome outcome;
    // Must come before the two reads below, which return the result of this run.
    outcome.valid = validator.Validate(document);
    outcome.code = validator.ErrorCode();
    outcome.report = SchemaText(validator.ErrorReport());
    return outcome;
}

TEST(PlantKeywordBitSelect, LiesInsideTheValuesWidth) {
    struct Case {
        const char* type;
        const char* bit;
        const char* tag;
        bool valid;
    };
    // Bits count from 0, so the highest one allowed is the width minus 1: 15 for uint16, 31 for
    // float32. The request quantity fits the type in each row (one or two registers), which leaves
    // bit_select as the only thing that can fail.
    const Case cases[] = {
        {"uint16", "0", "03|00|00|00|01", true},    {"uint16", "15", "03|00|00|00|01", true},
        {"uint16", "16", "03|00|00|00|01", false},  {"float32", "31", "03|00|00|00|02", true},
        {"float32", "32", "03|00|00|00|02", false}, {"uint16", "999999999", "03|00|00|00|01", false},
        {"uint16", "1x", "03|00|00|00|01", true},  // no number: the cell check while building tells it
        {"uint16", "", "03|00|00|00|01", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithBitSelect(c.type, c.bit, c.tag).valid, c.valid) << c.type << " bit " << c.bit;
    }
    // The bit number has no place in the document, so instanceRef stops at the tag and "column"
    // says where the value was read.
    EXPECT_EQ(WithBitSelect("uint16", "16", "03|00|00|00|01").report,
              R"({"modbus_tag":{"actual":"16","column":"bit_select","valueType":"uint16","valueBits":16,)"
              R"("fault":"bit_select","errorCode":29,"instanceRef":"#/jobs/0/tags/0",)"
              R"("schemaRef":"#/properties/jobs/items/properties/tags/items"}})");
}

TEST(PlantKeywordBitSelect, ColumnsTheSchemaReadsBesideTheDocument) {
    // The column is found although the rule is nested below two levels of properties and items; a
    // schema without modbus_tag yields an empty list.
    EXPECT_EQ(SchemaRowColumns(SchemaJson(kTagSchema)), std::vector<std::string>{"bit_select"});
    EXPECT_TRUE(SchemaRowColumns(SchemaJson(kIoa)).empty());
}

// The table of our own keywords is what a schema check reads to tell a known
// keyword from a misspelt one: every error kind of our own must be in it.
TEST(OwnKeywords, EveryErrorKindOfOurOwnIsATableCheck) {
    // The list is written out by hand, so a new error kind of our own is covered only once it is
    // added here.
    for (const ValidateErrorCode code : {ValidateErrorCode::kModular, ValidateErrorCode::kUniqueMembers,
                                         ValidateErrorCode::kMemberRelations, ValidateErrorCode::kModbusTag}) {
        const std::string_view keyword = ValidateErrorKeyword(static_cast<int>(code));
        const auto found = std::find_if(kOwnKeywords.begin(), kOwnKeywords.end(),
                                        [&](const OwnKeyword& own) { return own.name == keyword; });
        // Stops before found is dereferenced below; the end iterator has no kind to read.
        ASSERT_NE(found, kOwnKeywords.end()) << keyword;
        EXPECT_EQ(found->kind, OwnKeywordKind::kCheck) << keyword;
    }
}

}  // namespace
