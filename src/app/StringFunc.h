#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Classification of a JSON-schema "type" text.
enum class DataType { String = 0, Integer = 1, Other = 2 };

/// Stateless text tests and splitting.
class StringFunc {
public:
    StringFunc() = delete;

    /// True when `text` is an optional leading "-" followed by one or more
    /// decimal digits, with no length limit ("-12", "007"; not "+1", " 1", "").
    static bool IsInteger(const std::string& text);
    /// `String` for exactly "string", `Integer` for exactly "integer", else `Other`.
    static DataType GetDataTypeEnum(const std::string& text);
    /// Splits `text` at every character that is a member of `delimiters`;
    /// empty tokens are dropped, so runs of delimiters and delimiters at
    /// either end produce none. Tokens come in text order.
    static std::vector<std::string> StringSplit(const std::string& text, const std::string& delimiters);
    /// The items of a list cell (array members, source devices and signals):
    /// `text` split at blanks, line feeds, tabs, ";" and ",".
    static std::vector<std::string> ListSplit(std::string_view text);
    /// `text` with the ASCII letters A to Z made lower case; other bytes unchanged.
    static std::string ToLower(std::string text);
    /// `text` with the ASCII letters a to z made upper case; other bytes unchanged.
    static std::string ToUpper(std::string text);
};
