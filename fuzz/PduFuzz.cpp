#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "protocol/Complex.h"

namespace {

bool IsUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// "HH|HH|...|HH" with `bytes` bytes.
bool IsPduText(const std::string& text, std::size_t bytes) {
    if (text.size() != bytes * 3 - 1) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2 ? text[i] != '|' : !IsUpperHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void Fault(const std::string& what, const std::string& input) {
    std::cout << what << " for the request \"" << input << "\"" << std::endl;
    std::abort();
}

}  // namespace

// A request text through the PDU conversion. A text without ";" stays as it
// is; a converted one is two-digit hexadecimal bytes, one for the first
// number and two for every other; a failure is std::invalid_argument or
// std::out_of_range and leaves the text as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string text = input;
    try {
        Complex::PDUGenerate(text);
    } catch (const std::invalid_argument&) {
        if (text != input) {
            Fault("a failed conversion changed the text", input);
        }
        return 0;
    } catch (const std::out_of_range&) {
        if (text != input) {
            Fault("a failed conversion changed the text", input);
        }
        return 0;
    }
    const std::size_t separators = static_cast<std::size_t>(std::count(input.begin(), input.end(), ';'));
    if (separators == 0 ? text != input : !IsPduText(text, 1 + 2 * separators)) {
        Fault("unexpected result \"" + text + "\"", input);
    }
    return 0;
}
