/*
 * Reads a worksheet part row by row from XML events. NextRow lets the stream continue;
 * ElementStart picks where text goes, TextAdd collects it, and RowEnd asks the stream to pause at
 * a row that has cell text. NextCell then hands out that row's cells as views into text_, where
 * they lie back to back, so a view must be used before the next NextRow. RestSplit cuts the rest
 * of the part into sheets that can be read separately and that do not know the row number before
 * them.
 */
#include "excel/XlsxSheet.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "excel/SharedStrings.h"
#include "excel/XmlScanner.h"
#include "excel/XstringEscapes.h"
#include "excel/ZipMember.h"

namespace {

// Held in 64 bits so that a number beyond the limit can be computed and compared before RowEnd
// narrows it to 32 bits.
constexpr std::int64_t kMaxRow = std::numeric_limits<std::int32_t>::max();

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A text from the file for a damage message, cut short when long.
std::string Quote(std::string_view text) {
    constexpr std::size_t kShown = 40;
    return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

}  // namespace

XlsxSheet::XlsxSheet(std::unique_ptr<ZipMember> part, const SharedStrings& strings)
    : strings_(strings), stream_(std::move(part), *this, "") {}

// A piece starts in the middle of the document, so it copies the kinds of the elements open around
// it: its first row looks up its parent in kinds_. The number of the row before it is left
// unknown.
XlsxSheet::XlsxSheet(const XlsxSheet& whole, std::size_t begin, std::size_t end)
    : strings_(whole.strings_),
      kinds_(whole.kinds_),
      previous_row_(kRowUnknown),
      stream_(whole.stream_, begin, end, *this) {}

// Returns no pieces when the stream gives no place to resume from or when the rest yields no
// second start; the caller then has to read on with this sheet.
std::vector<std::unique_ptr<XlsxSheet>> XlsxSheet::RestSplit(std::size_t count, std::size_t leastBytes) const {
    std::vector<std::unique_ptr<XlsxSheet>> pieces;
    const std::optional<std::size_t> begin = stream_.ResumeOffset();
    if (!begin) {
        return pieces;
    }
    std::vector<std::size_t> starts = RowStartsFind(*begin, count, leastBytes);
    if (starts.empty()) {
        return pieces;
    }
    // Each piece runs from one start to the next: a rest from 100 to 900 with a start found at 500
    // gives 100 to 500 and 500 to 900.
    starts.insert(starts.begin(), *begin);
    starts.push_back(stream_.ScannedTextGet()->size());
    for (std::size_t piece = 0; piece + 1 < starts.size(); ++piece) {
        pieces.push_back(std::unique_ptr<XlsxSheet>(new XlsxSheet(*this, starts[piece], starts[piece + 1])));
    }
    return pieces;
}

// Where the pieces after the first start: the first "<row" tag at or after
// each even share of the rest. A "<row" that is no row of the sheet's data
// (in a comment, say) leaves a piece that does not end among rows, which the
// piece then tells.
std::vector<std::size_t> XlsxSheet::RowStartsFind(std::size_t begin, std::size_t count,
                                                  std::size_t leastBytes) const {
    const std::string_view text = *stream_.ScannedTextGet();
    const std::size_t rest = text.size() - begin;
    // With 1000 bytes left, a count of 8 and at least 300 bytes each, this gives 3 pieces,
    // searched for from 333 and 666 bytes after begin. The inner max avoids a division by zero.
    const std::size_t pieces = std::min(count, rest / std::max<std::size_t>(leastBytes, 1));
    std::vector<std::size_t> starts;
    std::size_t from = begin + 1;
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        // When one row spans several shares, from moves the search past the start already taken,
        // so no two pieces start at the same tag.
        std::size_t start = std::max(from, begin + rest / pieces * piece);
        for (;; ++start) {
            start = text.find("<row", start);
            if (start == std::string_view::npos || start + 4 == text.size()) {
                return starts;
            }
            // The character after the name tells a row from longer names such as rowBreaks.
            const char next = text[start + 4];
            if (IsXmlBlank(next) || next == '>' || next == '/') {
                break;
            }
        }
        starts.push_back(start);
        from = start + 1;
    }
    return starts;
}

bool XlsxSheet::NextRow() {
    // Cleared before continuing, so that NextCell gives nothing when no further row comes.
    cells_.clear();
    next_cell_ = 0;
    return stream_.Continue();
}

bool XlsxSheet::NextCell(std::string_view& text) {
    if (next_cell_ == cells_.size()) {
        return false;
    }
    const CellSlot& cell = cells_[next_cell_++];
    text = std::string_view(text_.data() + cell.offset, cell.length);
    current_column_ = cell.column;
    return true;
}

bool XlsxSheet::PartHeldWhole() const {
    return stream_.PartHeldWhole();
}

// The number of the last row that had cell text; rows without any do not change it.
std::int32_t XlsxSheet::LastRowIndex() const {
    return row_number_;
}

// The column of the cell NextCell gave last, counted from 1 for column A.
int XlsxSheet::LastColumnIndex() const {
    return current_column_;
}

// worksheet > sheetData > row > c > v holds a cell's value;
// c > is > t and c > is > r > t its inline string. Everything else (formulas,
// phonetic runs, any other part of the worksheet) carries no cell text.
void XlsxSheet::ElementStart(std::string_view name, const char** attributes, int depth) {
    Kind parent = depth == 1 ? Kind::Other : kinds_[depth - 1];
    Kind kind = Kind::Other;
    if (depth == 1) {
        kind = Kind::Worksheet;
    } else if (parent == Kind::Worksheet && name == "sheetData") {
        kind = Kind::SheetData;
    } else if (parent == Kind::SheetData && name == "row") {
        kind = Kind::Row;
        RowStart(attributes);
    } else if (parent == Kind::Row && name == "c") {
        kind = Kind::Cell;
        CellStart(attributes);
    } else if (parent == Kind::Cell && name == "v") {
        kind = Kind::Value;
        // A shared cell's v holds an index, collected apart and looked up in CellEnd. The v of an
        // inline cell has no target, so its text is dropped.
        target_ = type_ == CellType::Shared ? &index_text_ : type_ == CellType::Plain ? &text_ : nullptr;
    } else if (parent == Kind::Cell && name == "is") {
        kind = Kind::InlineString;
    } else if ((parent == Kind::InlineString || parent == Kind::Run) && name == "t") {
        kind = Kind::Text;
        target_ = type_ == CellType::Inline ? &text_ : nullptr;
        // Marks where this t begins, so that ElementEnd decodes only its text and not that of
        // earlier cells or runs.
        text_start_ = text_.size();
    } else if (parent == Kind::InlineString && name == "r") {
        kind = Kind::Run;
    }
    kinds_[depth] = kind;
}

void XlsxSheet::ElementEnd(int depth) {
    switch (kinds_[depth]) {
    case Kind::Value:
        target_ = nullptr;
        break;
    case Kind::Text:
        // Without a target nothing was collected, so there is nothing to decode. Text from a v is
        // not decoded at all.
        if (target_ != nullptr) {
            XstringEscapes::Decode(text_, text_start_);
        }
        target_ = nullptr;
        break;
    case Kind::Cell:
        CellEnd();
        break;
    case Kind::Row:
        RowEnd();
        break;
    default:
        break;
    }
}

void XlsxSheet::TextAdd(std::string_view text) {
    if (target_ != nullptr) {
        target_->append(text);
        TextLimitCheck();
    }
}

void XlsxSheet::Restart() {
    cells_.clear();
    text_.clear();
    // Zero makes a first row without a number row 1, as RowEnd adds one.
    previous_row_ = 0;
    row_reference_ = 0;
    previous_column_ = 0;
    column_ = 0;
    type_ = CellType::Plain;
    cell_start_ = 0;
    index_text_.clear();
    text_start_ = 0;
    target_ = nullptr;
}

void XlsxSheet::RowStart(const char** attributes) {
    cells_.clear();
    text_.clear();
    previous_column_ = 0;
    const char* reference = XmlStream::AttributeFind(attributes, "r");
    // Zero means no number yet; RowNumberParse refuses it as a value, so the two cannot be
    // confused.
    row_reference_ = reference == nullptr ? 0 : RowNumberParse(reference);
}

// The number is settled only here because a row without its own reference may take it from a cell,
// as CellStart does.
void XlsxSheet::RowEnd() {
    // In a piece, a row without any number before the first numbered one could only be counted
    // from rows outside the piece, so the piece gives up.
    if (row_reference_ == 0 && previous_row_ == kRowUnknown) {
        throw XmlScanner::GiveUp();
    }
    std::int64_t number = row_reference_ != 0 ? row_reference_ : previous_row_ + 1;
    // Only counting on can get here, since both parsers refuse larger numbers.
    if (number > kMaxRow) {
        stream_.Fail("Row number " + std::to_string(number) + " out of range");
    }
    // Kept for rows without text too, so that an unnumbered row after an empty row 7 becomes 8.
    previous_row_ = number;
    if (!cells_.empty()) {
        row_number_ = static_cast<std::int32_t>(number);
        stream_.Pause();
    }
}

void XlsxSheet::CellStart(const char** attributes) {
    const char* reference = XmlStream::AttributeFind(attributes, "r");
    if (reference != nullptr) {
        std::int64_t row = 0;
        CellReferenceParse(reference, row);
        if (row_reference_ == 0) {
            row_reference_ = row;
        }
    } else if (previous_column_ == kMaxColumn) {
        stream_.Fail("Cell beyond the last column XFD");
    } else {
        // A cell without a reference follows the one before it: after column 3 comes 4, and the
        // first in a row is 1.
        column_ = previous_column_ + 1;
    }
    previous_column_ = column_;
    const char* type = XmlStream::AttributeFind(attributes, "t");
    // Any other type counts as Plain, so the text of its v is taken as it stands.
    type_ = type == nullptr                       ? CellType::Plain
            : std::strcmp(type, "s") == 0         ? CellType::Shared
            : std::strcmp(type, "inlineStr") == 0 ? CellType::Inline
                                                  : CellType::Plain;
    cell_start_ = text_.size();
    index_text_.clear();
}

void XlsxSheet::CellEnd() {
    target_ = nullptr;
    // Looked up only at the end of the cell because the index may arrive through several TextAdd
    // calls.
    if (type_ == CellType::Shared && !index_text_.empty()) {
        text_.append(SharedStringFind());
        TextLimitCheck();
    }
    // A cell that added no text, including one naming an empty shared string, gets no slot and
    // leaves its column free.
    if (text_.size() > cell_start_) {
        RepeatedColumnCheck();
        cells_.push_back(CellSlot{column_, cell_start_, text_.size() - cell_start_});
    }
}

// A second value in one column of a row (which no spreadsheet program
// writes) would otherwise be left out unnoticed. Cells come in column order,
// so only a column not beyond the last one needs the search.
void XlsxSheet::RepeatedColumnCheck() const {
    if (cells_.empty() || column_ > cells_.back().column) {
        return;
    }
    for (const CellSlot& cell : cells_) {
        if (cell.column == column_) {
            std::string letters;
            // Letters count from 1 with no zero digit, hence the minus one: 28 gives B, then 27 /
            // 26 = 1 gives A, so "AB".
            for (int column = column_; column > 0; column = (column - 1) / 26) {
                letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
            }
            stream_.Fail("Column " + letters + " repeated in a row");
        }
    }
}

std::int64_t XlsxSheet::RowNumberParse(const char* text) const {
    std::int64_t number = 0;
    const char* c = text;
    for (; IsDigit(*c); ++c) {
        // Stops adding digits once the limit is passed, which rules out overflow, while the loop
        // still walks all digits so that the check below sees what follows them.
        if (number <= kMaxRow) {
            number = number * 10 + (*c - '0');
        }
    }
    if (c == text || *c != '\0') {
        stream_.Fail("Row number " + Quote(text) + " not valid");
    }
    if (number == 0 || number > kMaxRow) {
        stream_.Fail("Row number " + Quote(text) + " out of range");
    }
    return number;
}

// A reference is column letters (either case) then the row number: "B7".
// Sets column_ and `row`.
void XlsxSheet::CellReferenceParse(const char* text, std::int64_t& row) {
    const char* c = text;
    std::int64_t column = 0;
    for (; (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z'); ++c) {
        if (column <= kMaxColumn) {
            // Setting bit 0x20 turns capitals into small letters, and A counts as 1: "AB" gives 1,
            // then 1 * 26 + 2 = 28.
            column = column * 26 + ((*c | 0x20) - 'a' + 1);
        }
    }
    const char* digits = c;
    row = 0;
    for (; IsDigit(*c); ++c) {
        if (row <= kMaxRow) {
            row = row * 10 + (*c - '0');
        }
    }
    // Refuses a reference without letters ("7"), without digits ("B") or with anything after them
    // ("B7x").
    if (digits == text || c == digits || *c != '\0') {
        stream_.Fail("Cell reference " + Quote(text) + " not valid");
    }
    if (column > kMaxColumn || row == 0 || row > kMaxRow) {
        stream_.Fail("Cell reference " + Quote(text) + " out of range");
    }
    column_ = static_cast<int>(column);
}

// The shared string that the cell's index names.
std::string_view XlsxSheet::SharedStringFind() const {
    // A missing table matters only now that a cell needs it; sheets without shared strings read
    // normally.
    if (!strings_.MissingPartGet().empty()) {
        stream_.Fail("Shared string index " + Quote(index_text_) + " needs the missing part " +
                     strings_.MissingPartGet());
    }
    std::string_view text = index_text_;
    while (!text.empty() && IsXmlBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsXmlBlank(text.back())) {
        text.remove_suffix(1);
    }
    const std::size_t count = strings_.Size();
    std::size_t index = 0;
    bool tooLarge = false;
    for (char c : text) {
        if (!IsDigit(c)) {
            stream_.Fail("Shared string index " + Quote(index_text_) + " not valid");
        }
        // Stops growing once past the count, so long indexes cannot overflow: with 50 strings,
        // "1234" reaches 123 and the 4 marks it too large. Later characters are still checked to
        // be digits.
        tooLarge = tooLarge || index > count;
        index = tooLarge ? index : index * 10 + static_cast<std::size_t>(c - '0');
    }
    // Reached when the index consists of blanks only; CellEnd does not ask for an entirely empty
    // one.
    if (text.empty()) {
        stream_.Fail("Shared string index " + Quote(index_text_) + " not valid");
    }
    if (tooLarge || index >= count) {
        stream_.Fail("Shared string index " + Quote(text) + " out of range (" + std::to_string(count) +
                     " shared strings)");
    }
    return strings_.Get(index);
}

void XlsxSheet::TextLimitCheck() const {
    // text_ holds the whole row, so the limit applies to all its cells together.
    if (text_.size() > XmlStream::kMaxTextBytes || index_text_.size() > XmlStream::kMaxTextBytes) {
        stream_.Fail("Row text longer than " + std::to_string(XmlStream::kMaxTextBytes) + " bytes");
    }
}
