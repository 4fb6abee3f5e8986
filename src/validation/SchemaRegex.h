#pragma once

#include <cstddef>
#include <string>

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

/// One compiled "pattern" or "patternProperties" expression (PCRE2, UTF-8,
/// with the ECMA-262 habits that PCRE2 can be told: "$" only at the very
/// end, "\uXXXX" escapes).
class SchemaRegex {
public:
    /// Compiles `pattern`; throws std::runtime_error naming the pattern and
    /// `place` (its schema location) when it does not compile.
    SchemaRegex(const char* pattern, std::size_t length, const std::string& place);
    ~SchemaRegex();
    SchemaRegex(SchemaRegex&& other) noexcept;
    SchemaRegex& operator=(SchemaRegex&&) = delete;
    SchemaRegex(const SchemaRegex&) = delete;
    SchemaRegex& operator=(const SchemaRegex&) = delete;

    /// True when the expression matches somewhere in `text` (an unanchored
    /// search); text that is not valid UTF-8 never matches. `match` and
    /// `context` are the caller's scratch space and limits (a JIT stack).
    /// Throws std::runtime_error when PCRE2 gives up (a resource limit).
    bool Search(const char* text, std::size_t length, pcre2_match_data* match, pcre2_match_context* context) const;

private:
    pcre2_code* code_ = nullptr;
    std::string pattern_;
};
