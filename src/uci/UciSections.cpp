/*
 * Remembers who took each section name first, so that a second claim is refused with both origins
 * in the message.
 */
#include "uci/UciSections.h"

#include <stdexcept>

void UciSections::HeaderReserve(const std::string& name) {
    origins_.try_emplace(name, Origin{nullptr, 0});
}

void UciSections::Claim(const std::string& name, const char* sheet, int rowNumber) {
    const Origin origin{sheet, rowNumber};
    // A name already present keeps its entry, so `claimed` then holds the earlier origin.
    const auto [claimed, isNew] = origins_.try_emplace(name, origin);
    if (isNew) {
        return;
    }
    throw std::runtime_error("UCI section " + name + " would be written twice: " + OriginText(claimed->second) +
                             " and " + OriginText(origin) +
                             " (section names keep only the letters, digits and _ of the aliases).");
}

std::string UciSections::OriginText(const Origin& origin) {
    // Must come first: building a std::string from a null pointer is undefined.
    if (origin.sheet == nullptr) {
        return "the header of the file";
    }
    return std::string(origin.sheet) + " sheet row " + std::to_string(origin.row);
}
