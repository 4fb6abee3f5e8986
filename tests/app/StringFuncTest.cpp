/*
 * Checks the text helpers of StringFunc on inputs with known results: the integer test, the data
 * type lookup, the splitting functions and the change of case. The helpers are called without an
 * object and no state passes between the tests, so a row can be added to a table on its own.
 */
#include "app/StringFunc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StringFuncTest, IsIntegerAcceptsOptionalMinusAndDigitsOnly) {
    const struct {
        std::string text;
        bool integer;
    } cases[] = {
        {"0", true},
        {"-12", true},
        {"007", true},
        {"-0", true},
        {"123456789012345678901234567890", true},  // no length limit
        {"", false},
        {"-", false},
        {"+1", false},
        {" 1", false},
        {"1 ", false},
        {"1.0", false},
        {"--1", false},
        {"1-", false},
        {"1e3", false},
        {"\xd9\xa3", false},  // ARABIC-INDIC DIGIT THREE is not a decimal digit here
    };
    // The quotes in the message keep blanks and the empty input visible when a row fails.
    for (const auto& c : cases) {
        EXPECT_EQ(StringFunc::IsInteger(c.text), c.integer) << '"' << c.text << '"';
    }
}

TEST(StringFuncTest, GetDataTypeEnumComparesExactly) {
    EXPECT_EQ(StringFunc::GetDataTypeEnum("string"), DataType::String);
    EXPECT_EQ(StringFunc::GetDataTypeEnum("integer"), DataType::Integer);
    for (const char* other : {"Integer", "STRING", "integer ", "number", "boolean", ""}) {
        EXPECT_EQ(StringFunc::GetDataTypeEnum(other), DataType::Other) << '"' << other << '"';
    }
    // Pins the numbers behind the names, so reordering the enumerators or putting a new one
    // between them fails here.
    EXPECT_EQ(static_cast<int>(DataType::String), 0);
    EXPECT_EQ(static_cast<int>(DataType::Integer), 1);
    EXPECT_EQ(static_cast<int>(DataType::Other), 2);
}

TEST(StringFuncTest, StringSplitCutsAtAnyDelimiterAndDropsEmptyTokens) {
    const std::string signalSet = " \n\t;,";
    const struct {
        std::string text;
        std::string delimiters;
        std::vector<std::string> tokens;
    } cases[] = {
        {",a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
        {"a b", "", {"a b"}},
        {"ab", "ab", {}},
        {"sig1; sig2,\tsig3\nsig4", signalSet, {"sig1", "sig2", "sig3", "sig4"}},
        {"a::b", ":", {"a", "b"}},
        {"x::y", "::", {"x", "y"}},  // a set of characters, not a separator text
        {"one-two", "-,", {"one", "two"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringFunc::StringSplit(c.text, c.delimiters), c.tokens)
            << '"' << c.text << "\" on \"" << c.delimiters << '"';
    }
}

TEST(StringFuncTest, ListSplitCutsAListCellAtEachOfItsFiveSeparators) {
    // The blank before the semicolon and the line break at the end leave no empty items; the dot,
    // bar and hyphen in the next check do not cut.
    EXPECT_EQ(StringFunc::ListSplit(" a,b;c\td\ne ;\n"), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(StringFunc::ListSplit("a.b|c-d"), std::vector<std::string>{"a.b|c-d"});
}

}  // namespace

// C3 84 and C3 A4 are the UTF-8 bytes of two accented letters; changing either byte alone could
// break the character.
TEST(StringFuncTest, CaseConversionTouchesOnlyAsciiLetters) {
    EXPECT_EQ(StringFunc::ToLower("IEC 104-Slave_\xC3\x84Z"), "iec 104-slave_\xC3\x84z");
    EXPECT_EQ(StringFunc::ToUpper("co_fc \xC3\xA4z"), "CO_FC \xC3\xA4Z");
    EXPECT_EQ(StringFunc::ToLower(""), "");
}
