#pragma once

#include <string>
#include <vector>

#include "app/ErrorRecord.h"

/// The error list for scripts: a JSON array with one object per error,
/// in the order found. Every member is always present; what an error does
/// not concern is null (see docs/error-list.schema.json).
class ErrorFile {
public:
    ErrorFile() = delete;

    /// The list as JSON text, pretty-printed with four blanks.
    static std::string Text(const std::vector<ErrorRecord>& records);
    /// Writes the list to `path`, whole or not at all; throws
    /// std::runtime_error "Failed to write file - <path>." when it cannot.
    static void Write(const std::vector<ErrorRecord>& records, const std::string& path);
};
