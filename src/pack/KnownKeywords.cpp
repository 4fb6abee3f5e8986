#include "pack/KnownKeywords.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// One table of every keyword; a new keyword of the schema engine or a new
// annotation read by the program is added to its group here.
const char* const kKeywords[] = {
    // JSON Schema draft 4: core and validation
    "$schema", "id", "$ref", "title", "description", "default", "definitions", "format",
    "multipleOf", "maximum", "exclusiveMaximum", "minimum", "exclusiveMinimum",
    "maxLength", "minLength", "pattern",
    "additionalItems", "items", "maxItems", "minItems", "uniqueItems",
    "maxProperties", "minProperties", "required", "additionalProperties", "properties", "patternProperties",
    "dependencies", "enum", "type", "allOf", "anyOf", "oneOf", "not",
    // Validation keyword of our own: the integer divides the given number
    "modular",
    // Building a member from a row ("type" and "default" above take part too)
    "rules", "alias", "toupper",
    // Where and how a document is written
    "output_folder", "output_format", "device_partition",
    // Messages
    "pattern_examples", "pattern_description", "description_enum", "modular_description",
    "multiple_oneOf_description", "priority",
};

}  // namespace

bool KnownKeywords::IsKnown(const std::string& word) {
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

std::string KnownKeywords::Nearest(const std::string& word) { return Nearest(word, All()); }

std::string KnownKeywords::Nearest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string nearest;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const std::string& candidate : candidates) {
        const std::size_t distance = Distance(word, candidate);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

// Optimal string alignment: Levenshtein's three edits plus the swap of two
// neighbouring characters, the commonest slip of typing ("requried").
std::size_t KnownKeywords::Distance(const std::string& from, const std::string& to) {
    const std::size_t rows = from.size() + 1;
    const std::size_t columns = to.size() + 1;
    std::vector<std::size_t> d(rows * columns);
    for (std::size_t i = 0; i < rows; ++i) {
        d[i * columns] = i;
    }
    for (std::size_t j = 0; j < columns; ++j) {
        d[j] = j;
    }
    for (std::size_t i = 1; i < rows; ++i) {
        for (std::size_t j = 1; j < columns; ++j) {
            const std::size_t cost = from[i - 1] == to[j - 1] ? 0 : 1;
            std::size_t best = std::min({d[(i - 1) * columns + j] + 1, d[i * columns + j - 1] + 1,
                                         d[(i - 1) * columns + j - 1] + cost});
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
                best = std::min(best, d[(i - 2) * columns + j - 2] + 1);
            }
            d[i * columns + j] = best;
        }
    }
    return d[rows * columns - 1];
}

std::vector<std::string> KnownKeywords::All() { return {std::begin(kKeywords), std::end(kKeywords)}; }
