#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The columns of one sheet: every normalised header interned once and known
/// by its id from then on, so that rows are looked up without comparing names.
class SheetColumns {
public:
    using Id = std::uint32_t;
    /// The id of no column.
    static constexpr Id kNone = std::numeric_limits<Id>::max();

    /// The id of the column `name`, or kNone when the sheet has none.
    Id Find(std::string_view name) const;
    /// The id of the column `name`, made when the sheet has none yet.
    Id Add(std::string_view name);
    /// The name of column `id`.
    const std::string& NameGet(Id id) const;
    /// How many columns there are; ids run from 0 to Count() - 1.
    std::size_t Count() const;
    /// Every id ordered by name, byte by byte: the order rows are iterated in.
    const std::vector<Id>& NameOrder() const;

private:
    std::deque<std::string> names_;  // a deque: the views in ids_ stay valid as names are added
    std::unordered_map<std::string_view, Id> ids_;
    std::vector<Id> name_order_;
};
