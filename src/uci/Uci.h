#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/TextBuffer.h"
#include "excel/RowTable.h"
#include "uci/DeviceUci.h"
#include "uci/UciSections.h"

/// Collects the device and signal rows of a run and writes them as one file in
/// UCI syntax, each signal with its output, raw output and input topics. Every
/// row gets a section of its own and every cell an option of its own, so that
/// a UCI reader reads back each cell exactly; rows that would break this are
/// refused when they are handed in. The rows are kept as views: their
/// tables must live until the file is written, and the file holds the cells
/// the rows have then.
class Uci {
public:
    /// No devices; the file name is "zrk".
    Uci();

    /// Appends a device that keeps a view of `row`, row `rowNumber` of the
    /// Devices sheet. Throws std::runtime_error when the row's section would
    /// have no name or the name of an earlier row's section, or when two of
    /// its cells would give one option name.
    void DeviceAdd(const RowMap& row, int rowNumber);
    /// Attaches `row`, row `rowNumber` of the Signals sheet, to the first
    /// device whose alias equals the row's "device_alias", giving the row
    /// itself the device's "device_name" (see DeviceUci::AddSignal); drops the
    /// row when there is none. Throws std::runtime_error as DeviceAdd does, and
    /// when a cell would give the option name of one of the signal's topics.
    void SignalAdd(RowMap row, int rowNumber);
    /// The name of the written file, "zrk".
    const std::string& FileNameGet() const;
    /// Writes the file's text to `out`, with `sourceName` in its header.
    void UciWrite(std::ostream& out, const std::string& sourceName) const;
    /// About the number of bytes UciWrite gives, from the rows' cells,
    /// without making the text.
    std::size_t TextSizeEstimate() const;

    /// The program version, "1.6.2".
    static std::string FormUtilityVersion();
    /// The section-name form of `text`: only its ASCII letters, digits and "_".
    static std::string ConfigString(std::string_view text);
    /// Writes one option line per entry of `row`, named by
    /// UciName::OptionForm of its key, then the empty line that closes the section.
    static void MapWrite(std::ostream& stream, const RowMap& row);

private:
    /// Appends `value` between single quotes, each quote inside written as
    /// '\'' so that a UCI parser reads back exactly `value`.
    static void QuoteAppend(TextBuffer& text, std::string_view value);
    static void MapAppend(TextBuffer& text, const RowMap& row);
    static void HeaderAppend(TextBuffer& text, const std::string& sourceName);
    static void DeviceAppend(TextBuffer& text, const DeviceUci& device);
    static void SignalAppend(TextBuffer& text, const RowMap& signal);
    static std::string SignalSectionName(std::string_view deviceAlias, std::string_view signalAlias);
    /// What the option checks need of one column of a sheet.
    struct ColumnOption {
        bool valid;        // the header is an option name as it stands
        bool topic;        // its option name is one of a signal's topic options
        std::string name;  // its option name
    };
    /// What the option checks need of the columns of one sheet, made once per sheet.
    struct SheetOptions {
        const SheetColumns* columns = nullptr;
        std::size_t count = 0;
        std::vector<ColumnOption> options;  // by column id
        bool any_renamed = false;
        bool any_topic = false;
    };

    void OptionsCheck(const RowMap& row, const char* sheet, int rowNumber, bool withTopics);
    const SheetOptions& SheetOptionsFor(const SheetColumns& columns);
    DeviceUci* DeviceFind(const RowMap& row);
    std::vector<std::size_t> PieceStartsFind() const;

    std::vector<DeviceUci> devices_;
    std::string uci_name_;
    /// device alias (a view of the device's row) -> position in devices_ of the first device with it
    std::unordered_map<std::string_view, std::size_t> first_device_index_;
    UciSections sections_;
    SheetOptions sheet_options_;  // of the sheet of the row checked last
};
