/*
 * Checks the cells of signal rows that hold bit numbers, factors, offsets, whole numbers and
 * formulas, and throws a WorkbookError at the first bad one. RowsCheck passes the rows to
 * RowCheck, which runs the checks in a fixed order; a row with several faults therefore reports
 * just the first. An absent cell passes. The alias map must already hold the signals of the whole
 * workbook, since a formula may quote a signal from a later row.
 */
#include "tagengine/SignalCellCheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/StringFunc.h"
#include "app/WorkbookError.h"
#include "tagengine/MathExpression.h"
#include "tagengine/TagEngine.h"

namespace {

// The columns checked, which the messages name.
const std::string kBitSelect = "bit_select";
const std::string kMultiply = "multiply";
const std::string kAdd = "add";
const std::string kMathExpression = "math_expression";

// The topic suffixes the tag engine builds for every signal.
const std::array<const char*, 4> kSuffixes{"in", "rin", "out", "rout"};

// Compares the range directly: std::isdigit is undefined for a negative char, which a byte of
// UTF-8 text can be.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Advances `at` over a run of digits; true when there was at least one.
bool DigitsSkip(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return at > start;
}

bool IsDigits(std::string_view text) {
    std::size_t at = 0;
    return DigitsSkip(text, at) && at == text.size();
}

// Optional sign, then digits with an optional fraction or a fraction alone,
// then an optional exponent; nothing before or after.
bool IsDecimal(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    bool digits = DigitsSkip(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        // DigitsSkip must stand first in the "or": with the operands swapped, "1.5" would leave
        // `at` on the 5 and be refused. Digits on one side of the point are enough, so ".5" and
        // "5." pass while "." does not.
        digits = DigitsSkip(text, at) || digits;
    }
    if (!digits) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (!DigitsSkip(text, at)) {
            return false;
        }
    }
    return at == text.size();
}

// The conversion the expressions are built with fails on a result outside
// single precision, too large or too small alike.
bool FitsSinglePrecision(std::string_view text) {
    const std::string terminated(text);
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number. "1e39" is too large and "1e-50" too small.
    errno = 0;
    std::strtof(terminated.c_str(), nullptr);
    return errno != ERANGE;
}

WorkbookError Fault(const char* kind, std::int32_t rowNumber, const RowMap& row, const std::string& column,
                    std::string_view typed, const std::string& fault) {
    const std::string device(row.Text("device_alias"));
    const std::string signal(row.Text("signal_alias"));
    const std::string value(typed);
    ErrorRecord place{"Signals", rowNumber, column, value, "", device, StringFunc::ToLower(kind), {}};
    return WorkbookError(std::string(kind) + " error. Signals sheet. In row - " + std::to_string(rowNumber) +
                             ". In device: " + device + ". In signal: " + signal + ". In column: " + column +
                             ". Provided value: " + value + ". " + fault,
                         std::move(place));
}

void NumberCheck(std::int32_t rowNumber, const RowMap& row, const std::string& column) {
    const std::optional<std::string_view> text = row.Find(column);
    // The form is tested first because strtof and stof read just a leading number: "1,5" would
    // count as 1, and "inf" or "0x10" would be accepted, while the expression receives the text as
    // typed.
    if (text && !(IsDecimal(*text) && FitsSinglePrecision(*text))) {
        throw Fault("Number", rowNumber, row, column, *text,
                    "A decimal number within single precision is expected, written with a point: 0.01, -20, 1.5e3.");
    }
}

void BitCheck(std::int32_t rowNumber, const RowMap& row) {
    const std::optional<std::string_view> text = row.Find(kBitSelect);
    // The text goes unchanged into the shifts of the expression, "7" giving ((value & (1 << 7)) >>
    // 7), so a sign, blank or fraction is refused.
    if (text && !IsDigits(*text)) {
        throw Fault("Number", rowNumber, row, kBitSelect, *text, "A bit number in digits is expected: 0, 7, 15.");
    }
}

// The tag engine writes a cell of digits as a 32-bit number.
void WholeNumberCheck(std::int32_t rowNumber, const RowMap& row) {
    for (const std::string& column : TagEngine::NumberColumnsGet()) {
        const std::optional<std::string_view> text = row.Find(column);
        int number = 0;
        // Only the error code matters here; the parsed number is dropped. "2147483648" is out of
        // range for int and fails, while text that IsNumberText does not take as a number is left
        // alone.
        if (text && TagEngine::IsNumberText(*text) &&
            std::from_chars(text->data(), text->data() + text->size(), number).ec != std::errc()) {
            throw Fault("Number", rowNumber, row, column, *text, "A whole number of at most 2147483647 is expected.");
        }
    }
}

// True when the quotation marks pair up and, outside the quoted topics, every
// closing parenthesis follows its opening one.
bool ParenthesesBalanced(const std::string& formula) {
    int depth = 0;
    bool quoted = false;
    for (const char c : formula) {
        // Parentheses between quotation marks belong to a topic and are not counted. This relies
        // on the marks being paired, which FormulaCheck tests beforehand.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            // The depth drops only when the first two tests hold, and going below zero ends the
            // scan: ")(" is refused at its first character although its counts match.
            ++depth;
        } else if (!quoted && c == ')' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

bool NamesASignal(const std::string& topic, const AliasMap& signals) {
    // A topic needs three slashes to yield both aliases: "tag/d1/s1" gives only the device and is
    // refused.
    const std::map<std::string, std::string> aliases = MathExpression::AliasesFromTopic(topic);
    const auto device = aliases.find("device_alias");
    const auto signal = aliases.find("signal_alias");
    if (device == aliases.end() || signal == aliases.end()) {
        return false;
    }
    const auto known = signals.find(device->second);
    if (known == signals.end() || known->second.count(signal->second) == 0) {
        return false;
    }
    // The aliases say nothing about the topic's first piece or its suffix, so the whole text is
    // compared with the form built for each suffix.
    for (const char* suffix : kSuffixes) {
        if (topic == TagEngine::TopicBaseForm(device->second, signal->second, suffix)) {
            return true;
        }
    }
    return false;
}

void FormulaCheck(std::int32_t rowNumber, const RowMap& row, const AliasMap& signals) {
    const std::optional<std::string_view> typed = row.Find(kMathExpression);
    if (!typed) {
        return;
    }
    // With the cell present, this is its text with typographic quotation marks made ASCII, so
    // those count as marks below. The messages still show the text as typed.
    const std::string formula = MathExpression::MathExpressionGet(row);
    // Must come before the other two tests: after an unpaired mark, ParenthesesBalanced would skip
    // the rest of the formula and TopicsFromMathExpression would drop the unfinished topic.
    if (std::count(formula.begin(), formula.end(), '"') % 2 != 0) {
        throw Fault("Formula", rowNumber, row, kMathExpression, *typed,
                    "Its quotation marks do not pair up: every topic is quoted on both sides.");
    }
    if (!ParenthesesBalanced(formula)) {
        throw Fault("Formula", rowNumber, row, kMathExpression, *typed, "Its parentheses do not pair up.");
    }
    // A formula that quotes nothing passes here, while an empty pair of marks yields an empty
    // topic, which names no signal.
    for (const std::string& topic : MathExpression::TopicsFromMathExpression(formula)) {
        if (!NamesASignal(topic, signals)) {
            throw Fault("Formula", rowNumber, row, kMathExpression, *typed,
                        "The topic " + topic +
                            " names no signal of the workbook: a topic is tag/<device_alias>/<signal_alias>/ "
                            "followed by in, rin, out or rout.");
        }
    }
}

}  // namespace

void SignalCellCheck::RowsCheck(const RowTable& rows, const AliasMap& signals) {
    for (const RowMap row : rows) {
        RowCheck(row.Number(), row, signals);
    }
}

void SignalCellCheck::RowCheck(std::int32_t rowNumber, const RowMap& row, const AliasMap& signals) {
    BitCheck(rowNumber, row);
    // The factor and offset are checked even beside a formula: MathExpressionGet then ignores
    // them, but MathReverseExpressionGet still converts them with stof, which throws on text that
    // is no number.
    NumberCheck(rowNumber, row, kMultiply);
    NumberCheck(rowNumber, row, kAdd);
    WholeNumberCheck(rowNumber, row);
    FormulaCheck(rowNumber, row, signals);
}
