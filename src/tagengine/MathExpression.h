#pragma once

#include <map>
#include <string>
#include <vector>

#include "excel/ExcelReader.h"

/// The value transformations of a signal as text expressions over "value",
/// and the topics that a free formula quotes. Stateless.
class MathExpression {
public:
    MathExpression() = delete;

    /// The forward expression of the row: its "math_expression" cell with
    /// typographic quotation marks made ASCII, else the expression built from
    /// "bit_select", "multiply" and "add"; empty when nothing transforms the
    /// value. Throws std::invalid_argument / std::out_of_range ("stof") for a
    /// "multiply" or "add" text that is no single-precision number.
    static std::string MathExpressionGet(const RowMap& row);
    /// The reverse expression of the row, built from "add" and "multiply"
    /// only; empty when nothing transforms the value. Throws as MathExpressionGet.
    static std::string MathReverseExpressionGet(const RowMap& row);
    /// The topics quoted in double quotation marks in `expression`, in text
    /// order, each cut at its first blank.
    static std::vector<std::string> TopicsFromMathExpression(const std::string& expression);
    /// "device_alias" and "signal_alias" of a topic "tag/<device>/<signal>/<suffix>";
    /// an alias whose place the topic does not reach is absent.
    static std::map<std::string, std::string> AliasesFromTopic(const std::string& topic);
};
