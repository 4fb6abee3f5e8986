// The test reader of UCI text must refuse what a strict UCI parser refuses,
// or the read-back tests of the UCI file would prove nothing.
#include "support/UciReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Quoted and bare pieces that touch join into one word: 'it', \' and 's' give it's. A # starts a
// comment only outside quotes, so '#1' keeps it, and a line break inside quotes belongs to the
// value.
TEST(UciReader, ReadsWordsAsUciQuotesThem) {
    const std::vector<support::UciSection> sections = support::UciRead(
        "# a comment\n"
        "package 'pkg'\n"
        "\n"
        "config device 'd1'\n"
        "\toption joined 'it'\\''s'   # comment after the value\n"
        "\toption double \"say \\\"hi\\\"\"\n"
        "\toption bare plain\\ word\n"
        "\toption lines 'one\n"
        "two'\n"
        "\toption empty ''\n"
        "\tlist items 'a'\n"
        "\tlist items 'b'\n"
        "config wifi-device\n"
        "\toption hash '#1'\n"
        "config device 'd1'\n"
        "\toption empty 'now set'\n");
    // Three config statements give two sections, because the second device 'd1' merges into the
    // first and its 'now set' replaces the earlier ''. A failed ASSERT leaves the test before the
    // indexing below.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].name, "d1");
    EXPECT_EQ(sections[0].options, (std::map<std::string, std::string>{{"joined", "it's"},
                                                                       {"double", "say \"hi\""},
                                                                       {"bare", "plain word"},
                                                                       {"lines", "one\ntwo"},
                                                                       {"empty", "now set"}}));
    EXPECT_EQ(sections[0].lists.at("items"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sections[1].type, "wifi-device");
    EXPECT_EQ(sections[1].name, "");
    EXPECT_EQ(sections[1].options.at("hash"), "#1");
}

TEST(UciReader, RefusesWhatAStrictParserRefuses) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"config device 'PLC-1'\n", "line 1: invalid character in section name \"PLC-1\""},
        {"config device ''\n", "line 1: empty section name"},
        {"config device 'd'\n\toption unit(kv) '1'\n", "line 2: invalid character in option name \"unit(kv)\""},
        {"config device 'd'\n\toption schrank_nr\xC3\xA4 '1'\n",
         "line 2: invalid character in option name \"schrank_nr\xC3\xA4\""},
        {"config device 'd'\n\toption it's '1'\n", "line 2: unterminated ' quote"},
        {"config device 'd'\n\toption signal_alias# 'x'\n", "line 2: wrong number of words for option"},
        {"config device 'd'\n\toption a 'b' 'c'\n", "line 2: wrong number of words for option"},
        {"config device 'd'\n\toption a 'two\nlines'\n\toption b-c 'x'\n",
         "line 4: invalid character in option name \"b-c\""},
        {"\toption a 'b'\n", "line 1: option outside a section"},
        {"config\n", "line 1: wrong number of words for config"},
        {"section device 'd'\n", "line 1: unknown statement \"section\""},
        {"config device 'd'\n\toption a \"b\n", "line 2: unterminated \" quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            support::UciRead(c.text);
            // Reached only when nothing was thrown. ADD_FAILURE marks the test as failed without
            // leaving it, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // Both sides are C strings, so one is made a std::string to compare text instead of
            // pointers.
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace
