/*
 * Checks that faulty cells of signal rows are refused with a message naming row, device, signal,
 * column and value, and that good cells pass. One parameterised test serves three tables, for
 * decimal and bit numbers, whole numbers and formulas; each case puts one cell into an otherwise
 * plain row, checked against a small fixed set of signals. A last test goes over several rows at
 * once. Messages are compared whole, so a change of wording in the checker must be repeated in the
 * constants here.
 */
#include "tagengine/SignalCellCheck.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The workbook's signals: device d with s and t, device e with u.
const AliasMap kSignals{{"d", {"s", "t"}}, {"e", {"u"}}};

// The endings below are the checker's own words, shared by the cases that expect the same fault.
const std::string kDecimal =
    "A decimal number within single precision is expected, written with a point: 0.01, -20, 1.5e3.";
const std::string kBit = "A bit number in digits is expected: 0, 7, 15.";
const std::string kWhole = "A whole number of at most 2147483647 is expected.";
const std::string kQuotes = "Its quotation marks do not pair up: every topic is quoted on both sides.";
const std::string kParentheses = "Its parentheses do not pair up.";

// A formula may quote several topics, so this ending repeats the one at fault.
std::string Unknown(const std::string& topic) {
    return "The topic " + topic +
           " names no signal of the workbook: a topic is tag/<device_alias>/<signal_alias>/ followed by in, rin, "
           "out or rout.";
}

struct CellCase {
    const char* column;
    std::string text;
    std::string fault;  // the message's end after the value; empty when the cell passes
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.column << " " << c.text;
}

class SignalCells : public testing::TestWithParam<CellCase> {};

// The aliases d and s are in each row because the message repeats them. Row 12 is an arbitrary
// number that must come back in the text.
TEST_P(SignalCells, PassOrNameRowColumnAndValue) {
    const CellCase& c = GetParam();
    const RowMap row{{"device_alias", "d"}, {"signal_alias", "s"}, {c.column, c.text}};
    if (c.fault.empty()) {
        EXPECT_NO_THROW(SignalCellCheck::RowCheck(12, row, kSignals));
        return;
    }
    try {
        SignalCellCheck::RowCheck(12, row, kSignals);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // Only math_expression faults are called Formula errors; a bad bit_select or enable is a
        // Number error like a bad factor.
        const std::string kind = std::string(c.column) == "math_expression" ? "Formula" : "Number";
        EXPECT_EQ(e.what(), kind + " error. Signals sheet. In row - 12. In device: d. In signal: s. In column: " +
                                c.column + ". Provided value: " + c.text + ". " + c.fault);
    }
}

// The limits are those of a float: 3.4e38 still fits below about 3.403e38, 1e39 does not, and
// 1e-50 is refused as well because it lies under the smallest float, about 1.4e-45. A digit is
// needed on one side of the point, so 5. and .5 pass and a lone point fails. The cases get no
// titles, so googletest numbers them and a case put in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SignalCells,
    testing::Values(CellCase{"multiply", "0.01", ""}, CellCase{"multiply", "-20", ""}, CellCase{"multiply", "+5", ""},
                    CellCase{"multiply", ".5", ""}, CellCase{"multiply", "5.", ""}, CellCase{"multiply", "1.5E3", ""},
                    CellCase{"multiply", "1e-3", ""}, CellCase{"add", "3.4e38", ""},
                    CellCase{"multiply", "0,01", kDecimal}, CellCase{"multiply", "abc", kDecimal},
                    CellCase{"multiply", "2abc", kDecimal}, CellCase{"multiply", "NaN", kDecimal},
                    CellCase{"multiply", "inf", kDecimal}, CellCase{"multiply", "0x10", kDecimal},
                    CellCase{"multiply", " 0.1", kDecimal}, CellCase{"multiply", "1e", kDecimal},
                    CellCase{"multiply", ".", kDecimal}, CellCase{"multiply", "-", kDecimal},
                    CellCase{"multiply", "2 + \"tag/d/t/out\"", kDecimal}, CellCase{"multiply", "1e39", kDecimal},
                    CellCase{"add", "1e999", kDecimal}, CellCase{"add", "1e-50", kDecimal},
                    CellCase{"bit_select", "0", ""}, CellCase{"bit_select", "15", ""},
                    CellCase{"bit_select", "1.5", kBit}, CellCase{"bit_select", "-1", kBit},
                    CellCase{"bit_select", "x", kBit}));

// Cells of digits that the tag engine writes as numbers fit 32 bits; other
// texts are written as text and left to the schema.
INSTANTIATE_TEST_SUITE_P(WholeNumbers, SignalCells,
                         testing::Values(CellCase{"enable", "2147483647", ""},
                                         CellCase{"enable", "2147483648", kWhole},
                                         CellCase{"suppression_time_ms", "99999999999", kWhole},
                                         CellCase{"min_value", "99999999999999999999", kWhole},
                                         CellCase{"operation", "4294967296", kWhole},
                                         CellCase{"signal_name", "00000000000000000042", ""},
                                         CellCase{"max_value", "-99999999999", ""}, CellCase{"enable", "soon", ""}));

// Order matters as well as number: )"tag/d/t/out"( holds one parenthesis of each kind and still
// fails. A topic must name a signal of its own device, so tag/d/u/out is unknown although u exists
// under e. Text after a blank inside the quotes is not part of the topic, which lets out raw pass,
// while raw as the fourth piece, or a fifth piece, makes the topic unknown.
INSTANTIATE_TEST_SUITE_P(Formulas, SignalCells,
                         testing::Values(CellCase{"math_expression", "value * 2", ""},
                                         CellCase{"math_expression", "(\"tag/d/t/out\" + \"tag/e/u/rout\") / 2", ""},
                                         CellCase{"math_expression", "\"tag/d/t/in\" - \"tag/d/t/rin\"", ""},
                                         CellCase{"math_expression", "\"tag/d/t/out raw\" * 2", ""},
                                         CellCase{"math_expression", "\xE2\x80\x9Ctag/d/t/out\xE2\x80\x9D + 1", ""},
                                         CellCase{"math_expression", "(\"tag/d/t/out\" + 1", kParentheses},
                                         CellCase{"math_expression", "\"tag/d/t/out\" + 1)", kParentheses},
                                         CellCase{"math_expression", ")\"tag/d/t/out\"(", kParentheses},
                                         CellCase{"math_expression", "\"tag/d/t/out\" + \"tag/d/s/out", kQuotes},
                                         CellCase{"math_expression", "\xE2\x80\x9Ctag/d/t/out", kQuotes},
                                         CellCase{"math_expression", "\"tag/d/x/out\" + 1", Unknown("tag/d/x/out")},
                                         CellCase{"math_expression", "\"tag/d/t/out\" + \"tag/f/u/out\"",
                                                  Unknown("tag/f/u/out")},
                                         CellCase{"math_expression", "\"tag/d/u/out\"", Unknown("tag/d/u/out")},
                                         CellCase{"math_expression", "\"tag/d/t/raw\"", Unknown("tag/d/t/raw")},
                                         CellCase{"math_expression", "\"topic/d/t/out\"", Unknown("topic/d/t/out")},
                                         CellCase{"math_expression", "\"tag/d/t/out/x\"", Unknown("tag/d/t/out/x")},
                                         CellCase{"math_expression", "\"tag/d/t\"", Unknown("tag/d/t")}));

// Rows 5 and 9 are both faulty and only row 5 is named, so the check stops at the first. Rows 2
// and 9 have no alias cells; row 2 passes all the same.
TEST(SignalCellRows, TheFirstFaultyRowInSheetOrderIsNamed) {
    const RowTable rows{{2, {{"multiply", "0.5"}}},
                        {5, {{"device_alias", "e"}, {"signal_alias", "u"}, {"add", "x"}}},
                        {9, {{"multiply", "y"}}}};
    try {
        SignalCellCheck::RowsCheck(rows, kSignals);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            e.what(),
            "Number error. Signals sheet. In row - 5. In device: e. In signal: u. In column: add. Provided value: "
            "x. " +
                kDecimal);
    }
    EXPECT_NO_THROW(SignalCellCheck::RowsCheck({{2, {{"multiply", "0.5"}}}}, kSignals));
}

}  // namespace
