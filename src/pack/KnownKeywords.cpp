/*
 * Gathers the schema keywords into one list and finds the entry closest to a misspelt word. The
 * list is put together on first use from draft 4, the engine's kOwnKeywords and the building
 * annotations, in that order, and both the lookup and the suggestion read it. The order matters to
 * callers, since a tie in distance goes to the earlier entry.
 */
#include "pack/KnownKeywords.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "validation/SchemaKeywords.h"

namespace {

// JSON Schema draft 4, core and validation.
const char* const kDraft4[] = {
    "$schema",
    "id",
    "$ref",
    "title",
    "description",
    "default",
    "definitions",
    "format",
    "multipleOf",
    "maximum",
    "exclusiveMaximum",
    "minimum",
    "exclusiveMinimum",
    "maxLength",
    "minLength",
    "pattern",
    "additionalItems",
    "items",
    "maxItems",
    "minItems",
    "uniqueItems",
    "maxProperties",
    "minProperties",
    "required",
    "additionalProperties",
    "properties",
    "patternProperties",
    "dependencies",
    "enum",
    "type",
    "allOf",
    "anyOf",
    "oneOf",
    "not",
};

// The annotations that build the documents and place their files ("type"
// and "default" above take part too); the schema engine's own keywords and
// the message annotations are listed beside the engine (kOwnKeywords).
const char* const kBuilding[] = {
    "rules", "alias", "toupper", "output_folder", "output_format", "device_partition",
};

const std::vector<std::string>& Table() {
    // Built once, on the first call, and shared from then on, so the references that All() hands
    // out stay valid.
    static const std::vector<std::string> table = [] {
        std::vector<std::string> words(std::begin(kDraft4), std::end(kDraft4));
        for (const OwnKeyword& keyword : kOwnKeywords) {
            words.emplace_back(keyword.name);
        }
        words.insert(words.end(), std::begin(kBuilding), std::end(kBuilding));
        return words;
    }();
    return table;
}

}  // namespace

bool KnownKeywords::IsKnown(const std::string& word) {
    return std::find(Table().begin(), Table().end(), word) != Table().end();
}

std::string KnownKeywords::Nearest(const std::string& word) {
    return Nearest(word, All());
}

std::string KnownKeywords::Nearest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string nearest;
    // Starts at the largest value so that the first candidate is taken whatever its distance.
    // There is no upper limit on the distance: a word unlike all of them still gets a suggestion.
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const std::string& candidate : candidates) {
        const std::size_t distance = Distance(word, candidate);
        // Strictly less keeps the earlier candidate on a tie.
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
    // The extra row and column stand for the empty prefix, so empty input needs no special case:
    // from "" to "abc" the last cell is 3.
    const std::size_t rows = from.size() + 1;
    const std::size_t columns = to.size() + 1;
    // One flat table, row by row: d[i * columns + j] is the distance between the first i bytes of
    // `from` and the first j bytes of `to`.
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
            std::size_t best = std::min(
                {d[(i - 1) * columns + j] + 1, d[i * columns + j - 1] + 1, d[(i - 1) * columns + j - 1] + cost});
            // For "requried" and "required" this holds at i = 6, j = 6: the prefixes "requ" are
            // equal, so the swap costs 0 + 1 = 1, where two substitutions would cost 2.
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
                best = std::min(best, d[(i - 2) * columns + j - 2] + 1);
            }
            d[i * columns + j] = best;
        }
    }
    return d[rows * columns - 1];
}

const std::vector<std::string>& KnownKeywords::All() {
    return Table();
}
