#pragma once

#include <cstdint>
#include <string>

#include "excel/ExcelReader.h"
#include "validation/Validator.h"

/// Checks the Signals cells that the tag engine writes into expressions, before
/// any row is built from them: "multiply" and "add" are wholly decimal numbers
/// within single precision, "bit_select" is digits, a cell of digits that the
/// tag engine writes as a number fits 32 bits, and a "math_expression" has
/// balanced parentheses and quotation marks and quotes only topics of signals
/// of the workbook. Static operations only.
class SignalCellCheck {
public:
    SignalCellCheck() = delete;

    /// Checks every row in sheet order against `signals` (every device alias of
    /// the workbook with its signal aliases); throws std::runtime_error naming
    /// the first faulty row, its column and the value as typed.
    static void RowsCheck(const RowTable& rows, const AliasMap& signals);
    /// Checks one row; `rowNumber` names it in the message.
    static void RowCheck(std::int32_t rowNumber, const RowMap& row, const AliasMap& signals);
};
