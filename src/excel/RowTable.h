#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "excel/SheetColumns.h"
#include "excel/TextArena.h"

class RowTable;

/// The storage behind one table, used through RowTable and RowMap only: the
/// arena of its texts, its columns, and its rows' numbers and cells.
struct RowStore {
    TextArena texts;
    SheetColumns columns;
    std::vector<std::int32_t> numbers;
    // Row by row, `stride` slots each, one per column id; a slot whose data is
    // null is an absent cell.
    std::vector<std::string_view> cells;
    std::size_t stride = 0;

    /// The slot of column `id` in row `position`, widening every row when the id is new to them.
    std::string_view* Slot(std::size_t position, SheetColumns::Id id);
    /// Gives every row `columns` slots at least.
    void Widen(std::size_t columns);
};

/// One workbook row: a view of a row of its sheet's table, whose cells are
/// found by column id (resolved once per sheet) or by normalised column name.
/// A cell without a value is absent. Copies are views of the same row; a view
/// stays valid while its table lives and keeps its rows (RowsDrop ends it).
/// A row made on its own (from column-text pairs) holds a table of its own.
class RowMap {
public:
    using Id = SheetColumns::Id;
    /// One cell as iteration gives it: column name, text.
    using Cell = std::pair<const std::string&, std::string_view>;

    /// A row of its own with the cells given; of two cells of one column the first stays.
    RowMap(std::initializer_list<std::pair<std::string_view, std::string_view>> cells = {});

    /// The 1-based workbook row number (0 for a row of its own).
    std::int32_t Number() const;
    /// The columns of the row's sheet.
    const SheetColumns& Columns() const;
    /// The text of column `id`, or nothing when the row has no such cell.
    std::optional<std::string_view> Find(Id id) const;
    /// The text of column `column`, or nothing when the row has no such cell.
    std::optional<std::string_view> Find(std::string_view column) const;
    /// The text of column `id`, or empty when the row has no such cell.
    std::string_view Text(Id id) const { return Find(id).value_or(std::string_view()); }
    /// The text of column `column`, or empty when the row has no such cell.
    std::string_view Text(std::string_view column) const { return Find(column).value_or(std::string_view()); }
    /// The text of column `column`; throws std::out_of_range when the row has no such cell.
    std::string_view At(std::string_view column) const;
    /// The text of column `id`; throws std::out_of_range when the row has no such cell.
    std::string_view At(Id id) const;
    /// Whether the row has a cell of column `column`.
    bool Has(std::string_view column) const;

    /// Gives column `id` the text `text` (kept by the table), replacing what it held.
    void Set(Id id, std::string_view text);
    /// Gives column `column` the text `text`, adding the column to the sheet when it is new.
    void Set(std::string_view column, std::string_view text);
    /// Sets column `column` only when the row has no such cell; returns whether it did.
    bool Emplace(std::string_view column, std::string_view text);

    /// Iterates the row's cells in column-name order.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Cell;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Cell;

        Cell operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return place_ != other.place_; }
        bool operator==(const Iterator& other) const { return place_ == other.place_; }

    private:
        friend class RowMap;
        Iterator(const RowMap& row, std::size_t place);
        void SkipAbsent();

        const RowMap* row_;
        std::size_t place_;
    };
    Iterator begin() const;
    Iterator end() const;

    /// Same cells, column by column (row numbers and sheets aside).
    bool operator==(const RowMap& other) const;
    bool operator!=(const RowMap& other) const { return !(*this == other); }

private:
    friend class RowTable;
    RowMap(const RowTable& table, std::size_t index);

    std::shared_ptr<RowTable> own_;  // set for a row of its own
    RowStore* store_;                // the table's store, which stays where it is when the table moves
    std::size_t index_;
};

/// One sheet: its columns, its data rows in sheet order (each with its
/// 1-based workbook row number) and one arena holding every cell text.
/// Columns that receivers add to rows are columns of the table like the
/// header's. Moving a table keeps the views of its rows valid.
class RowTable {
public:
    /// A row as written in code: workbook row number and column-text pairs.
    struct Literal {
        std::int32_t number;
        std::vector<std::pair<std::string, std::string>> cells;
    };

    RowTable();
    /// A table of the rows given, in the order given.
    RowTable(std::initializer_list<Literal> rows);
    ~RowTable();
    RowTable(RowTable&&) noexcept;
    RowTable& operator=(RowTable&&) noexcept;
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;

    /// The columns of the sheet.
    const SheetColumns& Columns() const;
    /// The id of column `name`, added to the sheet when new.
    SheetColumns::Id ColumnAdd(std::string_view name);
    /// Appends a row numbered `number` with no cells.
    RowMap RowAdd(std::int32_t number);
    /// The row at `position` (0-based, in sheet order). A view of a table
    /// taken as const still sets cells: reading code takes `const RowMap&`.
    RowMap RowAt(std::size_t position) const;
    /// Leaves out the rows whose places `dropped` marks, keeping the others in
    /// their order; views of rows taken before are invalid afterwards.
    void RowsDrop(const std::vector<bool>& dropped);

    /// Puts the rows in ascending order of their numbers (a stable sort).
    void RowsSort();
    /// Appends the rows of `other`, whose columns are this table's columns
    /// (added in the same order, so with the same ids), taking over its texts;
    /// `other` is left empty.
    void RowsAppend(RowTable&& other);
    /// Makes room for `count` rows in all, so that appending up to them moves no row.
    void RowsReserve(std::size_t count);

    std::size_t size() const;
    bool empty() const;

    /// Iterates the rows in sheet order.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RowMap;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RowMap;

        RowMap operator*() const { return table_->RowAt(position_); }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return position_ != other.position_; }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }

    private:
        friend class RowTable;
        Iterator(const RowTable* table, std::size_t position) : table_(table), position_(position) {}

        const RowTable* table_;
        std::size_t position_;
    };
    Iterator begin() const;
    Iterator end() const;

    /// Same row numbers in the same order, each with the same cells.
    bool operator==(const RowTable& other) const;
    bool operator!=(const RowTable& other) const { return !(*this == other); }

private:
    friend class RowMap;
    using Store = RowStore;

    void RowsReorder(const std::vector<std::size_t>& order);

    std::unique_ptr<Store> store_;
};

/// Prints a table as its rows of cells (for test failures).
std::ostream& operator<<(std::ostream& out, const RowTable& table);
/// Prints a row as its cells (for test failures).
std::ostream& operator<<(std::ostream& out, const RowMap& row);

inline std::optional<std::string_view> RowMap::Find(Id id) const {
    const RowStore& store = *store_;
    if (id >= store.stride) {
        return std::nullopt;
    }
    const std::string_view cell = store.cells[index_ * store.stride + id];
    if (cell.data() == nullptr) {
        return std::nullopt;
    }
    return cell;
}

inline std::optional<std::string_view> RowMap::Find(std::string_view column) const {
    const Id id = store_->columns.Find(column);
    return id == SheetColumns::kNone ? std::nullopt : Find(id);
}
