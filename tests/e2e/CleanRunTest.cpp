/*
 * Runs the program on a workbook written by the test and compares the output, the status and the
 * generated files with the expected texts. Book writes the input, Run starts the program and
 * Output reads a file it produced, so they must be called in that order. The second test goes
 * through the sequence twice to see whether anything of the first run is left.
 */
#include "RunFixture.h"

namespace e2e {
namespace {

TEST_F(RunTest, CleanRunWritesEveryFile) {
    // The headers are Device_Alias in one sheet and device_alias in the other, and both are
    // recognised. The row of d2 stops before Name, which leaves it without one. The signals of d1
    // are split by one of d2, so that grouping by device can be told from row order.
    Book({{"Devices",
           {{"Device_Alias", "Protocol", "IP", "Name"},
            {"d1", "IEC104", "10.0.0.1", "Main"},
            {"d2", "iec104", "10.0.0.2"}}},
          {"Signals",
           {{"device_alias", "signal_alias", "ioa"}, {"d1", "s1", "1"}, {"d2", "s2", "2"}, {"d1", "s3", "3"}}}});
    const support::ProgramResult run = Run();
    // The whole text is compared, so the order of the lines matters too: devices, signals,
    // validation, then the files. One Generated line covers iec104.json although the protocol is
    // spelt in two ways.
    EXPECT_EQ(run.out,
              "Found 2 devices.\n"
              "Device: d1 found.\n"
              "Device: d2 found.\n"
              "Found 3 signals.\n"
              "All validations passed successfully.\n"
              "Generated iec104.json file.\n"
              "Generated tag-engine.json file.\n"
              "Generated zrk file.\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    // Both protocol texts name one object; signals reach their device in row order.
    EXPECT_EQ(Output("iec104/iec104.json"),
              "{\n"
              "    \"devices\": [\n"
              "        {\n"
              "            \"device_alias\": \"d1\",\n"
              "            \"ip\": \"10.0.0.1\",\n"
              "            \"signals\": [\n"
              "                {\n"
              "                    \"signal_alias\": \"s1\",\n"
              "                    \"ioa\": 1\n"
              "                },\n"
              "                {\n"
              "                    \"signal_alias\": \"s3\",\n"
              "                    \"ioa\": 3\n"
              "                }\n"
              "            ]\n"
              "        },\n"
              "        {\n"
              "            \"device_alias\": \"d2\",\n"
              "            \"ip\": \"10.0.0.2\",\n"
              "            \"signals\": [\n"
              "                {\n"
              "                    \"signal_alias\": \"s2\",\n"
              "                    \"ioa\": 2\n"
              "                }\n"
              "            ]\n"
              "        }\n"
              "    ]\n"
              "}");
    // Tags keep the row order of the Signals sheet, s1, s2, s3, unlike the other two files, where
    // s3 moves up beside s1 under d1.
    EXPECT_EQ(Output("tag-engine.json"),
              "{\n"
              "    \"links\": [],\n"
              "    \"tags\": [\n" +
                  PlainTags("d1", "s1") + ",\n" + PlainTags("d2", "s2") + ",\n" + PlainTags("d1", "s3") +
                  "\n"
                  "    ]\n"
                  "}");
    // Signal rows carry the lower-case protocol name of their device.
    EXPECT_EQ(Output("config/zrk"), std::string(kUciHeader) +
                                        "config device 'd1'\n"
                                        "\toption device_alias 'd1'\n"
                                        "\toption ip '10.0.0.1'\n"
                                        "\toption name 'Main'\n"
                                        "\toption protocol 'IEC104'\n"
                                        "\n"
                                        "config signal 'd1_s1'\n"
                                        "\toption output_topic 'tag/d1/s1/out'\n"
                                        "\toption raw_output_topic 'tag/d1/s1/rout'\n"
                                        "\toption input_topic 'tag/d1/s1/in'\n"
                                        "\toption device_alias 'd1'\n"
                                        "\toption device_name 'Main'\n"
                                        "\toption ioa '1'\n"
                                        "\toption protocol 'iec104'\n"
                                        "\toption signal_alias 's1'\n"
                                        "\n"
                                        "config signal 'd1_s3'\n"
                                        "\toption output_topic 'tag/d1/s3/out'\n"
                                        "\toption raw_output_topic 'tag/d1/s3/rout'\n"
                                        "\toption input_topic 'tag/d1/s3/in'\n"
                                        "\toption device_alias 'd1'\n"
                                        "\toption device_name 'Main'\n"
                                        "\toption ioa '3'\n"
                                        "\toption protocol 'iec104'\n"
                                        "\toption signal_alias 's3'\n"
                                        "\n"
                                        "config device 'd2'\n"
                                        "\toption device_alias 'd2'\n"
                                        "\toption ip '10.0.0.2'\n"
                                        "\toption protocol 'iec104'\n"
                                        "\n"
                                        "config signal 'd2_s2'\n"
                                        "\toption output_topic 'tag/d2/s2/out'\n"
                                        "\toption raw_output_topic 'tag/d2/s2/rout'\n"
                                        "\toption input_topic 'tag/d2/s2/in'\n"
                                        "\toption device_alias 'd2'\n"
                                        "\toption device_name ''\n"
                                        "\toption ioa '2'\n"
                                        "\toption protocol 'iec104'\n"
                                        "\toption signal_alias 's2'\n"
                                        "\n");
    // The copy must equal the input in full, not just exist.
    EXPECT_EQ(Output("phub/book.xlsx"), support::ReadFile(Path("book.xlsx")));
}

TEST_F(RunTest, SecondRunReplacesTheFilesOfTheFirst) {
    Book({{"Devices", {{"device_alias", "protocol", "ip"}, {"d1", "iec104", "10.0.0.1"}}}});
    // ASSERT stops the test here, because the second run proves nothing about replacing unless the
    // first one succeeded.
    ASSERT_EQ(Run().status, 0);
    // The same workbook name now holds d9 in place of d1, so any d1 found later comes from the
    // first run.
    Book({{"Devices", {{"device_alias", "protocol", "ip"}, {"d9", "iec104", "10.0.0.9"}}}});
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Output("iec104/iec104.json").find("d1"), std::string::npos);
    EXPECT_NE(Output("iec104/iec104.json").find("d9"), std::string::npos);
    EXPECT_EQ(Output("phub/book.xlsx"), support::ReadFile(Path("book.xlsx")));
}

}  // namespace
}  // namespace e2e
