#pragma once

#include <string>
#include <string_view>

/// URI references as "id" and "$ref" use them: resolution against a base
/// URI, fragments, percent-decoding.
class SchemaUri {
public:
    /// Resolves the reference `ref` against `base` by the rules of RFC 3986
    /// (section 5.2); an empty base leaves `ref` relative.
    static std::string Resolve(const std::string& base, const std::string& ref);
    /// The URI without its fragment; stores the fragment (after "#") in
    /// `fragment`, or an empty text when there is none.
    static std::string SplitFragment(const std::string& uri, std::string& fragment);
    /// `text` with every "%XX" sequence replaced by its byte.
    static std::string PercentDecode(std::string_view text);
};
