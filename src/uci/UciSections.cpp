#include "uci/UciSections.h"

#include <stdexcept>

void UciSections::Claim(const std::string& name, const char* sheet, int rowNumber) {
    const auto [claimed, isNew] = origins_.try_emplace(name, Origin{sheet, rowNumber});
    if (isNew) {
        return;
    }
    const Origin& first = claimed->second;
    throw std::runtime_error("UCI section " + name + " would be written twice: " + first.sheet + " sheet row " +
                             std::to_string(first.row) + " and " + sheet + " sheet row " +
                             std::to_string(rowNumber) +
                             " (section names keep only the letters, digits and _ of the aliases).");
}
