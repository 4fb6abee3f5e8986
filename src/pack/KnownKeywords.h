#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The keywords a schema of the pack may hold: JSON Schema draft 4, the
/// schema engine's own keywords and message annotations, and the
/// annotations that the program reads to build documents and place their
/// files.
class KnownKeywords {
public:
    /// Whether `word` is a known keyword.
    static bool IsKnown(const std::string& word);
    /// The known keyword nearest to `word` by edit distance; the first of the
    /// table on a tie.
    static std::string Nearest(const std::string& word);
    /// The entry of `candidates` nearest to `word` by edit distance; the
    /// first on a tie, empty when there is none.
    static std::string Nearest(const std::string& word, const std::vector<std::string>& candidates);
    /// Edits (insertion, deletion, substitution, swap of neighbours) that
    /// turn `from` into `to`.
    static std::size_t Distance(const std::string& from, const std::string& to);
    /// Every known keyword, in table order.
    static const std::vector<std::string>& All();
};
