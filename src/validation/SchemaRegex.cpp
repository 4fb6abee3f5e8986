/*
 * Compiles an expression with PCRE2 and searches texts with it; the object owns the compiled code,
 * and construction throws rather than leave it unset. Search changes nothing in the object, as the
 * match state lives in the caller's match data and context.
 */
#include "validation/SchemaRegex.h"

#include <stdexcept>

namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    // Negative when PCRE2 does not know the code or its text does not fit the buffer.
    if (pcre2_get_error_message(code, buffer, sizeof(buffer)) < 0) {
        return "error " + std::to_string(code);
    }
    return reinterpret_cast<const char*>(buffer);
}

}  // namespace

SchemaRegex::SchemaRegex(const char* pattern, std::size_t length, const std::string& place)
    : pattern_(pattern, length) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), length,
                          PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX, &error, &offset, nullptr);
    if (code_ == nullptr) {
        throw std::runtime_error("Invalid regular expression \"" + pattern_ + "\" at " + place + ": " +
                                 ErrorText(error) + " at offset " + std::to_string(offset) + ".");
    }
    // Without JIT support PCRE2 interprets; both give the same matches.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

SchemaRegex::~SchemaRegex() {
    pcre2_code_free(code_);
}

SchemaRegex::SchemaRegex(SchemaRegex&& other) noexcept : code_(other.code_), pattern_(std::move(other.pattern_)) {
    // Leaves one owner, so the code is freed once; the moved-from object must not be searched.
    other.code_ = nullptr;
}

bool SchemaRegex::Search(const char* text, std::size_t length, pcre2_match_data* match,
                         pcre2_match_context* context) const {
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text);
    int rc = pcre2_match(code_, subject, length, 0, 0, match, context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The interpreter keeps its backtracking on the heap, which goes further.
        rc = pcre2_match(code_, subject, length, 0, PCRE2_NO_JIT, match, context);
    }
    if (rc >= 0) {
        return true;  // 0: matched, the one-pair match data only lacks room for groups
    }
    // The UTF-8 error codes run downwards from ERR1 to ERR21, hence the direction of the
    // comparisons. Malformed text counts as no match, while other errors throw.
    if (rc == PCRE2_ERROR_NOMATCH || (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21)) {
        return false;
    }
    throw std::runtime_error("Regular expression \"" + pattern_ + "\" could not be matched: " + ErrorText(rc) + ".");
}
