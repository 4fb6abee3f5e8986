/*
 * Runs the program on protocols whose documents have more structure than a plain device list.
 * ComplexRunTest adds an rtu schema with links, jobs and tags, and a pooler schema whose documents
 * are merged into one file. A test builds the sheets under the shared headers, calls Run, then
 * checks the output text and, for successful runs, often the files. Partitioning the documents for
 * merging changes the order in which they are written, so the expected texts depend on the order
 * of the device rows.
 */
#include "RunFixture.h"

namespace e2e {
namespace {

/// A complex protocol: devices under links named by their port, signals as
/// jobs (one per request) with tags.
const char* const kRtuSchema = R"({
    "output_folder": "rtu",
    "properties": {"links": {"type": "array", "items": {"type": "object", "properties": {
        "channel_name": {"type": "string", "alias": "device"},
        "devices": {"type": "array", "items": {"type": "object", "properties": {
            "device_alias": {"type": "string"},
            "address": {"type": "integer"},
            "jobs": {"type": "array", "items": {"type": "object", "properties": {
                "job_todo": {"type": "string"},
                "job_id": {"type": "integer"},
                "enable": {"type": "integer", "default": 0},
                "tags": {"type": "array", "items": {"type": "object", "properties": {
                    "signal_alias": {"type": "string"},
                    "tag_job_todo": {"type": "string"}
                }}}
            }}}
        }}}
    }}}}
})";

/// Devices whose numeric "protocol" member makes their documents pooler documents.
const char* const kPoolerSchema = R"({
    "properties": {"devices": {"type": "array", "items": {"type": "object", "properties": {
        "device_alias": {"type": "string"},
        "protocol": {"type": "integer", "rules": [7]},
        "signals": {"type": "array", "items": {"properties": {"signal_alias": {"type": "string"}}}}
    }}}}
})";

// Cells belong to columns by position. A row may stop early, but a row that needs ip must fill
// device and address with empty texts first, as i1 does.
const std::vector<std::string> kDevicesHeader = {"device_alias", "protocol", "device", "address", "ip"};
// The request of a job is in job_todo and the request of a single tag within it in tag_job_todo;
// both are number lists split by semicolons.
const std::vector<std::string> kSignalsHeader = {"device_alias", "signal_alias", "job_todo", "tag_job_todo",
                                                 "enable"};

class ComplexRunTest : public RunTest {
protected:
    // The base SetUp runs first and these schemas are added to what it prepared; the tests also
    // use iec104, which is not written here.
    void SetUp() override {
        RunTest::SetUp();
        Schema("rtu.json", kRtuSchema);
        Schema("pooler.json", kPoolerSchema);
        // Gives no properties, just the folder, which is why the merged file is read from
        // pooler/pooler-combine.json.
        Schema("pooler_combine.json", R"({"output_folder": "pooler"})");
    }
};

TEST_F(ComplexRunTest, SignalsBecomeJobsAndTagsOfTheirDeviceUnderItsLink) {
    // r1 and r2 share /dev/ttyS1 and so one link. s1 and s2 carry the same request and so share
    // one job. r1 has no signals, and s3 has neither a tag request nor an enable cell, which
    // covers the empty and default cases.
    Book({{"Devices",
           {kDevicesHeader,
            {"r1", "rtu", "/dev/ttyS1", "1"},
            {"r2", "rtu", "/dev/ttyS1", "2"},
            {"r3", "rtu", "/dev/ttyS2", "3"}}},
          {"Signals",
           {kSignalsHeader,
            {"r2", "s1", "3;100;2", "1;0", "1"},
            {"r2", "s2", "3;100;2", "1;1"},
            {"r3", "s3", "4;0;1"}}}});
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.out,
              "Found 3 devices.\n"
              "Device: r1 found.\n"
              "Device: r2 found.\n"
              "Device: r3 found.\n"
              "Found 3 signals.\n"
              "All validations passed successfully.\n"
              "Generated rtu.json file.\n"
              "Generated tag-engine.json file.\n"
              "Generated zrk file.\n");
    EXPECT_EQ(run.status, 0);
    // In 3;100;2 the first number becomes one byte and the others two bytes each, in hexadecimal
    // with the high byte first: 100 is 64, so the text is 03|00|64|00|02. The tag request 1;0
    // becomes 01|00|00 by the same rule. job_id is 0 under r2 and again under r3, so the count
    // starts anew for a device. enable is 1 from the row of s1 although s2 leaves it blank, and 0
    // by the schema's default for s3.
    EXPECT_EQ(Output("rtu/rtu.json"),
              "{\n"
              "    \"links\": [\n"
              "        {\n"
              "            \"channel_name\": \"/dev/ttyS1\",\n"
              "            \"devices\": [\n"
              "                {\n"
              "                    \"device_alias\": \"r1\",\n"
              "                    \"address\": 1,\n"
              "                    \"jobs\": []\n"
              "                },\n"
              "                {\n"
              "                    \"device_alias\": \"r2\",\n"
              "                    \"address\": 2,\n"
              "                    \"jobs\": [\n"
              "                        {\n"
              "                            \"job_todo\": \"03|00|64|00|02\",\n"
              "                            \"job_id\": 0,\n"
              "                            \"enable\": 1,\n"
              "                            \"tags\": [\n"
              "                                {\n"
              "                                    \"signal_alias\": \"s1\",\n"
              "                                    \"tag_job_todo\": \"01|00|00\"\n"
              "                                },\n"
              "                                {\n"
              "                                    \"signal_alias\": \"s2\",\n"
              "                                    \"tag_job_todo\": \"01|00|01\"\n"
              "                                }\n"
              "                            ]\n"
              "                        }\n"
              "                    ]\n"
              "                }\n"
              "            ]\n"
              "        },\n"
              "        {\n"
              "            \"channel_name\": \"/dev/ttyS2\",\n"
              "            \"devices\": [\n"
              "                {\n"
              "                    \"device_alias\": \"r3\",\n"
              "                    \"address\": 3,\n"
              "                    \"jobs\": [\n"
              "                        {\n"
              "                            \"job_todo\": \"04|00|00|00|01\",\n"
              "                            \"job_id\": 0,\n"
              "                            \"enable\": 0,\n"
              "                            \"tags\": []\n"
              "                        }\n"
              "                    ]\n"
              "                }\n"
              "            ]\n"
              "        }\n"
              "    ]\n"
              "}");
    // Later receivers of a row see the request texts the protocol converted
    // and the job number it added.
    const std::string uci = Output("config/zrk");
    // One section is searched for, not the whole file. device_name is empty because the Devices
    // sheet here has no name column.
    const std::string s1 =
        "config signal 'r2_s1'\n"
        "\toption output_topic 'tag/r2/s1/out'\n"
        "\toption raw_output_topic 'tag/r2/s1/rout'\n"
        "\toption input_topic 'tag/r2/s1/in'\n"
        "\toption device_alias 'r2'\n"
        "\toption device_name ''\n"
        "\toption enable '1'\n"
        "\toption job_id '0'\n"
        "\toption job_todo '03|00|64|00|02'\n"
        "\toption protocol 'rtu'\n"
        "\toption signal_alias 's1'\n"
        "\toption tag_job_todo '01|00|00'\n"
        "\n";
    EXPECT_NE(uci.find(s1), std::string::npos) << uci;
}

TEST_F(ComplexRunTest, ComplexFailuresEndTheRun) {
    // In the first case r1 has an empty device cell and its row ends before ip, so there is
    // nothing to name its link and the run ends before signals are counted. In the second, the a
    // in 1a is no digit; the devices are already accepted, so the Found lines of both steps come
    // before the error.
    const struct {
        const char* title;
        std::vector<std::vector<std::string>> devices;
        std::vector<std::vector<std::string>> signals;
        std::string out;
    } cases[] = {
        {"first device without a link",
         {{"r1", "rtu", "", "1"}},
         {},
         "Found 1 devices.\n"
         "Device: r1 found.\n"
         "Failed to add device r1.Required value for device r1: Device or Ip/Bind address is missing.\n" +
             Failure("Failed to add device - r1.")},
        {"request that is no number list",
         {{"r1", "rtu", "/dev/ttyS1", "1"}},
         {{"r1", "s1", "3;1a"}},
         "Found 1 devices.\n"
         "Device: r1 found.\n"
         "Found 1 signals.\n"
         "Invalid character in: 3;1a for job_todo in job for s1\n" +
             Failure("Error in schema - schemas/rtu.json.")},
    };
    for (const auto& c : cases) {
        std::vector<support::SheetData> sheets = {{"Devices", {kDevicesHeader}}};
        sheets[0].rows.insert(sheets[0].rows.end(), c.devices.begin(), c.devices.end());
        // A case without signal rows gets no Signals sheet at all; sheets[1] exists only after the
        // push_back.
        if (!c.signals.empty()) {
            sheets.push_back({"Signals", {kSignalsHeader}});
            sheets[1].rows.insert(sheets[1].rows.end(), c.signals.begin(), c.signals.end());
        }
        Book(sheets);
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.out, c.out) << c.title;
        EXPECT_EQ(run.status, 1) << c.title;
    }
}

TEST_F(ComplexRunTest, PoolerDocumentsAreCombinedInPartitionOrder) {
    // The list poolera, poolerb, iec104 is partitioned by swapping its first
    // and last members, so poolerb's devices come first in the combined
    // document, and iec104 is written before it.
    Book({{"Devices",
           {kDevicesHeader,
            {"a1", "poolera"},
            {"b1", "poolerb"},
            {"i1", "iec104", "", "", "10.0.0.1"},
            {"a2", "poolera"}}}});
    // The swap gives iec104, poolerb, poolera. The missing Signals sheet causes a warning and
    // status 0, not a failure.
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.out,
              "Found 4 devices.\n"
              "Device: a1 found.\n"
              "Device: b1 found.\n"
              "Device: i1 found.\n"
              "Device: a2 found.\n"
              "Warning: Failed to open sheet - Signals.\n"
              "All validations passed successfully.\n"
              "Generated iec104.json file.\n"
              "Generated pooler-combine.json file.\n"
              "Generated tag-engine.json file.\n"
              "Generated zrk file.\n");
    EXPECT_EQ(run.status, 0);
    // protocol is the number 7 from the schema's rules, not the text of the cell, and signals is
    // an empty array because the workbook has none.
    const auto device = [](const std::string& alias) {
        return "        {\n"
               "            \"device_alias\": \"" +
               alias +
               "\",\n"
               "            \"protocol\": 7,\n"
               "            \"signals\": []\n"
               "        }";
    };
    // b1 comes before a1 and a2, which keep their row order within poolera. The devices stand
    // directly under links, without a level for poolera or poolerb.
    EXPECT_EQ(Output("pooler/pooler-combine.json"),
              "{\n    \"links\": [\n" + device("b1") + ",\n" + device("a1") + ",\n" + device("a2") + "\n    ]\n}");
}

TEST_F(ComplexRunTest, PartitioningForCombinationReordersTheOtherDocuments) {
    const struct {
        const char* title;
        std::vector<std::vector<std::string>> devices;
        std::string generated;
    } cases[] = {
        // poolera, rtu, iec104: the first and the last swap places, so the
        // two others are written in reverse order.
        {"pooler first of three",
         {{"a1", "poolera"}, {"r1", "rtu", "/dev/ttyS1", "1"}, {"i1", "iec104", "", "", "10.0.0.1"}},
         "Generated iec104.json file.\n"
         "Generated rtu.json file.\n"
         "Generated pooler-combine.json file.\n"},
        {"poolers only", {{"a1", "poolera"}, {"b1", "poolerb"}}, "Generated pooler-combine.json file.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> rows = {kDevicesHeader};
        rows.insert(rows.end(), c.devices.begin(), c.devices.end());
        Book({{"Devices", rows}});
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.status, 0) << c.title << "\n" << run.out;
        // The lines before this one differ with the device rows, so the comparison starts right
        // after it and runs to the end of the output.
        const std::string validated = "All validations passed successfully.\n";
        const std::size_t start = run.out.find(validated);
        // The test must stop here when the line is missing, because npos plus the length would
        // wrap round to a small wrong position.
        ASSERT_NE(start, std::string::npos) << c.title << "\n" << run.out;
        EXPECT_EQ(run.out.substr(start + validated.size()),
                  c.generated + "Generated tag-engine.json file.\nGenerated zrk file.\n")
            << c.title;
    }
}

}  // namespace
}  // namespace e2e
