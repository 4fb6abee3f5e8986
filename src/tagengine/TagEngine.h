#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "excel/ColumnIds.h"
#include "excel/ExcelReader.h"

/// Builds the tag engine document: its "links" and "tags" arrays, filled row
/// by row from the signals sheet.
class TagEngine {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    /// Creates the document with empty "links" and "tags" arrays.
    TagEngine();

    /// Appends the row's link when it has source cells, then its tags. A row
    /// without a "protocol" cell first gains it empty, and a virtual signal
    /// gains, in the row itself, the source pairs its formula quotes. Throws
    /// std::invalid_argument / std::out_of_range ("stoi", "stof") for unusable
    /// numbers in cells, std::runtime_error for source lists that do not pair
    /// up or exceed 255 pairs.
    void SignalAdd(RowMap& row);
    /// As SignalAdd, for row `rowNumber` of the Signals sheet, which NamedDocumentGet names.
    void SignalAdd(RowMap& row, std::int32_t rowNumber);
    /// The document built so far.
    rapidjson::Document& DeviceReferenceGet();
    /// A copy of the document in which every link and tag also carries "row" (its Signals
    /// row, left out when not known), "device_alias" and "signal_alias": what validation
    /// messages name a fault by.
    rapidjson::Document NamedDocumentGet() const;
    /// The file name of the document: "tag-engine.json".
    std::string FormOutputName() const;

    /// Replaces the map of device alias -> protocol name by a copy of `protocols`.
    void SetProtocolAlias(const std::map<std::string, std::string>& protocols);
    /// True when the device's protocol is a slave (server) protocol; false for
    /// a device absent from the protocol map.
    bool CheckIfSlave(std::string_view deviceAlias) const;
    /// True when the row is a command of its device's protocol (an IEC 60870-5
    /// command type 45..64, or an IEC 61850 "CO" constraint); false for a
    /// device absent from the protocol map.
    bool CheckIsCommand(std::string_view deviceAlias, const RowMap& row) const;

    /// The Signals columns whose cells PlaceValue writes into the document,
    /// a cell of digits becoming a number.
    static const std::vector<std::string>& NumberColumnsGet();
    /// "tag/" + deviceAlias + "/" + signalAlias + "/" + suffix.
    static std::string TopicBaseForm(std::string_view deviceAlias, std::string_view signalAlias,
                                     std::string_view suffix);
    /// Whether ValueSetByType makes a number of `text`: all digits, the empty
    /// text included.
    static bool IsNumberText(std::string_view text);
    /// Sets `value` to the integer of an all-digit text (the empty text
    /// included), else to a string copy of it. Throws std::invalid_argument
    /// ("stoi") for the empty text, std::out_of_range ("stoi") beyond 32 bits.
    static void ValueSetByType(rapidjson::Value& value, std::string_view text, Allocator& allocator);
    /// Appends to `object` a member named by a copy of `name` whose value
    /// ValueSetByType makes of `text`; throws as ValueSetByType.
    static void PlaceValue(rapidjson::Value& object, const std::string& name, std::string_view text,
                           Allocator& allocator);

    /// How many columns the engine reads from every row.
    static constexpr std::size_t kColumnCount = 18;

private:
    void DeviceCreate();
    void SourcesFromFormulaAdd(RowMap& row);
    void TagAdd(const RowMap& row);
    void TagAddLogic(const RowMap& row, const char* sourceSuffix, const char* resultSuffix, bool reverse,
                     bool shortList);
    /// What a tag is made of: the events of a document, which builds the value.
    using Handler = rapidjson::Document;
    /// Each writes its members' events and returns how many members it wrote.
    rapidjson::SizeType OptionalsWrite(Handler& handler, std::string_view deviceAlias, const RowMap& row,
                                       bool shortList);
    rapidjson::SizeType SuppressionWrite(Handler& handler, const RowMap& row);
    static void NameWrite(Handler& handler, std::string_view name);
    static void TextWrite(Handler& handler, std::string_view text);
    /// The value ValueSetByType makes of `text`, as its event; throws as ValueSetByType.
    static void ValueWrite(Handler& handler, std::string_view text);
    void LinkAdd(const RowMap& row);
    void LinkAddStandard(const std::vector<std::string>& sourceDevices, const std::vector<std::string>& sourceSignals,
                         std::string_view signalAlias, std::string_view deviceAlias, std::string_view sourceSuffix,
                         std::string_view direction, std::string_view operation, std::string_view protocol);

    // The Signals row of every link and every tag, by position in its array.
    std::vector<std::int32_t> link_rows_;
    std::vector<std::int32_t> tag_rows_;
    std::int32_t row_number_ = 0;
    std::map<std::string, std::string, std::less<>> protocol_map_;
    rapidjson::Document document_;
    // The ids of the columns read from every row (see kColumns).
    ColumnIds<kColumnCount> columns_;
};
