// Validating past failing array items: each failing item gives its first
// error to the sink in document order, and only an error outside every
// failing item ends the validation.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SchemaFixture.h"
#include "validation/SchemaValidator.h"

namespace {

// Separates the errors that validation goes past, in items, from the one that stops it, in ending.
// A case can have both, and failing items alone leave ending at 0.
struct ItemsCase {
    const char* title;
    std::string schema;
    std::string document;
    std::vector<std::pair<int, std::string>> items;  // code and instanceRef, in the order given
    int ending;                                      // code of the error that ended it, 0: none
};

void PrintTo(const ItemsCase& c, std::ostream* os) {
    *os << c.title;
}

class ValidateItems : public testing::TestWithParam<ItemsCase> {};

// A report holds one member named after the failed keyword, so the first member is taken without
// knowing that name. The report must not be empty, because the first member is read unchecked.
std::string InstanceRef(const rapidjson::Value& report) {
    const rapidjson::Value& reference = report.MemberBegin()->value["instanceRef"];
    return std::string(reference.GetString(), reference.GetStringLength());
}

// Runs ValidateItems and then Validate on the same validator, so it also shows that the second run
// starts afresh and keeps no error code from the first.
TEST_P(ValidateItems, GivesEveryFailingItemAndGoesOn) {
    const ItemsCase& c = GetParam();
    const rapidjson::Document schema = SchemaJson(c.schema);
    const rapidjson::Document document = SchemaJson(c.document);
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled);
    std::vector<std::pair<int, std::string>> items;
    const bool valid = validator.ValidateItems(document, [&](int code, const rapidjson::Value& report) {
        items.emplace_back(code, InstanceRef(report));
    });
    EXPECT_EQ(items, c.items);
    // The result speaks only of the ending error: three failing items with nothing wrong outside
    // them still give true and code 0. A caller has to watch the sink to learn that items failed.
    EXPECT_EQ(valid, c.ending == 0);
    EXPECT_EQ(validator.ErrorCode(), c.ending) << SchemaText(validator.ErrorReport());
    // Validate alone stops at the first error, whichever it is.
    const int first = c.items.empty() ? c.ending : c.items.front().first;
    // With failing items, Validate stops at the first of them. For the array with the single entry
    // 0 it gives 5, although ValidateItems ended with 11.
    EXPECT_EQ(validator.Validate(document), first == 0);
    EXPECT_EQ(validator.ErrorCode(), first);
}

// The array needs four entries, so a case that is not about its length has to list four.
const std::string kSignals = R"({
    "type": "object",
    "properties": {
        "signals": {"type": "array", "minItems": 4, "items": {"type": "object", "required": ["ioa"],
                    "properties": {"ioa": {"type": "integer", "minimum": 1}}}},
        "name": {"type": "string"}
    }
})";

// In EveryFailingItemInOrder, ioa 0 is below the minimum (5), the empty object lacks ioa (16) and
// "x" has the wrong type (21). A missing member is placed at the object, the other two at the
// member. In the last case "two" fails inside a oneOf branch: it only rules that branch out, the
// sink gets nothing, and the oneOf itself ends the run with 22.
INSTANTIATE_TEST_SUITE_P(
    Arrays, ValidateItems,
    testing::Values(
        ItemsCase{
            "ValidDocument", kSignals, R"({"signals": [{"ioa": 1}, {"ioa": 2}, {"ioa": 3}, {"ioa": 4}]})", {}, 0},
        ItemsCase{"EveryFailingItemInOrder",
                  kSignals,
                  R"({"signals": [{"ioa": 0}, {"ioa": 2}, {}, {"ioa": "x"}]})",
                  {{5, "#/signals/0/ioa"}, {16, "#/signals/2"}, {21, "#/signals/3/ioa"}},
                  0},
        ItemsCase{
            "TheArraysOwnChecksStillRun", kSignals, R"({"signals": [{"ioa": 0}]})", {{5, "#/signals/0/ioa"}}, 11},
        ItemsCase{"AnErrorOutsideTheItemsEndsIt",
                  kSignals,
                  R"({"signals": [{"ioa": 0}, {"ioa": 2}, {"ioa": 3}, {"ioa": 4}], "name": 7, "later": 1})",
                  {{5, "#/signals/0/ioa"}},
                  21},
        ItemsCase{"ItemsInsideABranchDecideTheBranch",
                  R"({"oneOf": [{"type": "array", "items": {"type": "integer"}}, {"type": "string"}]})",
                  R"([1, "two", 3])",
                  {},
                  22}));

}  // namespace
