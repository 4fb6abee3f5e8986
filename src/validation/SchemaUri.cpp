/*
 * Splits URI text into parts, combines the parts of a reference with those of a base, and joins
 * the result into text again. Resolve drives this: it parses both inputs, picks each part from one
 * or the other, normalizes a path taken from the reference and composes the answer. The helpers
 * share no state and report no errors, so malformed input still yields some string. Splitting off
 * a fragment and percent-decoding stand apart from resolution, which leaves "%XX" sequences as
 * they are.
 */
#include "validation/SchemaUri.h"

namespace {

// The flags tell an absent part from an empty one: "a?" has an empty query and gets its "?" back
// in Compose, while "a" has none.
struct UriParts {
    std::string scheme;
    std::string authority;
    std::string path;
    std::string query;
    std::string fragment;
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

UriParts Parse(const std::string& uri) {
    UriParts parts;
    std::string rest = uri;
    // The order of the cuts matters: a fragment may contain "?", and fragment and query may both
    // contain ":" or "/", which would mislead the later searches.
    const std::size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        parts.hasFragment = true;
        parts.fragment = rest.substr(hash + 1);
        rest.resize(hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string::npos) {
        parts.hasQuery = true;
        parts.query = rest.substr(question + 1);
        rest.resize(question);
    }
    // A colon ends a scheme only when it comes before the first slash, so "a/b:c" stays a path.
    const std::size_t colon = rest.find(':');
    const std::size_t slash = rest.find('/');
    if (colon != std::string::npos && colon > 0 && (slash == std::string::npos || colon < slash)) {
        parts.hasScheme = true;
        parts.scheme = rest.substr(0, colon);
        rest.erase(0, colon + 1);
    }
    if (rest.compare(0, 2, "//") == 0) {
        parts.hasAuthority = true;
        const std::size_t end = rest.find('/', 2);
        parts.authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest.erase(0, end == std::string::npos ? rest.size() : end);
    }
    parts.path = rest;
    return parts;
}

// RFC 3986 section 5.2.4.
std::string RemoveDotSegments(std::string input) {
    std::string output;
    while (!input.empty()) {
        if (input.compare(0, 3, "../") == 0) {
            input.erase(0, 3);
        } else if (input.compare(0, 2, "./") == 0) {
            input.erase(0, 2);
        } else if (input.compare(0, 3, "/./") == 0) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.compare(0, 4, "/../") == 0 || input == "/..") {
            // The last output segment goes together with its slash, so "/a/b/../c" becomes "/a/c".
            // With no output left nothing is dropped, and "/../x" gives "/x".
            input = input.size() == 3 ? std::string("/") : input.substr(3);
            const std::size_t last = output.rfind('/');
            output.resize(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // Searching from 1 skips the segment's own leading slash, so every pass consumes input
            // and the loop ends.
            const std::size_t next = input.find('/', 1);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

// Replaces what follows the last slash of the base path: "/a/b" with "c" gives "/a/c".
std::string Merge(const UriParts& base, const std::string& path) {
    if (base.hasAuthority && base.path.empty()) {
        return "/" + path;
    }
    const std::size_t last = base.path.rfind('/');
    return last == std::string::npos ? path : base.path.substr(0, last + 1) + path;
}

std::string Compose(const UriParts& parts) {
    std::string uri;
    if (parts.hasScheme) {
        uri += parts.scheme + ":";
    }
    if (parts.hasAuthority) {
        uri += "//" + parts.authority;
    }
    uri += parts.path;
    if (parts.hasQuery) {
        uri += "?" + parts.query;
    }
    if (parts.hasFragment) {
        uri += "#" + parts.fragment;
    }
    return uri;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string SchemaUri::Resolve(const std::string& base, const std::string& ref) {
    const UriParts r = Parse(ref);
    const UriParts b = Parse(base);
    UriParts t;
    if (r.hasScheme) {
        t = r;
        t.path = RemoveDotSegments(r.path);
    } else {
        if (r.hasAuthority) {
            t.hasAuthority = true;
            t.authority = r.authority;
            t.path = RemoveDotSegments(r.path);
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        } else {
            // A reference such as "#x" or "?q" stays on the base's path; the base's query survives
            // only if the reference brings none.
            if (r.path.empty()) {
                t.path = b.path;
                t.hasQuery = r.hasQuery || b.hasQuery;
                t.query = r.hasQuery ? r.query : b.query;
            } else {
                t.path = RemoveDotSegments(r.path[0] == '/' ? r.path : Merge(b, r.path));
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
            t.hasAuthority = b.hasAuthority;
            t.authority = b.authority;
        }
        t.hasScheme = b.hasScheme;
        t.scheme = b.scheme;
    }
    // The fragment comes from the reference alone; one on the base is never inherited.
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return Compose(t);
}

// The two arguments must be different strings, because `fragment` is written before `uri` is last
// read.
std::string SchemaUri::SplitFragment(const std::string& uri, std::string& fragment) {
    const std::size_t hash = uri.find('#');
    if (hash == std::string::npos) {
        fragment.clear();
        return uri;
    }
    fragment = uri.substr(hash + 1);
    return uri.substr(0, hash);
}

std::string SchemaUri::PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, "A". Incomplete or non-hex sequences are copied unchanged,
        // and decoded bytes are not scanned again, so "%2541" ends as "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}
