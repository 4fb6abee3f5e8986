#include "excel/SheetColumns.h"

#include <algorithm>

SheetColumns::Id SheetColumns::Find(std::string_view name) const {
    const auto found = ids_.find(name);
    return found == ids_.end() ? kNone : found->second;
}

SheetColumns::Id SheetColumns::Add(std::string_view name) {
    const Id known = Find(name);
    if (known != kNone) {
        return known;
    }
    const Id id = static_cast<Id>(names_.size());
    const std::string& kept = names_.emplace_back(name);
    ids_.emplace(kept, id);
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
