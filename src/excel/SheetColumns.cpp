/*
 * Gives each distinct name an id in order of arrival and finds it again through a hash table with
 * linear probing. Add looks the name up first, then stores it, enters it in the slots and inserts
 * its id into the name order, so these structures always cover the same ids.
 */
#include "excel/SheetColumns.h"

#include <algorithm>
#include <cstring>

SheetColumns::Id SheetColumns::Find(std::string_view name) const {
    if (slots_.empty()) {
        return kNone;
    }
    const std::size_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    // Ends at the name or at a free slot; there is one, as Add keeps at least half the slots free.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& entry = slots_[slot];
        if (entry.id == kNone || (entry.hash == static_cast<std::uint32_t>(hash) && views_[entry.id] == name)) {
            return entry.id;
        }
    }
}

// Column names are short: their length and first and last eight bytes tell
// them apart well enough, at a few instructions a look-up.
std::size_t SheetColumns::Hash(std::string_view name) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    const std::size_t size = name.size();
    // From eight bytes up the two reads may overlap: a 12-byte name gives bytes 0 to 7 and 4 to
    // 11. Shorter names leave last at zero.
    if (size >= sizeof first) {
        std::memcpy(&first, name.data(), sizeof first);
        std::memcpy(&last, name.data() + size - sizeof last, sizeof last);
    } else {
        std::memcpy(&first, name.data(), size);
    }
    std::uint64_t hash = (size + 1) * kMix;
    hash = (hash ^ first) * kMix;
    hash = (hash ^ last) * kMix;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

void SheetColumns::Rehash(std::size_t slots) {
    slots_.assign(slots, Slot());
    for (Id id = 0; id < names_.size(); ++id) {
        SlotPlace(id);
    }
}

// Expects a name that is in views_ but not yet in a slot, and a free slot to end the probing.
void SheetColumns::SlotPlace(Id id) {
    const std::size_t hash = Hash(views_[id]);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot].id != kNone) {
        slot = (slot + 1) & mask;
    }
    slots_[slot] = Slot{id, static_cast<std::uint32_t>(hash)};
}

SheetColumns::Id SheetColumns::Add(std::string_view name) {
    const Id known = Find(name);
    if (known != kNone) {
        return known;
    }
    const Id id = static_cast<Id>(names_.size());
    const std::string& kept = names_.emplace_back(name);
    views_.push_back(kept);
    // The first name makes 16 slots; the ninth (18 > 16) makes 64, the first doubling to reach 36.
    // Rehash also places the new id, already in names_ and views_, so SlotPlace must not run as
    // well.
    if (2 * names_.size() > slots_.size()) {
        std::size_t slots = 16;
        while (slots < 4 * names_.size()) {
            slots *= 2;
        }
        Rehash(slots);
    } else {
        SlotPlace(id);
    }
    // Finds the first name not less than the new one, which keeps name_order_ sorted without
    // sorting it again.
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
