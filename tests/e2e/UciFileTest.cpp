// The UCI file read back the way the gateway reads it: every workbook row is
// one section and every cell one option holding exactly the cell's text, or
// the run ends naming the rows or columns that cannot be told apart.
#include <map>

#include "RunFixture.h"
#include "support/UciReader.h"

namespace e2e {
namespace {

using Options = std::map<std::string, std::string>;

// Parses config/zrk again after the run, so the check is on what a UCI reader gets, not on the
// exact quoting. Headers become option names by lower-casing them and turning each run of other
// characters into one _: "Unit (kV)" gives unit_kv_, since " (" is one run and ")" another.
TEST_F(RunTest, UciFileReadsBackEveryCellUnderHeadersMadeValidNames) {
    // Holds characters that quoting or line-based reading could lose: both kinds of quotes, a
    // backslash, a #, a line break, a tab and a trailing space.
    const std::string awkward = "it's \"quoted\" \\ # no comment\n\tsecond line ";
    // The two bytes of the umlaut in the Schrank_Nr header form a single run and give one _.
    // "signal_alias#" ends as signal_alias_, which stays apart from signal_alias.
    Book({{"Devices",
           {{"device_alias", "protocol", "ip", "Unit (kV)", "cable-no", "it's", "Schrank_Nr\xC3\xA4", "quote\"d",
             "output_topic"},
            {"d1", "iec104", "10.0.0.1", "20", "K-1", awkward, "+A1", "q", "devices have no topics"}}},
          {"Signals",
           {{"device_alias", "signal_alias", "ioa", "signal_alias#", "Unit (kV)"},
            {"d1", "s 1", "1", awkward, "k\xC3\xA4"}}}});
    const support::ProgramResult run = Run();
    ASSERT_EQ(run.status, 0) << run.out;

    const std::vector<support::UciSection> sections = support::UciRead(Output("config/zrk"));
    // One section for the file's own data, one for the device and one for the signal. The
    // assertion ends the test before the indexing below could run past the end.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].options, (Options{{"file_name", "book.xlsx"}, {"excel_util_version", "1.6.2"}}));
    EXPECT_EQ(sections[1].type + " " + sections[1].name, "device d1");
    EXPECT_EQ(sections[1].options, (Options{{"device_alias", "d1"},
                                            {"protocol", "iec104"},
                                            {"ip", "10.0.0.1"},
                                            {"unit_kv_", "20"},
                                            {"cable_no", "K-1"},
                                            {"it_s", awkward},
                                            {"schrank_nr_", "+A1"},
                                            {"quote_d", "q"},
                                            {"output_topic", "devices have no topics"}}));
    // The section name drops the space of "s 1", while the topics and the signal_alias option keep
    // it.
    EXPECT_EQ(sections[2].type + " " + sections[2].name, "signal d1_s1");
    // The Signals sheet has no protocol column here; the value is that of the device row with the
    // same alias.
    EXPECT_EQ(sections[2].options, (Options{{"output_topic", "tag/d1/s 1/out"},
                                            {"raw_output_topic", "tag/d1/s 1/rout"},
                                            {"input_topic", "tag/d1/s 1/in"},
                                            {"device_alias", "d1"},
                                            {"device_name", ""},
                                            {"signal_alias", "s 1"},
                                            {"ioa", "1"},
                                            {"protocol", "iec104"},
                                            {"signal_alias_", awkward},
                                            {"unit_kv_", "k\xC3\xA4"}}));
}

// Each case gives two rows or columns one UCI name. "meter" with "1_u_l1" and "meter_1" with
// "u_l1" both join to meter_1_u_l1; zz-1 becomes zz1 once the - is dropped. The messages count
// rows as the sheet does, so the first row under the header is row 2.
TEST_F(RunTest, UciSectionsOrOptionsThatWouldMeetEndTheRun) {
    const std::vector<std::string> devices = {"device_alias", "protocol", "ip"};
    const std::vector<std::string> signals = {"device_alias", "signal_alias", "ioa"};
    const struct {
        const char* title;
        std::vector<support::SheetData> book;
        std::string message;
    } cases[] = {
        {"signals whose joined aliases meet",
         {{"Devices", {devices, {"meter", "iec104", "10.0.0.1"}, {"meter_1", "iec104", "10.0.0.2"}}},
          {"Signals", {signals, {"meter", "1_u_l1", "1"}, {"meter_1", "u_l1", "2"}}}},
         "UCI section meter_1_u_l1 would be written twice: Signals sheet row 2 and Signals sheet row 3 (section "
         "names keep only the letters, digits and _ of the aliases)."},
        {"devices whose aliases differ in a dropped character",
         {{"Devices", {devices, {"zz-1", "iec104", "10.0.0.1"}, {"zz1", "iec104", "10.0.0.2"}}}},
         "UCI section zz1 would be written twice: Devices sheet row 2 and Devices sheet row 3 (section names keep "
         "only the letters, digits and _ of the aliases)."},
        {"two columns that give one option name",
         {{"Devices",
           {{"device_alias", "protocol", "ip", "Cable_No", "cable-no"}, {"d1", "iec104", "10.0.0.1", "K1", "K2"}}}},
         "UCI option cable_no would be written twice in the section of Devices sheet row 2: columns \"cable-no\" "
         "and \"cable_no\" (an option name is its column header with every run of characters other than letters, "
         "digits and _ replaced by one _)."},
        {"a signal column named like a topic",
         {{"Devices", {devices, {"d1", "iec104", "10.0.0.1"}}},
          {"Signals", {{"device_alias", "signal_alias", "ioa", "Output_Topic"}, {"d1", "s1", "1", "mine"}}}},
         "UCI option output_topic would be written twice in the section of Signals sheet row 2: column "
         "\"output_topic\" and the signal's topic."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Book(c.book);
        const support::ProgramResult run = Run();
        EXPECT_EQ(run.status, 1);
        const std::string failure = Failure(c.message);
        // Without this check a shorter output would make the unsigned subtraction below wrap, and
        // substr would throw instead of showing what was printed.
        ASSERT_GE(run.out.size(), failure.size()) << run.out;
        // Just the end is compared, as the lines before it differ from case to case.
        EXPECT_EQ(run.out.substr(run.out.size() - failure.size()), failure);
        EXPECT_FALSE(OutputExists("config/zrk"));
    }
}

}  // namespace
}  // namespace e2e
