/*
 * Hands device and signal rows to a Uci and compares what it writes, either byte for byte with
 * kHeader plus the expected sections or as sections read back by support::UciRead. Devices go in
 * before the signals that name them, since a signal whose device is unknown is dropped. Rows whose
 * sections or options would collide make the add call throw, so a refusal comes before any text is
 * written. ConfigString and MapWrite, which need no rows, are also tested on their own.
 */
#include "uci/Uci.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/UciReader.h"

namespace {

namespace fs = std::filesystem;

// Every text written through the fixture starts with this section, even without devices. It is
// itself a section, of type conf_name and named phub_config, so no device may end up with that
// name. Its file_name must match the name that Write hands to UciWrite.
const std::string kHeader =
    "config conf_name 'phub_config'\n"
    "\toption file_name 'plant.xlsx'\n"
    "\toption excel_util_version '1.6.2'\n"
    "\n";

/// Writes the collected rows as the output folder will, into a string.
class UciWriteTest : public ::testing::Test {
protected:
    /// The written text; what the writer printed goes to `printed`.
    std::string Write(const Uci& uci, std::string* printed = nullptr) {
        ::testing::internal::CaptureStdout();
        std::ostringstream content;
        uci.UciWrite(content, "plant.xlsx");
        // Ends the capture even when the caller passes no `printed`. GoogleTest allows one stdout
        // capture at a time, so a capture left open would make the next Write abort.
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (printed != nullptr) {
            *printed = out;
        }
        return content.str();
    }
};

TEST_F(UciWriteTest, NoDevicesGiveTheHeaderOnly) {
    std::string printed;
    // The temporary Uci lives until the whole comparison is done, so the reference Write takes
    // stays valid.
    EXPECT_EQ(Write(Uci(), &printed), kHeader);
    // The output folder announces the file once it is in place.
    EXPECT_EQ(printed, "");
    EXPECT_EQ(Uci().FileNameGet(), "zrk");
}

// Each alias is filtered by itself and the two are joined with _, so PLC-1 and T 1 give the
// section PLC1_T1, while the topics keep the raw aliases. The three topics come first in a fixed
// order, then the cells in byte order of their names. The signal row has no device_name, so it
// takes 'Main' from the name cell of its device.
TEST_F(UciWriteTest, DeviceWithSignalGivesFilteredSectionsAndUnfilteredTopics) {
    Uci uci;
    // The row is a temporary that ends with this statement, yet its cells are expected in the text
    // written later. What the Uci keeps must therefore hold the cells beyond the life of the
    // argument.
    uci.DeviceAdd({{"device_alias", "PLC-1"}, {"name", "Main"}}, 2);
    uci.SignalAdd({{"device_alias", "PLC-1"}, {"signal_alias", "T 1"}}, 2);
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'PLC1'\n"
                              "\toption device_alias 'PLC-1'\n"
                              "\toption name 'Main'\n"
                              "\n"
                              "config signal 'PLC1_T1'\n"
                              "\toption output_topic 'tag/PLC-1/T 1/out'\n"
                              "\toption raw_output_topic 'tag/PLC-1/T 1/rout'\n"
                              "\toption input_topic 'tag/PLC-1/T 1/in'\n"
                              "\toption device_alias 'PLC-1'\n"
                              "\toption device_name 'Main'\n"
                              "\toption signal_alias 'T 1'\n"
                              "\n");
}

// A missing alias and an empty one count the same: neither row 2 yields a section. Dropping a row
// is silent, without an exception, and does not disturb the rows after it.
TEST_F(UciWriteTest, RowsWithoutAliasesAreLeftOut) {
    Uci uci;
    uci.DeviceAdd({{"name", "no alias"}}, 2);  // no section, nor for its signals
    uci.SignalAdd({{"device_alias", ""}, {"signal_alias", "s"}}, 2);
    uci.DeviceAdd({{"device_alias", "d"}}, 3);                              // no "name": empty device_name
    uci.SignalAdd({{"device_alias", "d"}}, 3);                              // no signal_alias: no section
    uci.SignalAdd({{"signal_alias", "s0"}}, 4);                             // no device_alias: dropped
    uci.SignalAdd({{"device_alias", "other"}, {"signal_alias", "s1"}}, 5);  // unknown device: dropped
    uci.SignalAdd({{"device_alias", "d"}, {"signal_alias", "s2"}, {"device_name", "own"}}, 6);
    uci.SignalAdd({{"device_alias", "d"}, {"signal_alias", "s3"}, {"_x", ""}, {"1st", "v"}}, 7);
    // Only s2 and s3 remain of the signals. The device_name 'own' of s2 is kept, while s3 gets an
    // empty one because device d has no name cell. Byte order puts 1st before _x before
    // device_alias, as '1' is 0x31, '_' is 0x5F and 'd' is 0x64. The empty cell _x is still
    // written, as ''.
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'd'\n"
                              "\toption device_alias 'd'\n"
                              "\n"
                              "config signal 'd_s2'\n"
                              "\toption output_topic 'tag/d/s2/out'\n"
                              "\toption raw_output_topic 'tag/d/s2/rout'\n"
                              "\toption input_topic 'tag/d/s2/in'\n"
                              "\toption device_alias 'd'\n"
                              "\toption device_name 'own'\n"
                              "\toption signal_alias 's2'\n"
                              "\n"
                              "config signal 'd_s3'\n"
                              "\toption output_topic 'tag/d/s3/out'\n"
                              "\toption raw_output_topic 'tag/d/s3/rout'\n"
                              "\toption input_topic 'tag/d/s3/in'\n"
                              "\toption 1st 'v'\n"
                              "\toption _x ''\n"
                              "\toption device_alias 'd'\n"
                              "\toption device_name ''\n"
                              "\toption signal_alias 's3'\n"
                              "\n");
}

// A UCI reader merges sections of one name and keeps one value per option
// name, so rows and cells that would meet there are refused when handed in.
TEST(UciTest, RowsWhoseSectionsOrOptionsWouldMeetAreRefused) {
    // Ending shared by the messages about two sections of one name. The message about a name with
    // no characters left does not carry it.
    const std::string sectionRule = " (section names keep only the letters, digits and _ of the aliases).";
    // Ending of the messages about two columns that become one option. A column that meets a topic
    // gets a shorter message without it, since there is only one column to name.
    const std::string optionRule =
        " (an option name is its column header with every run of characters other than letters, digits and _ "
        "replaced by one _).";
    // Pairs the cells with their sheet row number, which the messages quote so that the user can
    // find the row.
    struct Row {
        RowMap cells;
        int number;
    };
    // Section names share one space across header, devices and signals. Device meter with signal
    // 1_u_l1 and device meter_1 with signal u_l1 both join to meter_1_u_l1, and device meter with
    // signal 1 meets device meter_1. Options are compared by their final names, after the device
    // name and topics a signal is given are counted in: column device-name becomes device_name and
    // meets the one taken from the device. The two columns in a message stand in byte order, so
    // "cable-no" precedes "cable_no" although the row lists them the other way round.
    const struct {
        const char* title;
        std::vector<Row> devices;
        std::vector<Row> signals;
        std::string message;
    } cases[] = {
        {"two devices of one alias",
         {{{{"device_alias", "d"}, {"name", "first"}}, 2}, {{{"device_alias", "d"}, {"name", "second"}}, 3}},
         {},
         "UCI section d would be written twice: Devices sheet row 2 and Devices sheet row 3" + sectionRule},
        {"device aliases that differ in dropped characters",
         {{{{"device_alias", "zz-1"}}, 2}, {{{"device_alias", "zz1"}}, 5}},
         {},
         "UCI section zz1 would be written twice: Devices sheet row 2 and Devices sheet row 5" + sectionRule},
        {"signals whose joined aliases meet",
         {{{{"device_alias", "meter"}}, 2}, {{{"device_alias", "meter_1"}}, 3}},
         {{{{"device_alias", "meter"}, {"signal_alias", "1_u_l1"}}, 4},
          {{{"device_alias", "meter_1"}, {"signal_alias", "u_l1"}}, 7}},
         "UCI section meter_1_u_l1 would be written twice: Signals sheet row 4 and Signals sheet row 7" +
             sectionRule},
        {"a signal named like a device",
         {{{{"device_alias", "meter"}}, 2}, {{{"device_alias", "meter_1"}}, 3}},
         {{{{"device_alias", "meter"}, {"signal_alias", "1"}}, 4}},
         "UCI section meter_1 would be written twice: Devices sheet row 3 and Signals sheet row 4" + sectionRule},
        {"a device named like the header section",
         {{{{"device_alias", "phub_con-fig"}}, 2}},
         {},
         "UCI section phub_config would be written twice: the header of the file and Devices sheet row 2" +
             sectionRule},
        {"a device alias without name characters",
         {{{{"device_alias", "-.-"}}, 6}},
         {},
         "UCI section of Devices sheet row 6 would have no name: device_alias \"-.-\" holds no letter, digit or _."},
        {"a header and the valid header it becomes",
         {{{{"device_alias", "d"}, {"cable_no", "1"}, {"cable-no", "2"}}, 4}},
         {},
         "UCI option cable_no would be written twice in the section of Devices sheet row 4: columns \"cable-no\" "
         "and \"cable_no\"" +
             optionRule},
        {"two headers that become one name",
         {{{{"device_alias", "d"}}, 2}},
         {{{{"device_alias", "d"}, {"signal_alias", "s"}, {"unit(kv)", "1"}, {"unit[kv]", "2"}}, 9}},
         "UCI option unit_kv_ would be written twice in the section of Signals sheet row 9: columns \"unit(kv)\" "
         "and \"unit[kv]\"" +
             optionRule},
        {"a header that becomes the device name a signal is given",
         {{{{"device_alias", "d"}, {"name", "main"}}, 2}},
         {{{{"device_alias", "d"}, {"signal_alias", "s"}, {"device-name", "x"}}, 3}},
         "UCI option device_name would be written twice in the section of Signals sheet row 3: columns "
         "\"device-name\" and \"device_name\"" +
             optionRule},
        {"a signal column named like a topic",
         {{{{"device_alias", "d"}}, 2}},
         {{{{"device_alias", "d"}, {"signal_alias", "s"}, {"output_topic", "mine"}}, 5}},
         "UCI option output_topic would be written twice in the section of Signals sheet row 5: column "
         "\"output_topic\" and the signal's topic."},
        {"a signal column that becomes a topic's name",
         {{{{"device_alias", "d"}}, 2}},
         {{{{"device_alias", "d"}, {"signal_alias", "s"}, {"input-topic", "mine"}}, 5}},
         "UCI option input_topic would be written twice in the section of Signals sheet row 5: column "
         "\"input-topic\" and the signal's topic."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Uci uci;
        try {
            // All devices go in before the signals, so that the signals find their device and
            // reach the collision check instead of being dropped as unknown.
            for (const Row& device : c.devices) {
                uci.DeviceAdd(device.cells, device.number);
            }
            for (const Row& signal : c.signals) {
                uci.SignalAdd(signal.cells, signal.number);
            }
            // Reached only if every row was accepted. The refusal has to come from the add calls,
            // as nothing is written in this test.
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& error) {
            // The expected message is a std::string, so this compares the full text, including the
            // row numbers and the order of the columns.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// A row is checked for collisions only once it is certain to be written. Columns a-b and a_b would
// both become a_b, and a signal's output_topic would meet its topic, but the rows holding them
// here lack an alias and must pass. Device d may carry output_topic because only signal sections
// are given topics.
TEST_F(UciWriteTest, RowsThatAreNotWrittenMeetNothing) {
    Uci uci;
    // The block is one macro argument, so a comma in it has to stay inside the parentheses of a
    // call; one outside them would split the argument. The last row names d_s, which is the
    // section of a signal and not a device alias, so it is dropped.
    EXPECT_NO_THROW({
        uci.DeviceAdd({{"name", "no alias"}, {"a-b", "1"}, {"a_b", "2"}}, 2);
        uci.SignalAdd({{"device_alias", ""}, {"signal_alias", "s"}, {"output_topic", "x"}}, 2);
        uci.DeviceAdd({{"device_alias", "d"}, {"output_topic", "a device has no topics"}}, 3);
        uci.SignalAdd({{"device_alias", "d"}, {"a-b", "1"}, {"a_b", "2"}}, 3);  // no signal_alias
        uci.SignalAdd({{"device_alias", "d"}, {"signal_alias", "s"}}, 4);
        uci.SignalAdd({{"device_alias", "d_s"}, {"signal_alias", "x"}}, 5);  // no such device
    });
    // Type and name are enough to show which rows were kept: the header, device d and its one
    // complete signal.
    std::vector<std::string> names;
    for (const support::UciSection& section : support::UciRead(Write(uci))) {
        names.push_back(section.type + " " + section.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"conf_name phub_config", "device d", "signal d_s"}));
}

// A quote cannot be escaped inside single quotes, so each one closes the string, adds \' and opens
// it again: o'k becomes 'o'\''k'. Section names drop the quote instead, giving ok. The signal
// alias ' filters down to nothing, but the joining _ still leaves the name ok_, so the row is
// written and not refused.
TEST_F(UciWriteTest, QuotesInValuesAreEscapedTheUciWay) {
    Uci uci;
    uci.DeviceAdd({{"device_alias", "o'k"}, {"name", "it's 'x'"}}, 2);
    uci.SignalAdd({{"device_alias", "o'k"}, {"signal_alias", "'"}}, 2);
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'ok'\n"
                              "\toption device_alias 'o'\\''k'\n"
                              "\toption name 'it'\\''s '\\''x'\\'''\n"
                              "\n"
                              "config signal 'ok_'\n"
                              "\toption output_topic 'tag/o'\\''k/'\\''/out'\n"
                              "\toption raw_output_topic 'tag/o'\\''k/'\\''/rout'\n"
                              "\toption input_topic 'tag/o'\\''k/'\\''/in'\n"
                              "\toption device_alias 'o'\\''k'\n"
                              "\toption device_name 'it'\\''s '\\''x'\\'''\n"
                              "\toption signal_alias ''\\'''\n"
                              "\n");
}

// The writer is the last receiver of a signal row, so it gives the row itself
// its device name, and it writes the cells the rows hold when it writes.
TEST_F(UciWriteTest, RowsAreKeptAsViewsAndSignalRowsGetTheirDeviceName) {
    Uci uci;
    // These rows are named variables because the test looks at them again after handing them in
    // and changes one before writing.
    RowMap device{{"device_alias", "d"}, {"name", "main"}};
    RowMap signal{{"device_alias", "d"}, {"signal_alias", "s"}};
    RowMap named{{"device_alias", "d"}, {"signal_alias", "t"}, {"device_name", "own"}};
    uci.DeviceAdd(device, 2);
    uci.SignalAdd(signal, 2);
    uci.SignalAdd(named, 3);
    // SignalAdd has put the device's name into the caller's own row. A row that already has a
    // device_name, like `named`, keeps it.
    EXPECT_EQ(signal.Find("device_name"), std::optional<std::string_view>("main"));
    EXPECT_EQ(named.Find("device_name"), std::optional<std::string_view>("own"));
    // Set after SignalAdd but before Write, so it appears in the text only if the Uci still refers
    // to this row and has not taken a snapshot of its cells.
    signal.Set("extra", "later");
    const std::string content = Write(uci);
    // Searches for the start of the section only, up to the late cell. In byte order extra falls
    // between device_name and signal_alias, so it is sorted in with the others and not appended at
    // the end.
    EXPECT_NE(content.find("config signal 'd_s'\n"
                           "\toption output_topic 'tag/d/s/out'\n"
                           "\toption raw_output_topic 'tag/d/s/rout'\n"
                           "\toption input_topic 'tag/d/s/in'\n"
                           "\toption device_alias 'd'\n"
                           "\toption device_name 'main'\n"
                           "\toption extra 'later'\n"),
              std::string::npos)
        << content;
}

// Rows of one sheet share its columns: a section holds only its own row's cells.
TEST_F(UciWriteTest, RowsOfOneSheetWriteOnlyTheirOwnCells) {
    // Row 3 of each sheet leaves out a column that row 2 fills: name for device e and unit(kv) for
    // signal t. The sections of e and t must then lack that option altogether, not show it as ''.
    const RowTable devices{{2, {{"device_alias", "d"}, {"name", "main"}}}, {3, {{"device_alias", "e"}}}};
    const RowTable signals{{2, {{"device_alias", "d"}, {"signal_alias", "s"}, {"unit(kv)", "1"}}},
                           {3, {{"device_alias", "e"}, {"signal_alias", "t"}}}};
    Uci uci;
    // Each `row` ends with its pass through the loop, while Write reads the cells after both
    // loops. The tables stay alive until then, being declared before the Uci.
    for (const RowMap row : devices) {
        uci.DeviceAdd(row, row.Number());
    }
    for (const RowMap row : signals) {
        uci.SignalAdd(row, row.Number());
    }
    // All devices were added before any signal, yet each signal stands right after its own device,
    // so the order is by device and not by call. Signal t gets an empty device_name because e has
    // no name; the 'main' of the other row must not leak into it.
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'd'\n"
                              "\toption device_alias 'd'\n"
                              "\toption name 'main'\n"
                              "\n"
                              "config signal 'd_s'\n"
                              "\toption output_topic 'tag/d/s/out'\n"
                              "\toption raw_output_topic 'tag/d/s/rout'\n"
                              "\toption input_topic 'tag/d/s/in'\n"
                              "\toption device_alias 'd'\n"
                              "\toption device_name 'main'\n"
                              "\toption signal_alias 's'\n"
                              "\toption unit_kv_ '1'\n"
                              "\n"
                              "config device 'e'\n"
                              "\toption device_alias 'e'\n"
                              "\n"
                              "config signal 'e_t'\n"
                              "\toption output_topic 'tag/e/t/out'\n"
                              "\toption raw_output_topic 'tag/e/t/rout'\n"
                              "\toption input_topic 'tag/e/t/in'\n"
                              "\toption device_alias 'e'\n"
                              "\toption device_name ''\n"
                              "\toption signal_alias 't'\n"
                              "\n");
}

// The output folder begins the largest files first by this estimate: it stays
// near the written length, also for devices of which it reads a few signals.
TEST_F(UciWriteTest, TextSizeEstimateIsNearTheWrittenLength) {
    // Devices get 30 to 40 signals (30 + d % 11) and units of 0 to 4 characters, which makes 1735
    // signals of uneven length. An estimate that takes a few signals as typical for their device
    // is thus tested against real variation.
    Uci uci;
    for (int d = 0; d < 50; ++d) {
        const std::string alias = "device-" + std::to_string(d);
        uci.DeviceAdd({{"device_alias", alias}, {"name", "Device " + std::to_string(d)}, {"ip", "10.0.0.1"}}, d + 2);
        for (int s = 0; s < 30 + d % 11; ++s) {
            // With at most 40 signals per device, d * 100 + s + 2 gives each signal its own row
            // number.
            uci.SignalAdd({{"device_alias", alias},
                           {"signal_alias", "signal-" + std::to_string(s)},
                           {"unit", std::string(s % 5, 'V')},
                           {"address", std::to_string(40000 + s)}},
                          d * 100 + s + 2);
        }
    }
    const double written = static_cast<double>(Write(uci).size());
    const double estimate = static_cast<double>(uci.TextSizeEstimate());
    // The bounds allow the same factor in both directions, as 1 / 0.8 is 1.25. For 100000 bytes
    // written, the estimate must lie between 80000 and 125000.
    EXPECT_GT(estimate, 0.8 * written) << written;
    EXPECT_LT(estimate, 1.25 * written) << written;
}

// A large file is made in pieces of whole devices: every section still comes
// once, each device followed by its own signals, in the order handed in.
TEST_F(UciWriteTest, ManyDevicesAreWrittenInOrderEachWithItsSignals) {
    // The signal count d % 23 runs from 0 to 22, so devices of very different size follow each
    // other, and devices 0, 23, 46 and so on have no signals. Together with the header this makes
    // 4738 sections, 4337 of them signals. Wherever the text is divided, a signal must not be
    // separated from its device or change places.
    Uci uci;
    std::vector<std::string> expected{"conf_name phub_config"};
    for (int d = 0; d < 400; ++d) {
        const std::string alias = "dev" + std::to_string(d);
        uci.DeviceAdd({{"device_alias", alias}}, d + 2);
        // The expected list grows in step with the add calls, device first and then its signals,
        // so it records exactly the order handed in.
        expected.push_back("device " + alias);
        for (int s = 0; s < d % 23; ++s) {
            const std::string signal = "s" + std::to_string(s);
            uci.SignalAdd({{"device_alias", alias}, {"signal_alias", signal}}, d * 100 + s + 2);
            expected.push_back("signal " + alias + "_" + signal);
        }
    }
    std::vector<std::string> sections;
    for (const support::UciSection& section : support::UciRead(Write(uci))) {
        sections.push_back(section.type + " " + section.name);
    }
    EXPECT_EQ(sections, expected);
}

// MapWrite adds to what the stream already holds and writes no config line, which is left to the
// caller. Byte order puts capitals before small letters, so Upper precedes device_alias, and a key
// with an empty value is written as ''.
TEST(UciTest, MapWriteWritesEveryKeyInByteOrderThenTheClosingBlankLine) {
    std::ostringstream stream;
    stream << "before\n";
    Uci::MapWrite(stream, {{"signal_alias", "s"}, {"empty", ""}, {"Upper", "U"}, {"device_alias", "d"}});
    EXPECT_EQ(stream.str(),
              "before\n"
              "\toption Upper 'U'\n"
              "\toption device_alias 'd'\n"
              "\toption empty ''\n"
              "\toption signal_alias 's'\n"
              "\n");

    // With no keys, the blank line that closes a section is still written.
    std::ostringstream empty;
    Uci::MapWrite(empty, {});
    EXPECT_EQ(empty.str(), "\n");
}

// Each run of other characters becomes a single _, also at the ends: --x-- gives _x_ and unit(kv)
// gives unit_kv_. The two bytes of the UTF-8 letter after schrank_nr form one run and so one _. An
// empty header becomes _, because the option line would otherwise have no name.
TEST(UciTest, MapWriteNamesEachOptionByItsHeaderMadeAValidName) {
    std::ostringstream stream;
    Uci::MapWrite(stream, {{"valid_1", "a"},
                           {"unit(kv)", "b"},
                           {"it's", "c"},
                           {"schrank_nr\xC3\xA4", "d"},
                           {"signal_alias#", "e"},
                           {"quote\"d", "f"},
                           {"--x--", "g"},
                           {"", "h"}});
    EXPECT_EQ(stream.str(),
              "\toption _ 'h'\n"
              "\toption _x_ 'g'\n"
              "\toption it_s 'c'\n"
              "\toption quote_d 'f'\n"
              "\toption schrank_nr_ 'd'\n"
              "\toption signal_alias_ 'e'\n"
              "\toption unit_kv_ 'b'\n"
              "\toption valid_1 'a'\n"
              "\n");
}

TEST_F(UciWriteTest, EveryCellReadsBackThroughAUciReader) {
    // Brings together what could break the quoting: both kinds of quote, a backslash, a #, a tab,
    // line breaks with and without a carriage return, and a quote as the very last character.
    const std::string awkward = "it's \"quoted\"\\ # not a comment\n\tsecond line\r\n'";
    Uci uci;
    uci.DeviceAdd({{"device_alias", "PLC-1"}, {"name", awkward}, {"unit (kv)", "k\xC3\xA4"}}, 2);
    uci.SignalAdd({{"device_alias", "PLC-1"}, {"signal_alias", "T 1"}, {"comment#", awkward}, {"empty", ""}}, 2);
    const std::vector<support::UciSection> sections = support::UciRead(Write(uci));
    // The header section comes first, so the device is at index 1 and the signal at index 2.
    // ASSERT stops the test here if one is missing, before the indexing below.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].options,
              (std::map<std::string, std::string>{{"file_name", "plant.xlsx"}, {"excel_util_version", "1.6.2"}}));
    EXPECT_EQ(sections[1].type, "device");
    EXPECT_EQ(sections[1].name, "PLC1");
    // Only the option name is changed: the space and the bracket in "unit (kv)" are one run and
    // give unit_kv_, while the value keeps its non-ASCII bytes.
    EXPECT_EQ(sections[1].options, (std::map<std::string, std::string>{
                                       {"device_alias", "PLC-1"}, {"name", awkward}, {"unit_kv_", "k\xC3\xA4"}}));
    EXPECT_EQ(sections[2].type, "signal");
    EXPECT_EQ(sections[2].name, "PLC1_T1");
    // Comparing whole maps also catches options too many. Four cells, three topics and the device
    // name taken over from the device make eight; the awkward text comes back twice, as the row's
    // own comment and as device_name.
    EXPECT_EQ(sections[2].options, (std::map<std::string, std::string>{{"output_topic", "tag/PLC-1/T 1/out"},
                                                                       {"raw_output_topic", "tag/PLC-1/T 1/rout"},
                                                                       {"input_topic", "tag/PLC-1/T 1/in"},
                                                                       {"comment_", awkward},
                                                                       {"device_alias", "PLC-1"},
                                                                       {"device_name", awkward},
                                                                       {"empty", ""},
                                                                       {"signal_alias", "T 1"}}));
}

// Unlike option names, where a run turns into _, section names simply lose the other characters:
// a_b c.d gives a_bcd. The result may be empty, and ConfigString returns it as such; refusing an
// empty section name is left to DeviceAdd.
TEST(UciTest, ConfigStringKeepsOnlyAsciiLettersDigitsAndUnderscore) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"PLC-1", "PLC1"}, {"a_b c.d", "a_bcd"},
        {"-.,;'\" ", ""},  {"Z\xC3\xA4hler 9", "Zhler9"},  // the two bytes of a UTF-8 letter are dropped
        {"", ""},
    };
    for (const auto& c : cases) {
        // The input is added to the failure text, since the loop runs all cases through this one
        // line.
        EXPECT_EQ(Uci::ConfigString(c.text), c.expected) << c.text;
    }
}

}  // namespace
