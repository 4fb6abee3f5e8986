#pragma once

#include <cstddef>

#include <rapidjson/document.h>

/// Equality of JSON values as "enum" and "uniqueItems" compare them, and a
/// hash that agrees with it: type and value count, an integer equals a float
/// of the same value (1 and 1.0), members compare by name in any order.
class SchemaValueHash {
public:
    /// Hash of `value`; equal values give equal hashes.
    static std::size_t Hash(const rapidjson::Value& value);
    /// True when the two values are equal in the sense above.
    static bool Equal(const rapidjson::Value& a, const rapidjson::Value& b);

private:
    static std::size_t HashBounded(const rapidjson::Value& value, int depth);
};
