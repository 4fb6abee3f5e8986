#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "excel/XmlStream.h"

class SharedStrings;
class ZipMember;

/// One worksheet read row by row as its part is inflated and parsed. Only
/// cells with a value are delivered, and only rows that have one; cells
/// without a value still count for the column numbers. A cell's text is the
/// shared string it names (t="s"), its inline string (t="inlineStr"; both
/// with their _xHHHH_ escapes decoded), or else
/// its value exactly as stored (numbers as written, booleans "1"/"0",
/// formulas their cached value). Damage ends the read with
/// DamagedWorkbookError; nothing is dropped silently.
class XlsxSheet : private XmlHandler {
public:
    /// Last column of a worksheet (XFD).
    static constexpr int kMaxColumn = 16384;

    /// Reads the sheet part `part`; shared-string cells are looked up in
    /// `strings`, which must outlive the sheet.
    XlsxSheet(std::unique_ptr<ZipMember> part, const SharedStrings& strings);
    /// Advances to the next row with a value; false at the end of the sheet.
    /// Throws DamagedWorkbookError.
    bool NextRow();
    /// Gives the current row's next cell with a value in `text`, valid until
    /// NextRow is called again; false at the end of the row.
    bool NextCell(std::string_view& text);
    /// Whether the sheet's part is held whole in memory: reading it needs the
    /// workbook's archive no more, so other parts may be read meanwhile.
    bool PartHeldWhole() const;
    /// The 1-based row number of the current row.
    std::int32_t LastRowIndex() const;
    /// The 1-based column number of the cell last given by NextCell.
    int LastColumnIndex() const;
    /// The rest of the sheet after the row NextRow gave last, split at row
    /// starts into at most `count` pieces of `leastBytes` or more, each read
    /// as a sheet of its own (reading them leaves this sheet where it is). A
    /// piece meets what it cannot decide alone (damage, a first row numbered
    /// only by the row before it, anything the scanner does not take) with
    /// XmlScanner::GiveUp. Empty when the part is not scanned whole or the
    /// rest is too small for two pieces. The pieces must not outlive this sheet.
    std::vector<std::unique_ptr<XlsxSheet>> RestSplit(std::size_t count, std::size_t leastBytes) const;

private:
    enum class Kind : unsigned char { Other, Worksheet, SheetData, Row, Cell, Value, InlineString, Run, Text };
    enum class CellType : unsigned char { Plain, Shared, Inline };
    struct CellSlot {
        int column;
        std::size_t offset;
        std::size_t length;
    };

    XlsxSheet(const XlsxSheet& whole, std::size_t begin, std::size_t end);
    std::vector<std::size_t> RowStartsFind(std::size_t begin, std::size_t count, std::size_t leastBytes) const;
    void ElementStart(std::string_view name, const char** attributes, int depth) override;
    void ElementEnd(int depth) override;
    void TextAdd(std::string_view text) override;
    void Restart() override;
    void RowStart(const char** attributes);
    void RowEnd();
    void CellStart(const char** attributes);
    void CellEnd();
    std::int64_t RowNumberParse(const char* text) const;
    void CellReferenceParse(const char* text, std::int64_t& row);
    std::string_view SharedStringFind() const;
    void TextLimitCheck() const;
    void RepeatedColumnCheck() const;

    const SharedStrings& strings_;
    std::array<Kind, XmlStream::kMaxDepth + 1> kinds_{};
    // The row being parsed, then delivered: cell texts back to back in text_.
    std::vector<CellSlot> cells_;
    std::string text_;
    std::size_t next_cell_ = 0;
    std::int32_t row_number_ = 0;
    int current_column_ = 0;
    // Numbering: a row or cell without "r" follows the previous one
    // (kRowUnknown before a piece's first row).
    static constexpr std::int64_t kRowUnknown = -1;
    std::int64_t previous_row_ = 0;
    std::int64_t row_reference_ = 0;
    int previous_column_ = 0;
    // The cell being parsed.
    int column_ = 0;
    CellType type_ = CellType::Plain;
    std::size_t cell_start_ = 0;
    std::string index_text_;
    // Where the text of the current inline <t> starts in text_.
    std::size_t text_start_ = 0;
    std::string* target_ = nullptr;
    XmlStream stream_;
};
