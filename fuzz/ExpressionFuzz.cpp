#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tagengine/MathExpression.h"

namespace {

const char* const kCells[] = {"math_expression", "bit_select", "multiply", "add"};

[[noreturn]] void Fault(const std::string& what) {
    std::cout << what << std::endl;
    std::abort();
}

// The first byte says which of the four cells the row has (bits 0 to 3); the
// rest are their texts in the order of kCells, separated by NUL bytes.
RowMap RowMake(std::string_view input) {
    RowMap row;
    const unsigned mask = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    std::string_view rest = input.empty() ? input : input.substr(1);
    for (unsigned cell = 0; cell < 4; ++cell) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        if ((mask & (1u << cell)) != 0) {
            row.Set(kCells[cell], rest.substr(0, end));
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return row;
}

// Only the number conversions of "multiply" and "add" may fail, as std::stof does.
void StofFailureCheck(const std::exception& failure) {
    if (std::string(failure.what()) != "stof") {
        Fault(std::string("unexpected failure: ") + failure.what());
    }
}

std::string Expression(std::string (*get)(const RowMap&), const RowMap& row, bool& failed) {
    try {
        return get(row);
    } catch (const std::invalid_argument& failure) {
        StofFailureCheck(failure);
    } catch (const std::out_of_range& failure) {
        StofFailureCheck(failure);
    }
    failed = true;
    return "";
}

void TopicsCheck(const std::string& expression) {
    for (const std::string& topic : MathExpression::TopicsFromMathExpression(expression)) {
        if (topic.find_first_of("\" ") != std::string::npos) {
            Fault("topic \"" + topic + "\" holds a quotation mark or a blank");
        }
        for (const auto& [name, alias] : MathExpression::AliasesFromTopic(topic)) {
            if (alias.find('/') != std::string::npos || (name != "device_alias" && name != "signal_alias")) {
                Fault("alias " + name + " \"" + alias + "\" of topic \"" + topic + "\"");
            }
        }
    }
}

}  // namespace

// A signal row's transformation cells through both expression builders, and
// the built formula through topic and alias parsing. A free formula keeps no
// typographic quotation mark; topics hold no quotation mark or blank; aliases
// hold no "/".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RowMap row = RowMake(std::string_view(reinterpret_cast<const char*>(data), size));
    bool failed = false;
    const std::string forward = Expression(&MathExpression::MathExpressionGet, row, failed);
    Expression(&MathExpression::MathReverseExpressionGet, row, failed);
    if (!failed && row.Has("math_expression")) {
        for (const char* mark : {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xC2\x93", "\xC2\x94"}) {
            if (forward.find(mark) != std::string::npos) {
                Fault("typographic quotation mark left in \"" + forward + "\"");
            }
        }
    }
    TopicsCheck(forward);
    TopicsCheck(std::string(row.Find("math_expression").value_or("")));
    return 0;
}
