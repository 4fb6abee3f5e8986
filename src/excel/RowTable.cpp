/*
 * Keeps a sheet's rows as one flat vector of text views, with a fixed number of slots per row, the
 * stride. A RowMap is only a store pointer and a row index, so writing through it changes the
 * table, and reordering rows changes which row it shows. Column ids index the slots directly; a
 * column can be known before the stride covers it, and Slot widens all rows on the first write
 * there. The views point to text held by the store's texts, so cells can be copied and moved
 * without copying characters.
 */
#include "excel/RowTable.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace {

// Room for the columns that receivers add to rows, so that adding them seldom
// moves every row.
constexpr std::size_t kSpareColumns = 4;

}  // namespace

// A row built from literals owns a private one-row table through a shared pointer, so copies of
// the RowMap share its cells and keep them alive. The row number must be pushed before the first
// Emplace, because Widen sizes the cells by the count of numbers.
RowMap::RowMap(std::initializer_list<std::pair<std::string_view, std::string_view>> cells)
    : own_(std::make_shared<RowTable>()), store_(own_->store_.get()), index_(0) {
    store_->numbers.push_back(0);
    for (const auto& [column, text] : cells) {
        Emplace(column, text);
    }
}

// Leaves own_ empty: such a row is a view, and must not outlive the table's store.
RowMap::RowMap(const RowTable& table, std::size_t index) : store_(table.store_.get()), index_(index) {}

std::int32_t RowMap::Number() const {
    return store_->numbers[index_];
}

const SheetColumns& RowMap::Columns() const {
    return store_->columns;
}

std::string_view RowMap::At(std::string_view column) const {
    const std::optional<std::string_view> text = Find(column);
    if (!text) {
        throw std::out_of_range("No cell in column " + std::string(column) + ".");
    }
    return *text;
}

std::string_view RowMap::At(Id id) const {
    const std::optional<std::string_view> text = Find(id);
    if (!text) {
        // NameGet is asked only about ids the sheet has; an id beyond them is reported as
        // "unknown".
        throw std::out_of_range("No cell in column " +
                                (id < Columns().Count() ? Columns().NameGet(id) : std::string("unknown")) + ".");
    }
    return *text;
}

bool RowMap::Has(std::string_view column) const {
    return Find(column).has_value();
}

void RowMap::Set(Id id, std::string_view text) {
    *store_->Slot(index_, id) = store_->texts.Keep(text);
}

void RowMap::Set(std::string_view column, std::string_view text) {
    Set(store_->columns.Add(column), text);
}

// The first text of a column wins: a second Emplace for it changes nothing and gives false,
// whereas Set overwrites.
bool RowMap::Emplace(std::string_view column, std::string_view text) {
    const Id id = store_->columns.Add(column);
    if (Find(id)) {
        return false;
    }
    Set(id, text);
    return true;
}

RowMap::Iterator::Iterator(const RowMap& row, std::size_t place) : row_(&row), place_(place) {
    SkipAbsent();
}

// Find is dereferenced unchecked because the iterator stops only at places whose cell is present;
// the end iterator must not be dereferenced.
RowMap::Cell RowMap::Iterator::operator*() const {
    const SheetColumns& columns = row_->Columns();
    const Id id = columns.NameOrder()[place_];
    return Cell(columns.NameGet(id), *row_->Find(id));
}

RowMap::Iterator& RowMap::Iterator::operator++() {
    ++place_;
    SkipAbsent();
    return *this;
}

// Stops at the end of the name order if no cell is left, which is the place end() holds, so a row
// without cells has begin() equal to end().
void RowMap::Iterator::SkipAbsent() {
    const std::vector<Id>& order = row_->Columns().NameOrder();
    while (place_ < order.size() && !row_->Find(order[place_])) {
        ++place_;
    }
}

RowMap::Iterator RowMap::begin() const {
    return Iterator(*this, 0);
}

RowMap::Iterator RowMap::end() const {
    return Iterator(*this, Columns().NameOrder().size());
}

// Walks the present cells of both rows in step, comparing column names rather than ids, so the
// rows may belong to different tables. The row numbers are not compared here.
bool RowMap::operator==(const RowMap& other) const {
    auto mine = begin();
    auto theirs = other.begin();
    for (; mine != end() && theirs != other.end(); ++mine, ++theirs) {
        if ((*mine).first != (*theirs).first || (*mine).second != (*theirs).second) {
            return false;
        }
    }
    return mine == end() && theirs == other.end();
}

RowTable::RowTable() : store_(std::make_unique<Store>()) {}

RowTable::RowTable(std::initializer_list<Literal> rows) : RowTable() {
    for (const Literal& literal : rows) {
        RowMap row = RowAdd(literal.number);
        for (const auto& [column, text] : literal.cells) {
            row.Emplace(column, text);
        }
    }
}

RowTable::~RowTable() = default;
// The store is on the heap and only its pointer moves, so RowMaps of the moved table stay usable.
// The source is left without a store and must be assigned a new one before further use.
RowTable::RowTable(RowTable&&) noexcept = default;
RowTable& RowTable::operator=(RowTable&&) noexcept = default;

const SheetColumns& RowTable::Columns() const {
    return store_->columns;
}

SheetColumns::Id RowTable::ColumnAdd(std::string_view name) {
    return store_->columns.Add(name);
}

RowMap RowTable::RowAdd(std::int32_t number) {
    // Widening must precede the new number: Widen copies one old row for each number, and the new
    // row has no cells yet to copy. With a stride of 3 and two rows, the cells then grow from 6 to
    // 9 and the new index is 2.
    store_->Widen(store_->columns.Count());
    store_->numbers.push_back(number);
    store_->cells.resize(store_->cells.size() + store_->stride);
    return RowMap(*this, store_->numbers.size() - 1);
}

RowMap RowTable::RowAt(std::size_t position) const {
    return RowMap(*this, position);
}

// Needs a flag for every row: {false, true, false} keeps positions 0 and 2. RowMaps taken earlier
// keep their index and may then show another row or none.
void RowTable::RowsDrop(const std::vector<bool>& dropped) {
    std::vector<std::size_t> kept;
    for (std::size_t position = 0; position < size(); ++position) {
        if (!dropped[position]) {
            kept.push_back(position);
        }
    }
    RowsReorder(kept);
}

void RowTable::RowsSort() {
    std::vector<std::size_t> order(size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        order[position] = position;
    }
    const std::vector<std::int32_t>& numbers = store_->numbers;
    // Sorting positions instead of rows lets each row move just once. Being stable, it keeps rows
    // with equal numbers in their order: numbers 7, 3, 7 give positions 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&numbers](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
    RowsReorder(order);
}

// Moves the other table's rows behind these and leaves it with none. Slots are copied without
// translating ids, so both tables must give the same columns the same ids.
void RowTable::RowsAppend(RowTable&& other) {
    Store& store = *store_;
    Store& taken = *other.store_;
    // The incoming cells are views of this text, so it has to move over with them.
    store.texts.Adopt(std::move(taken.texts));
    if (store.numbers.empty()) {
        store.numbers = std::move(taken.numbers);
        store.cells = std::move(taken.cells);
        store.stride = taken.stride;
    } else {
        // Both sides need one stride before the flat vectors can be joined. With strides 5 and 8,
        // the first call widens this table to 8 and the second does nothing; with 8 and 5 it is
        // the other way round.
        store.Widen(taken.stride);
        taken.Widen(store.stride);
        store.cells.insert(store.cells.end(), taken.cells.begin(), taken.cells.end());
        store.numbers.insert(store.numbers.end(), taken.numbers.begin(), taken.numbers.end());
    }
    taken.numbers = {};
    taken.cells = {};
}

// Room for cells is counted at the present stride, and Widen replaces the cell vector, so a
// reservation helps only while the stride stays the same.
void RowTable::RowsReserve(std::size_t count) {
    store_->numbers.reserve(count);
    store_->cells.reserve(count * store_->stride);
}

// Builds the rows anew from the listed positions, each of which must be below size(). Positions
// left out are dropped, which is how RowsDrop works; their text stays in the store.
void RowTable::RowsReorder(const std::vector<std::size_t>& order) {
    Store& store = *store_;
    std::vector<std::int32_t> numbers;
    std::vector<std::string_view> cells;
    numbers.reserve(order.size());
    cells.reserve(order.size() * store.stride);
    for (const std::size_t position : order) {
        numbers.push_back(store.numbers[position]);
        const auto first = store.cells.begin() + static_cast<std::ptrdiff_t>(position * store.stride);
        cells.insert(cells.end(), first, first + static_cast<std::ptrdiff_t>(store.stride));
    }
    store.numbers = std::move(numbers);
    store.cells = std::move(cells);
}

std::size_t RowTable::size() const {
    return store_->numbers.size();
}

bool RowTable::empty() const {
    return store_->numbers.empty();
}

RowTable::Iterator RowTable::begin() const {
    return Iterator(this, 0);
}

RowTable::Iterator RowTable::end() const {
    return Iterator(this, size());
}

bool RowTable::operator==(const RowTable& other) const {
    if (store_->numbers != other.store_->numbers) {
        return false;
    }
    for (std::size_t position = 0; position < size(); ++position) {
        if (RowAt(position) != other.RowAt(position)) {
            return false;
        }
    }
    return true;
}

// The pointer is good only until the cells are next widened or resized. For id 0 in a table of one
// column and stride 0, the new stride is max(1, 1) + 4 = 5, so the next four columns need no move.
std::string_view* RowStore::Slot(std::size_t position, SheetColumns::Id id) {
    if (id >= stride) {
        Widen(std::max<std::size_t>(id + 1, columns.Count()) + kSpareColumns);
    }
    return &cells[position * stride + id];
}

void RowStore::Widen(std::size_t columnCount) {
    if (columnCount <= stride) {
        return;
    }
    // Cell positions depend on the stride, so every row is copied to its new start: going from
    // stride 3 to 8, row 1 moves from cells 3-5 to 8-10. Slots gained are default-constructed
    // views.
    std::vector<std::string_view> widened(numbers.size() * columnCount);
    for (std::size_t position = 0; position < numbers.size(); ++position) {
        std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(position * stride), stride,
                    widened.begin() + static_cast<std::ptrdiff_t>(position * columnCount));
    }
    cells = std::move(widened);
    stride = columnCount;
}

std::ostream& operator<<(std::ostream& out, const RowMap& row) {
    out << '{';
    const char* separator = "";
    for (const auto& [column, text] : row) {
        out << separator << '"' << column << "\": \"" << text << '"';
        separator = ", ";
    }
    return out << '}';
}

std::ostream& operator<<(std::ostream& out, const RowTable& table) {
    for (const RowMap row : table) {
        out << "\n  row " << row.Number() << ": " << row;
    }
    return out;
}
