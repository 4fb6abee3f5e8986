/*
 * Checks how cells of a signal row become formula texts and how topics are found in such texts.
 * Two tables drive the row tests: one compares the forward and reverse expressions, the other
 * expects a failed number conversion. The later tests take formula text apart, first into its
 * quoted topics, then a topic into device and signal alias. One test joins the steps by feeding
 * the expression built from a row to the topic search.
 */
#include "tagengine/MathExpression.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct ExpressionCase {
    const char* title;
    RowMap row;
    const char* forward;
    const char* reverse;
};

void PrintTo(const ExpressionCase& c, std::ostream* os) {
    *os << c.title;
}

class ExpressionTable : public testing::TestWithParam<ExpressionCase> {};

// Both directions are read from the same row, so a case also shows which cells have no reverse
// form: bit_select and math_expression change the forward text only.
TEST_P(ExpressionTable, BuildsBothDirections) {
    const ExpressionCase& c = GetParam();
    EXPECT_EQ(MathExpression::MathExpressionGet(c.row), c.forward);
    EXPECT_EQ(MathExpression::MathReverseExpressionGet(c.row), c.reverse);
}

// ScaleAndOffset turns 10 into 10 * 0.1 + 5 = 6, and its reverse turns 6 into (6 - 5) / 0.1 = 10.
// With AllThreeTerms the value 6 has bit 2 set and gives 1 * 4 + 1 = 5, but the reverse of 5 is 1,
// the bit and not the 6. A factor equal to 1 and an offset equal to 0 leave no term, however they
// are spelled. In the forward direction a math_expression cell wins over the others even when it
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExpressionTable,
    testing::Values(
        ExpressionCase{"NoCells", {}, "", ""},
        ExpressionCase{"OtherCellsIgnored", {{"signal_name", "x"}, {"enable", "1"}}, "", ""},
        ExpressionCase{"BitSelectOnlyForward", {{"bit_select", "3"}}, "((value & (1 << 3)) >> 3)", ""},
        ExpressionCase{
            "ScaleAndOffset", {{"multiply", "0.1"}, {"add", "5"}}, "(value * 0.1) + 5", "(value - 5) / 0.1"},
        ExpressionCase{"ScaleOnly", {{"multiply", "0.1"}}, "value * 0.1", "(value) / 0.1"},
        ExpressionCase{"OffsetOnly", {{"add", "-2.5"}}, "(value) + -2.5", "value - -2.5"},
        ExpressionCase{"NeutralIntegers", {{"multiply", "1"}, {"add", "0"}}, "", ""},
        ExpressionCase{"NeutralSpelledOtherwise", {{"multiply", "1.0"}, {"add", "-0"}}, "", ""},
        ExpressionCase{"AllThreeTerms",
                       {{"bit_select", "2"}, {"multiply", "4"}, {"add", "1"}},
                       "(((value & (1 << 2)) >> 2) * 4) + 1",
                       "(value - 1) / 4"},
        ExpressionCase{
            "BitSelectWithNeutralScale", {{"bit_select", "0"}, {"multiply", "1"}}, "((value & (1 << 0)) >> 0)", ""},
        // Only the leading number decides; the cell text goes in unchanged.
        ExpressionCase{"CommaDecimalParsesAsZero", {{"multiply", "0,5"}}, "value * 0,5", "(value) / 0,5"},
        ExpressionCase{"TrailingTextKeptVerbatim", {{"add", "2abc"}}, "(value) + 2abc", "value - 2abc"},
        ExpressionCase{"LeadingOneWithTailIsNeutral", {{"multiply", "1x"}}, "", ""},
        ExpressionCase{"NotANumberIsWritten", {{"multiply", "nan"}}, "value * nan", "(value) / nan"},
        ExpressionCase{"FormulaReplacesForwardOnly",
                       {{"math_expression", "value * 3"}, {"multiply", "2"}, {"bit_select", "1"}},
                       "value * 3",
                       "(value) / 2"},
        ExpressionCase{"EmptyFormulaStaysEmpty", {{"math_expression", ""}, {"multiply", "2"}}, "", "(value) / 2"},
        ExpressionCase{"FormulaValueIsReturnedAsWritten", {{"math_expression", "value"}}, "value", ""},
        ExpressionCase{"TypographicQuotesMadeAscii",
                       {{"math_expression", "\xE2\x80\x9Ctag/a/b/out\xE2\x80\x9D + \xC2\x93tag/c/d/out\xC2\x94"}},
                       "\"tag/a/b/out\" + \"tag/c/d/out\"",
                       ""},
        ExpressionCase{"OtherTypographicMarksKept",
                       {{"math_expression", "\xE2\x80\x98x\xE2\x80\x99 \xE2\x80"}},
                       "\xE2\x80\x98x\xE2\x80\x99 \xE2\x80",
                       ""}),
    [](const testing::TestParamInfo<ExpressionCase>& info) { return std::string(info.param.title); });

struct ExpressionFailure {
    const char* title;
    RowMap row;
    bool forwardThrows;
    bool outOfRange;  // else invalid_argument
};

void PrintTo(const ExpressionFailure& c, std::ostream* os) {
    *os << c.title;
}

class ExpressionFailureTable : public testing::TestWithParam<ExpressionFailure> {};

// The two types are siblings below std::logic_error, so the order of the handlers does not matter,
// and an exception of another type leaves the function and fails the test. The text must be just
// stof, which is what libstdc++ throws from a failed std::stof.
template <typename Call>
void ExpectStof(Call call, bool outOfRange) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_TRUE(outOfRange) << "out_of_range, expected invalid_argument";
        EXPECT_STREQ(e.what(), "stof");
    } catch (const std::invalid_argument& e) {
        EXPECT_FALSE(outOfRange) << "invalid_argument, expected out_of_range";
        EXPECT_STREQ(e.what(), "stof");
    }
}

TEST_P(ExpressionFailureTable, ThrowsStof) {
    const ExpressionFailure& c = GetParam();
    if (c.forwardThrows) {
        ExpectStof([&] { MathExpression::MathExpressionGet(c.row); }, c.outOfRange);
    } else {
        EXPECT_NO_THROW(MathExpression::MathExpressionGet(c.row));
    }
    ExpectStof([&] { MathExpression::MathReverseExpressionGet(c.row); }, c.outOfRange);
}

// 1e39 and -1e40 lie beyond the largest float, about 3.4e38, and so count as out of range; text
// without a leading number, the empty one included, is an invalid argument.
INSTANTIATE_TEST_SUITE_P(Rows, ExpressionFailureTable,
                         testing::Values(ExpressionFailure{"FactorNotANumber", {{"multiply", "abc"}}, true, false},
                                         ExpressionFailure{"EmptyFactor", {{"multiply", ""}}, true, false},
                                         ExpressionFailure{"OffsetNotANumber", {{"add", "x1"}}, true, false},
                                         ExpressionFailure{"FactorBeyondFloat", {{"multiply", "1e39"}}, true, true},
                                         ExpressionFailure{"OffsetBeyondFloat", {{"add", "-1e40"}}, true, true},
                                         // The free formula hides a bad factor forward, not backward.
                                         ExpressionFailure{"FormulaHidesFactorForward",
                                                           {{"math_expression", "value"}, {"multiply", "abc"}},
                                                           false,
                                                           false}),
                         [](const testing::TestParamInfo<ExpressionFailure>& info) {
                             // The title becomes part of the test name, so it must be unique in
                             // the table and hold no blanks or punctuation.
                             return std::string(info.param.title);
                         });

TEST(TopicsFromMathExpression, FindsQuotedTopicsInOrder) {
    // A topic ends at the first blank inside its quotes, so " leading" yields an empty topic, and
    // a quote without a partner yields nothing. Empty topics keep their place in the list.
    const struct {
        std::string expression;
        std::vector<std::string> topics;
    } cases[] = {
        {"", {}},
        {"value * 2", {}},
        {"(\"tag/d1/s1/out\" + \"tag/d2/s2/out\") * 2", {"tag/d1/s1/out", "tag/d2/s2/out"}},
        {"\"tag/d1/s1/out raw\" + 1", {"tag/d1/s1/out"}},
        {"\" leading\"", {""}},
        {"\"\" + \"tag/a/b/out\"", {"", "tag/a/b/out"}},
        {"\"tag/a/b/out\" + \"tag/c/d/out", {"tag/a/b/out"}},
        {"\"unclosed", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MathExpression::TopicsFromMathExpression(c.expression), c.topics) << c.expression;
    }
}

TEST(TopicsFromMathExpression, TypographicAndAsciiMarksGiveTheSameTopics) {
    const RowMap ascii{{"math_expression", "\"tag/d1/s1/out\" + \"tag/d2/s2/out\""}};
    // A hex escape takes in every hex digit that follows it; these literals work because the marks
    // are followed by t, a blank or the end. A topic starting with a digit or a letter from a to f
    // would need the literal split.
    const RowMap typographic{
        {"math_expression", "\xE2\x80\x9Ctag/d1/s1/out\xE2\x80\x9D + \xC2\x93tag/d2/s2/out\xC2\x94"}};
    const std::vector<std::string> expected{"tag/d1/s1/out", "tag/d2/s2/out"};
    EXPECT_EQ(MathExpression::TopicsFromMathExpression(MathExpression::MathExpressionGet(ascii)), expected);
    EXPECT_EQ(MathExpression::TopicsFromMathExpression(MathExpression::MathExpressionGet(typographic)), expected);
}

TEST(AliasesFromTopic, TakesSecondAndThirdPieceBeforeASlash) {
    using Aliases = std::map<std::string, std::string>;
    // A piece counts only when a slash ends it: in tag/d1/s1 the slashes end tag and d1, so only
    // the device is found. An empty piece still counts, as the double slash in tag//s1/out shows.
    const struct {
        std::string topic;
        Aliases aliases;
    } cases[] = {
        {"tag/d1/s1/out", {{"device_alias", "d1"}, {"signal_alias", "s1"}}},
        {"tag/d1/s1", {{"device_alias", "d1"}}},
        {"tag/d1/", {{"device_alias", "d1"}}},
        {"tag/d1", {}},
        {"", {}},
        {"no-slash", {}},
        {"x/d/s/out/more", {{"device_alias", "d"}, {"signal_alias", "s"}}},
        {"tag//s1/out", {{"device_alias", ""}, {"signal_alias", "s1"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MathExpression::AliasesFromTopic(c.topic), c.aliases) << c.topic;
    }
}

}  // namespace
