#pragma once

#include <string>
#include <string_view>

/// A Modbus request as jobs and tags hold it: five request bytes in two-digit
/// hexadecimal joined by "|" (function, start address, quantity; the two
/// numbers high byte first), as in 03|00|64|00|02.
struct ModbusRequest {
    unsigned function = 0;
    unsigned start = 0;
    unsigned quantity = 0;

    /// Reads `text` into `request`; false when it is not five such bytes.
    static bool Parse(std::string_view text, ModbusRequest& request);
    /// The request as a workbook cell writes it: function;start;quantity.
    std::string WorkbookText() const;
    /// True when this request's units lie inside `outer`'s.
    bool LiesInside(const ModbusRequest& outer) const;
};
