/*
 * Looks up values in a parsed JSON document and turns scalars into text, trying the exact integer
 * forms before the floating one.
 */
#include "app/JsonValue.h"

#include <rapidjson/pointer.h>

const rapidjson::Value* JsonValue::Find(const rapidjson::Value& root, const std::string& pointer) {
    const rapidjson::Pointer parsed(pointer.c_str(), pointer.size());
    return parsed.IsValid() ? parsed.Get(root) : nullptr;
}

std::string JsonValue::Text(const rapidjson::Value& string) {
    return std::string(string.GetString(), string.GetStringLength());
}

std::string JsonValue::ScalarText(const rapidjson::Value& value) {
    if (value.IsBool()) {
        return value.GetBool() ? "true" : "false";
    }
    if (value.IsString()) {
        return Text(value);
    }
    // Integers also count as numbers, so they must be tested first, or 42 would become
    // "42.000000"; values above the signed range fall to the unsigned test.
    if (value.IsInt64()) {
        return std::to_string(value.GetInt64());
    }
    if (value.IsUint64()) {
        return std::to_string(value.GetUint64());
    }
    if (value.IsNumber()) {
        return std::to_string(value.GetDouble());
    }
    return "";
}
