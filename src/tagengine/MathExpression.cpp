#include "tagengine/MathExpression.h"

#include <optional>
#include <string_view>

namespace {

const char* const kValue = "value";

// Whether the leading number of `text` differs from `number`. A NaN differs
// from everything, so its text is written into the expression.
bool DiffersFrom(std::string_view text, float number) {
    return !(std::stof(std::string(text)) == number);
}

// Formulas typed in office programs carry typographic quotation marks: the
// UTF-8 forms of U+201C and U+201D, and U+0093 / U+0094, which is what the
// single-byte code-page marks become when read as Latin-1.
std::string AsciiQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "\xE2\x80\x9C") == 0 || text.compare(i, 3, "\xE2\x80\x9D") == 0) {
            result += '"';
            i += 3;
        } else if (text.compare(i, 2, "\xC2\x93") == 0 || text.compare(i, 2, "\xC2\x94") == 0) {
            result += '"';
            i += 2;
        } else {
            result += text[i++];
        }
    }
    return result;
}

}  // namespace

std::string MathExpression::MathExpressionGet(const RowMap& row) {
    if (const std::optional<std::string_view> formula = row.Find("math_expression")) {
        return AsciiQuotes(*formula);
    }
    std::string expression = kValue;
    if (const std::optional<std::string_view> bit = row.Find("bit_select")) {
        const std::string number(*bit);
        expression = "((value & (1 << " + number + ")) >> " + number + ")";
    }
    if (const std::optional<std::string_view> factor = row.Find("multiply")) {
        if (DiffersFrom(*factor, 1.0f)) {
            expression.append(" * ").append(*factor);
        }
    }
    if (const std::optional<std::string_view> offset = row.Find("add")) {
        if (DiffersFrom(*offset, 0.0f)) {
            expression = "(" + expression + ") + " + std::string(*offset);
        }
    }
    return expression == kValue ? std::string() : expression;
}

std::string MathExpression::MathReverseExpressionGet(const RowMap& row) {
    std::string expression = kValue;
    if (const std::optional<std::string_view> offset = row.Find("add")) {
        if (DiffersFrom(*offset, 0.0f)) {
            expression.append(" - ").append(*offset);
        }
    }
    if (const std::optional<std::string_view> factor = row.Find("multiply")) {
        if (DiffersFrom(*factor, 1.0f)) {
            expression = "(" + expression + ") / " + std::string(*factor);
        }
    }
    return expression == kValue ? std::string() : expression;
}

std::vector<std::string> MathExpression::TopicsFromMathExpression(const std::string& expression) {
    std::vector<std::string> topics;
    std::size_t open = expression.find('"');
    while (open != std::string::npos) {
        const std::size_t close = expression.find('"', open + 1);
        if (close == std::string::npos) {
            break;
        }
        const std::string quoted = expression.substr(open + 1, close - open - 1);
        topics.push_back(quoted.substr(0, quoted.find(' ')));
        open = expression.find('"', close + 1);
    }
    return topics;
}

std::map<std::string, std::string> MathExpression::AliasesFromTopic(const std::string& topic) {
    // Only pieces followed by a "/" count: the suffix after the last one is not an alias.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t slash = topic.find('/'); slash != std::string::npos && pieces.size() < 3;
         slash = topic.find('/', start)) {
        pieces.push_back(topic.substr(start, slash - start));
        start = slash + 1;
    }
    std::map<std::string, std::string> aliases;
    if (pieces.size() >= 2) {
        aliases["device_alias"] = pieces[1];
    }
    if (pieces.size() >= 3) {
        aliases["signal_alias"] = pieces[2];
    }
    return aliases;
}
