#pragma once

#include <cstddef>
#include <string>

/// Writes JSON pointer tokens in URI-fragment form, as the error report's
/// "instanceRef" and "schemaRef" show them.
class SchemaPointer {
public:
    /// Appends "/" and `token` with "~" as "~0", "/" as "~1" and every byte
    /// outside A-Z a-z 0-9 - . _ ~ percent-encoded ("%20" for a blank).
    static void AppendToken(std::string& pointer, const char* token, std::size_t length);
    /// Appends "/" and the decimal index.
    static void AppendIndex(std::string& pointer, std::size_t index);
};
