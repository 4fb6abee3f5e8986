#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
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
    static std::size_t Hash(std::string_view name);
    void Rehash(std::size_t slots);
    void SlotPlace(Id id);

    struct Slot {
        Id id = kNone;
        std::uint32_t hash = 0;  // the low half of the name's hash
    };

    std::deque<std::string> names_;        // a deque: names stay where they are as names are added
    std::vector<std::string_view> views_;  // names_ by id, for look-ups
    // Open addressing over a power-of-two number of slots, at most half full:
    // a sheet has a few dozen columns, looked up by name for every row.
    std::vector<Slot> slots_;
    std::vector<Id> name_order_;
};
