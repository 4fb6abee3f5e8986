// The example plant converts cleanly, into exactly the golden output tree
// (regenerate it with `make golden`), and the documents the converter writes
// without validating them still satisfy their schemas.
#include <algorithm>

#include <gtest/gtest.h>

#include "PackFixture.h"
#include "protocol/Protocol.h"
#include "support/RunProgram.h"
#include "validation/Validator.h"

namespace {

const std::string kGolden = "tests/pack/golden/";

TEST(PackExample, ConvertsToTheGoldenTree) {
    const pack::PlantFolder plant(pack::ExampleSheets());
    const support::ProgramResult run = plant.Convert();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    // After a deliberate change of the example, the schemas or the output,
    // `make golden` regenerates the expected tree.
    EXPECT_EQ(run.out, support::ReadFile(pack::SourcePath(kGolden + "stdout.txt"))) << "see make golden";

    const std::string output = plant.Path() + "/etc/";
    std::vector<std::string> written = pack::FilesUnder(output);
    const auto copy = std::find(written.begin(), written.end(), "phub/plant.xlsx");
    ASSERT_NE(copy, written.end());
    written.erase(copy);
    EXPECT_TRUE(support::ReadFile(output + "phub/plant.xlsx") == support::ReadFile(plant.Path() + "/plant.xlsx"));

    const std::vector<std::string> golden = pack::FilesUnder(pack::SourcePath(kGolden + "tree"));
    ASSERT_GT(golden.size(), 5u);
    EXPECT_EQ(written, golden);
    for (const std::string& file : golden) {
        if (std::find(written.begin(), written.end(), file) != written.end()) {
            EXPECT_EQ(support::ReadFile(output + file), support::ReadFile(pack::SourcePath(kGolden + "tree/" + file)))
                << file << ": see make golden";
        }
    }
}

TEST(PackExample, DocumentsWrittenWithoutValidationSatisfyTheirSchemas) {
    struct Case {
        const char* document;
        const char* schema;
    };
    const Case cases[] = {
        {"pooler/modbus-pooler.json", "pooler-combine.json"},
        {"events-log/events-log-1.json", "events-log.json"},
        {"events-log/events-log-2.json", "events-log.json"},
        {"events-log/events-log-3.json", "events-log.json"},
        {"events-log/events-log-4.json", "events-log.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const rapidjson::Document document = Protocol::JSONRead(pack::SourcePath(kGolden + "tree/" + c.document));
        const rapidjson::Document schema = Protocol::JSONRead(pack::SourcePath(std::string("schemas/") + c.schema));
        testing::internal::CaptureStdout();
        const bool valid = Validator::DocumentValidateBySchema(document, schema);
        const std::string messages = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(valid) << messages;
        EXPECT_EQ(messages, "");
    }
}

}  // namespace
