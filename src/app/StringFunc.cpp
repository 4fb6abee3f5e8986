/*
 * Tests, splits and changes the case of text by plain character comparisons, so results do not
 * depend on the locale. ListSplit is StringSplit with a fixed set of delimiters.
 */
#include "app/StringFunc.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool StringFunc::IsInteger(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    // A lone "-" does not count as signed and so fails the digit test below.
    const bool signedText = text[0] == '-' && text.size() > 1;
    if (!signedText && !IsDigit(text[0])) {
        return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
    }
    return true;
}

DataType StringFunc::GetDataTypeEnum(const std::string& text) {
    if (text == "string") {
        return DataType::String;
    }
    if (text == "integer") {
        return DataType::Integer;
    }
    return DataType::Other;
}

std::vector<std::string> StringFunc::StringSplit(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t cut = text.find_first_of(delimiters, start);
        if (cut == std::string::npos) {
            cut = text.size();
        }
        // Drops empty tokens: "a,,b" split at "," is cut at 1, 2 and 4; the second cut equals its
        // start and adds nothing, leaving "a" and "b".
        if (cut > start) {
            tokens.emplace_back(text, start, cut - start);
        }
        // After the last token this passes the text's size, which ends the loop.
        start = cut + 1;
    }
    return tokens;
}

std::vector<std::string> StringFunc::ListSplit(std::string_view text) {
    return StringSplit(std::string(text), " \n\t;,");
}

std::string StringFunc::ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string StringFunc::ToUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}
