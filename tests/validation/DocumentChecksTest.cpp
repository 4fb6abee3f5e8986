// Finding on several threads which documents are valid: each answer belongs to
// its own document, and a check that cannot finish only counts as not valid,
// so that the documents before it are still told first.

#include "validation/DocumentChecks.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SchemaFixture.h"
#include "ValidatorCapture.h"

namespace {

const char* const kSchema = R"({"type": "object", "properties": {"port": {"type": "integer", "maximum": 65535}}})";
const char* const kBrokenPattern = R"({"properties": {"name": {"pattern": "(["}}})";
const char* const kRefLoop = R"({"definitions": {"a": {"$ref": "#/definitions/a"}}, "$ref": "#/definitions/a"})";

TEST(DocumentChecks, TellsForEachDocumentInTheOrderAddedWhetherItIsValid) {
    const rapidjson::Document schema = SchemaJson(kSchema);
    const rapidjson::Document brokenPattern = SchemaJson(kBrokenPattern);
    const rapidjson::Document refLoop = SchemaJson(kRefLoop);
    const rapidjson::Document good = SchemaJson(R"({"port": 502, "name": "plc"})");
    const rapidjson::Document bad = SchemaJson(R"({"port": 70000})");
    // More checks than threads, so that neighbouring answers come from different threads.
    DocumentChecks checks;
    std::vector<bool> expected;
    for (int round = 0; round < 8; ++round) {
        checks.Add(good, schema);
        checks.Add(bad, schema);
        checks.Add(good, brokenPattern);
        checks.Add(good, refLoop);
        checks.Add(good, [] { return SchemaJson(kSchema); });
        checks.Add(bad, [] { return SchemaJson(kSchema); });
        checks.Add(good, []() -> rapidjson::Document { throw std::runtime_error("JSON file s.json not found."); });
        expected.insert(expected.end(), {true, false, false, false, true, false, false});
    }
    std::vector<bool> valid;
    const std::string printed = PrintedBy([&] { valid = checks.Run(nullptr); });
    EXPECT_EQ(valid, expected);
    EXPECT_EQ(printed, "");
}

}  // namespace
