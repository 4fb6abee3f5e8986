#include "excel/XstringEscapes.h"

namespace {

// "_xHHHH_"
constexpr std::size_t kEscapeSize = 7;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the escape at `at`, or -1 when there is none there.
long UnitAt(const std::string& text, std::size_t at) {
    if (text.size() - at < kEscapeSize || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
        return -1;
    }
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHighSurrogate(long unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(long unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes `code` as UTF-8 at `at`; returns the position after it.
std::size_t Utf8Write(std::string& text, std::size_t at, long code) {
    if (code < 0x80) {
        text[at++] = static_cast<char>(code);
    } else if (code < 0x800) {
        text[at++] = static_cast<char>(0xC0 | (code >> 6));
        text[at++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text[at++] = static_cast<char>(0xE0 | (code >> 12));
        text[at++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[at++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text[at++] = static_cast<char>(0xF0 | (code >> 18));
        text[at++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text[at++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[at++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    return at;
}

}  // namespace

// One pass from left to right: what an escape decodes to is never read again,
// so "_x005F_x0041_" gives the literal "_x0041_". A character takes at most
// four bytes for the seven of its escape, so the decoded text is written over
// the text being read.
void XstringEscapes::Decode(std::string& text, std::size_t from) {
    std::size_t read = text.find('_', from);
    if (read == std::string::npos) {
        return;
    }
    std::size_t write = read;
    while (read < text.size()) {
        const long unit = text[read] == '_' ? UnitAt(text, read) : -1;
        if (unit < 0) {
            text[write++] = text[read++];
            continue;
        }
        const long low = IsHighSurrogate(unit) ? UnitAt(text, read + kEscapeSize) : -1;
        if (IsLowSurrogate(low)) {
            write = Utf8Write(text, write, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            read += 2 * kEscapeSize;
        } else if (unit == 0 || IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // UTF-8 cannot carry half a pair, and a NUL would cut the text
            // short where it becomes a file name: the escape stays as written.
            for (std::size_t end = read + kEscapeSize; read < end;) {
                text[write++] = text[read++];
            }
        } else {
            write = Utf8Write(text, write, unit);
            read += kEscapeSize;
        }
    }
    text.resize(write);
}
