/*
 * Reads a Modbus request from its hexadecimal text, writes it in cell form and compares the ranges
 * of two requests.
 */
#include "validation/ModbusRequest.h"

namespace {

// Lower-case digits give -1 too, which makes Parse fail.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool ModbusRequest::Parse(std::string_view text, ModbusRequest& request) {
    constexpr std::size_t kBytes = 5;
    if (text.size() != kBytes * 3 - 1) {
        return false;
    }
    unsigned bytes[kBytes] = {};
    for (std::size_t i = 0; i < kBytes; ++i) {
        const int high = HexDigit(text[i * 3]);
        const int low = HexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0 || (i + 1 < kBytes && text[i * 3 + 2] != '|')) {
            return false;
        }
        bytes[i] = static_cast<unsigned>(high * 16 + low);
    }
    // Assigned only once all bytes are read, so a failed Parse leaves the request as it was.
    // 03|00|64|00|02 gives function 3, start 0 * 256 + 100 = 100 and quantity 2.
    request.function = bytes[0];
    request.start = bytes[1] * 256 + bytes[2];
    request.quantity = bytes[3] * 256 + bytes[4];
    return true;
}

std::string ModbusRequest::WorkbookText() const {
    return std::to_string(function) + ";" + std::to_string(start) + ";" + std::to_string(quantity);
}

// Ignores the function. Start 100 with quantity 2 lies inside start 98 with quantity 4, as both
// end at 102.
bool ModbusRequest::LiesInside(const ModbusRequest& outer) const {
    return start >= outer.start && start + quantity <= outer.start + outer.quantity;
}
