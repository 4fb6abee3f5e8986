// The example plant converts cleanly, into exactly the golden output tree
// (regenerate it with `make golden`), and the documents the converter writes
// without validating them still satisfy their schemas.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "PackFixture.h"
#include "protocol/Protocol.h"
#include "support/RunProgram.h"
#include "support/UciReader.h"
#include "validation/Validator.h"

namespace {

const std::string kGolden = "tests/pack/golden/";

TEST(PackExample, ConvertsToTheGoldenTree) {
    const pack::PlantFolder plant(pack::ExampleSheets());
    pack::ExpectGoldenConversion(plant);
}

TEST(PackExample, DocumentsWrittenWithoutValidationSatisfyTheirSchemas) {
    struct Case {
        const char* document;
        const char* schema;
    };
    const Case cases[] = {
        {"pooler/modbus-pooler.json", "pooler-combine.json"}, {"events-log/events-log-1.json", "events-log.json"},
        {"events-log/events-log-2.json", "events-log.json"},  {"events-log/events-log-3.json", "events-log.json"},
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

// The gateway reads the UCI file with UCI's own parser: each row of the example
// must come back as a section of its own holding every cell of the row (the
// Modbus requests as the poller's request bytes, which the protocols write back).
TEST(PackExample, UciFileReadsBackEveryRowAndCell) {
    const std::vector<support::UciSection> sections =
        support::UciRead(support::ReadFile(pack::SourcePath(kGolden + "tree/config/zrk")));
    std::map<std::string, const support::UciSection*> byName;
    for (const support::UciSection& section : sections) {
        byName.emplace(section.type + " " + section.name, &section);
    }
    std::size_t rows = 0;
    for (const SheetSource& sheet : pack::ExampleSheets()) {
        if (sheet.name == "DataExport") {
            continue;
        }
        const bool signals = sheet.name == "Signals";
        for (std::size_t row = 1; row < sheet.rows.size(); ++row, ++rows) {
            const std::vector<std::string>& cells = sheet.rows[row];
            const std::string device = cells.at(sheet.ColumnGet("device_alias"));
            const std::string name =
                signals ? "signal " + device + "_" + cells.at(sheet.ColumnGet("signal_alias")) : "device " + device;
            SCOPED_TRACE(name);
            const auto section = byName.find(name);
            ASSERT_NE(section, byName.end());
            for (std::size_t column = 0; column < cells.size(); ++column) {
                const std::string& header = sheet.rows[0][column];
                if (cells[column].empty()) {
                    continue;
                }
                const auto option = section->second->options.find(header);
                ASSERT_NE(option, section->second->options.end()) << header;
                if (header != "job_todo" && header != "tag_job_todo") {
                    EXPECT_EQ(option->second, cells[column]) << header;
                }
            }
        }
    }
    EXPECT_GT(rows, 100u);
    EXPECT_EQ(sections.size(), 1 + rows);
}

}  // namespace
