#pragma once

#include <string>

#include <rapidjson/document.h>

/// Reading values of JSON documents: a value found by JSON pointer, and the
/// text forms that messages, names and cells are made of.
class JsonValue {
public:
    JsonValue() = delete;

    /// The value at the JSON pointer `pointer` (plain or "#" form) in `root`, or null when
    /// it does not resolve or is no valid pointer (a bad percent escape, say).
    static const rapidjson::Value* Find(const rapidjson::Value& root, const std::string& pointer);
    /// The text of a string value, embedded zero bytes included.
    static std::string Text(const rapidjson::Value& string);
    /// The text of a scalar: "true", "false", the string, decimal integers, "%f" for other
    /// numbers; empty for null, objects and arrays.
    static std::string ScalarText(const rapidjson::Value& value);
};
