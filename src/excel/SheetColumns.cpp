#include "excel/SheetColumns.h"

#include <algorithm>

SheetColumns::Id SheetColumns::Find(std::string_view name) const {
    if (slots_.empty()) {
        return kNone;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
        const Id id = slots_[slot];
        if (id == kNone || names_[id] == name) {
            return id;
        }
    }
}

std::size_t SheetColumns::Hash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

void SheetColumns::Rehash(std::size_t slots) {
    slots_.assign(slots, kNone);
    for (Id id = 0; id < names_.size(); ++id) {
        SlotPlace(id);
    }
}

void SheetColumns::SlotPlace(Id id) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = Hash(names_[id]) & mask;
    while (slots_[slot] != kNone) {
        slot = (slot + 1) & mask;
    }
    slots_[slot] = id;
}

SheetColumns::Id SheetColumns::Add(std::string_view name) {
    const Id known = Find(name);
    if (known != kNone) {
        return known;
    }
    const Id id = static_cast<Id>(names_.size());
    const std::string& kept = names_.emplace_back(name);
    if (2 * names_.size() > slots_.size()) {
        std::size_t slots = 16;
        while (slots < 4 * names_.size()) {
            slots *= 2;
        }
        Rehash(slots);
    } else {
        SlotPlace(id);
    }
    const auto place = std::lower_bound(name_order_.begin(), name_order_.end(), kept,
                                        [this](Id other, const std::string& text) { return names_[other] < text; });
    name_order_.insert(place, id);
    return id;
}

const std::string& SheetColumns::NameGet(Id id) const {
    return names_[id];
}

std::size_t SheetColumns::Count() const {
    return names_.size();
}

const std::vector<SheetColumns::Id>& SheetColumns::NameOrder() const {
    return name_order_;
}
