/*
 * Appends escaped steps to a reference string: each token is escaped for JSON pointer first, and
 * the bytes left over are percent-encoded for the URI fragment.
 */
#include "validation/SchemaPointer.h"

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendEncoded(std::string& pointer, unsigned char c) {
    static const char kHex[] = "0123456789ABCDEF";
    if (IsUnreserved(c)) {
        pointer += static_cast<char>(c);
        return;
    }
    // High nibble first, in upper-case digits. Bytes are encoded singly, so "é" (0xC3 0xA9 in
    // UTF-8) becomes "%C3%A9".
    pointer += '%';
    pointer += kHex[c >> 4];
    pointer += kHex[c & 0x0F];
}

}  // namespace

void SchemaPointer::AppendToken(std::string& pointer, const char* token, std::size_t length) {
    pointer += '/';
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            AppendEncoded(pointer, c);
        }
    }
}

void SchemaPointer::AppendIndex(std::string& pointer, std::size_t index) {
    pointer += '/';
    pointer += std::to_string(index);
}
