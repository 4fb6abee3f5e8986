#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "excel/RowTable.h"

/// The ids of a fixed list of column names in the sheet of the rows at hand,
/// resolved once per sheet: code that reads the same columns of every row
/// looks them up by id, not by name. The ids are resolved again when rows of
/// another sheet come, or when their sheet has gained columns since (a
/// receiver may add one of the names); a name the sheet lacks has
/// SheetColumns::kNone, which finds no cell.
template <std::size_t N>
class ColumnIds {
public:
    using Ids = std::array<SheetColumns::Id, N>;

    explicit constexpr ColumnIds(const std::array<std::string_view, N>& names) : names_(names) {}

    /// The ids of the names, in their order, for the sheet of `row`.
    const Ids& For(const RowMap& row) {
        const SheetColumns& columns = row.Columns();
        if (&columns != columns_ || columns.Count() != count_) {
            for (std::size_t i = 0; i < N; ++i) {
                ids_[i] = columns.Find(names_[i]);
            }
            columns_ = &columns;
            count_ = columns.Count();
        }
        return ids_;
    }

private:
    std::array<std::string_view, N> names_;
    Ids ids_{};
    const SheetColumns* columns_ = nullptr;
    std::size_t count_ = 0;
};
