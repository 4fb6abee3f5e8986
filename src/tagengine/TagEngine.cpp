/*
 * Turns rows of the signals sheet into a rapidjson document with two arrays, links and tags.
 * SignalAdd takes a row through steps in a fixed order: the formula of a virtual signal first adds
 * source pairs to the row, then the source cells become a link, then the row becomes one or two
 * tags. The protocol map decides expression direction and option list, so SetProtocolAlias has to
 * run before the rows are added. Two vectors of row numbers run parallel to the arrays, and
 * NamedDocumentGet uses them to make an annotated copy without touching the document itself.
 */
#include "tagengine/TagEngine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "app/JsonValue.h"
#include "app/StringFunc.h"
#include "tagengine/MathExpression.h"

namespace {

// The gateway's link format holds at most this many source topics.
const std::size_t kMaxSourcePairs = 255;
// Options of a tag; the first kShortOptionCount form the short list.
const std::vector<std::string> kOptionNames{
    "signal_name",        "min_value",         "max_value", "threshold_units", "integral_threshold_interval",
    "absolute_threshold", "integral_threshold"};
// The short list thus ends before absolute_threshold and integral_threshold; moving a name in
// kOptionNames across this border changes which tags carry it.
const std::size_t kShortOptionCount = 5;

// Column names and texts of the document.
const std::string kDeviceAlias = "device_alias";
const std::string kSignalAlias = "signal_alias";
const std::string kProtocol = "protocol";
const std::string kEnable = "enable";
const std::string kEnabledText = "1";
const std::string kSourceDevices = "source_device_alias";
const std::string kSourceSignals = "source_signal_alias";
const std::string kSuppressionValues = "suppression_values";
const std::string kSuppressionTime = "suppression_time_ms";
const std::string kTimeMs = "time_ms";
const std::string kTagType = "tag_type";
const std::string kTagJobTodo = "tag_job_todo";
const std::string kOperation = "operation";

// The columns the tag engine reads from every row, by their place in kColumns.
enum Column : std::size_t {
    // The order must be that of kColumns, since these values index the ids made from it. The
    // static_assert below notices a changed count but not two swapped entries.
    kDeviceAliasColumn,
    kSignalAliasColumn,
    kProtocolColumn,
    kEnableColumn,
    kSourceDevicesColumn,
    kSourceSignalsColumn,
    kSuppressionValuesColumn,
    kSuppressionTimeColumn,
    kTagTypeColumn,
    kTagJobTodoColumn,
    kOperationColumn,
    // Stands at 11, after which the seven options follow in the order of kOptionNames, so option i
    // is column kFirstOptionColumn + i and the total is 18.
    kFirstOptionColumn,
};
// These are views into the strings above, so the array has to stay below them: objects of one
// source file are initialized in the order of their definition.
const std::array<std::string_view, TagEngine::kColumnCount> kColumns = {
    kDeviceAlias,       kSignalAlias,     kProtocol,       kEnable,         kSourceDevices,  kSourceSignals,
    kSuppressionValues, kSuppressionTime, kTagType,        kTagJobTodo,     kOperation,      kOptionNames[0],
    kOptionNames[1],    kOptionNames[2],  kOptionNames[3], kOptionNames[4], kOptionNames[5], kOptionNames[6]};
static_assert(TagEngine::kColumnCount == kFirstOptionColumn + 7, "every option has a column");

// True for the empty text as well, so a caller that needs at least one digit has to test for that
// itself, as DigitsWithin does.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Copies the text into the allocator's pool, so the value may outlive a temporary string passed
// in.
rapidjson::Value StringValue(std::string_view text, TagEngine::Allocator& allocator) {
    return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

// A decimal text of digits only within [low, high], compared without
// converting so that over-long digit texts simply fall outside.
bool DigitsWithin(std::string_view text, int low, int high) {
    if (text.empty() || !AllDigits(text)) {
        return false;
    }
    // For zeros only, find_first_not_of gives npos, and the minimum keeps the last zero: "000" is
    // read from index 2 as 0, and "0045" from index 2 as 45.
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    // Nine digits reach at most 999999999, which fits an int, so the conversion below cannot
    // overflow and its result needs no check.
    if (text.size() - first > 9) {
        return false;
    }
    int number = 0;
    std::from_chars(text.data() + first, text.data() + text.size(), number);
    return number >= low && number <= high;
}

std::string PairsMessage(std::string_view deviceAlias, std::string_view signalAlias, const std::string& fault) {
    return "Signals sheet. Device - " + std::string(deviceAlias) + ", signal - " + std::string(signalAlias) + ". " +
           fault;
}

}  // namespace

TagEngine::TagEngine() : columns_(kColumns) {
    DeviceCreate();
}

// Built once, on the first call, from the seven options and three further columns; callers share
// the one list by reference.
const std::vector<std::string>& TagEngine::NumberColumnsGet() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names = kOptionNames;
        names.insert(names.end(), {kEnable, kSuppressionTime, kOperation});
        return names;
    }();
    return columns;
}

// Both arrays must exist from the start, because LinkAddStandard, TagAddLogic and NamedDocumentGet
// look them up by name without checking that they are there.
void TagEngine::DeviceCreate() {
    document_.SetObject();
    document_.AddMember("links", rapidjson::Value(rapidjson::kArrayType), document_.GetAllocator());
    document_.AddMember("tags", rapidjson::Value(rapidjson::kArrayType), document_.GetAllocator());
}

void TagEngine::SignalAdd(RowMap& row) {
    // Row 0 stands for an unknown row, for which NamedDocumentGet leaves out "row".
    SignalAdd(row, 0);
}

void TagEngine::SignalAdd(RowMap& row, std::int32_t rowNumber) {
    // Kept as state because the methods that append a link or a tag record it without receiving it
    // as a parameter.
    row_number_ = rowNumber;
    // A row without a protocol is an ordinary one; its later receivers find the cell, empty.
    row.Emplace(kProtocol, "");
    // Must come before the test for source cells: a virtual row with empty source columns may gain
    // both lists here and so get a link.
    if (row.At(columns_.For(row)[kProtocolColumn]) == "virtual") {
        SourcesFromFormulaAdd(row);
    }
    // Looked up after the formula step, which may have set the source columns in the row.
    const auto& ids = columns_.For(row);
    if (row.Find(ids[kSourceDevicesColumn]) && row.Find(ids[kSourceSignalsColumn])) {
        // If the lists do not pair up this throws before TagAdd, so such a row leaves neither a
        // link nor a tag.
        LinkAdd(row);
    }
    TagAdd(row);
}

rapidjson::Document& TagEngine::DeviceReferenceGet() {
    return document_;
}

rapidjson::Document TagEngine::NamedDocumentGet() const {
    rapidjson::Document named;
    // A deep copy into the new document's own pool, so the members added below never reach the
    // real output.
    named.CopyFrom(document_, named.GetAllocator());
    Allocator& allocator = named.GetAllocator();
    // Adds the row and the aliases to one entry; the aliases are read back from the topic that the
    // entry already holds.
    const auto name = [&allocator](rapidjson::Value& entry, std::int32_t row, const char* topicMember) {
        if (row != 0) {
            entry.AddMember("row", row, allocator);
        }
        // Taken only after "row" is added, because AddMember may move the members and leave an
        // earlier reference dangling. For the same reason the loop reads the topic once, before
        // its first AddMember.
        const rapidjson::Value& topic = entry[topicMember];
        for (const auto& [member, alias] : MathExpression::AliasesFromTopic(JsonValue::Text(topic))) {
            entry.AddMember(StringValue(member, allocator), StringValue(alias, allocator), allocator);
        }
    };
    rapidjson::Value& links = named["links"];
    for (rapidjson::SizeType i = 0; i < links.Size(); ++i) {
        // Relies on link_rows_ having one number per link in the same order; tag_rows_ does the
        // same for tags.
        name(links[i], link_rows_[i], "target_topic");
    }
    rapidjson::Value& tags = named["tags"];
    for (rapidjson::SizeType i = 0; i < tags.Size(); ++i) {
        name(tags[i], tag_rows_[i], "redis_source_key");
    }
    return named;
}

std::string TagEngine::FormOutputName() const {
    return "tag-engine.json";
}

void TagEngine::SetProtocolAlias(const std::map<std::string, std::string>& protocols) {
    protocol_map_.clear();
    // The two maps differ in their comparator, so one cannot be assigned to the other. The
    // transparent comparator of protocol_map_ allows lookups by string_view without building a
    // string.
    protocol_map_.insert(protocols.begin(), protocols.end());
}

// A device without a protocol entry counts as no slave, so TagAdd gives its tags the ordinary
// directions.
bool TagEngine::CheckIfSlave(std::string_view deviceAlias) const {
    static const char* const kSlaves[] = {"iec 60870-5-101 slave", "iec 60870-5-103 slave", "iec 60870-5-104 slave",
                                          "modbus tcp slave",      "modbus serial slave",   "dnp3 slave",
                                          "iec 61850 server"};
    const auto it = protocol_map_.find(deviceAlias);
    if (it == protocol_map_.end()) {
        return false;
    }
    return std::find(std::begin(kSlaves), std::end(kSlaves), it->second) != std::end(kSlaves);
}

// Used by OptionsWrite's counterpart for tags to choose the short option list. A data_type cell
// settles the matter for the IEC 60870 protocols; otherwise da_fc is looked at, which counts only
// for IEC 61850.
bool TagEngine::CheckIsCommand(std::string_view deviceAlias, const RowMap& row) const {
    static const char* const kIec60870[] = {"iec 60870-5-101 master", "iec 60870-5-101 slave",
                                            "iec 60870-5-103 master", "iec 60870-5-103 slave",
                                            "iec 60870-5-104 master", "iec 60870-5-104 slave"};
    const auto it = protocol_map_.find(deviceAlias);
    if (it == protocol_map_.end()) {
        return false;
    }
    const std::string protocol = StringFunc::ToLower(it->second);
    const std::optional<std::string_view> dataType = row.Find("data_type");
    if (dataType && std::find(std::begin(kIec60870), std::end(kIec60870), protocol) != std::end(kIec60870)) {
        // Type identifications 45..64 are the commands of IEC 60870-5-101/104.
        return DigitsWithin(*dataType, 45, 64);
    }
    const std::optional<std::string_view> constraint = row.Find("da_fc");
    if (constraint && (protocol == "iec 61850 client" || protocol == "iec 61850 server")) {
        // Upper-cased first, so "co" counts as well as "CO".
        return StringFunc::ToUpper(std::string(*constraint)) == "CO";
    }
    return false;
}

std::string TagEngine::TopicBaseForm(std::string_view deviceAlias, std::string_view signalAlias,
                                     std::string_view suffix) {
    std::string topic;
    // The 6 is "tag/" and the two other slashes: "d1", "s1" and "out" give "tag/d1/s1/out", 6 + 2
    // + 2 + 3 = 13 characters, written without a second allocation.
    topic.reserve(6 + deviceAlias.size() + signalAlias.size() + suffix.size());
    topic.append("tag/").append(deviceAlias).append("/").append(signalAlias).append("/").append(suffix);
    return topic;
}

bool TagEngine::IsNumberText(std::string_view text) {
    return AllDigits(text);
}

// A sign or a decimal point is no digit, so "-5" and "1.5" stay texts, while "007" becomes the
// number 7. ValueWrite follows the same rule for tags, and the two must be changed together.
void TagEngine::ValueSetByType(rapidjson::Value& value, std::string_view text, Allocator& allocator) {
    if (IsNumberText(text)) {
        value.SetInt(std::stoi(std::string(text)));
    } else {
        value.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    }
}

void TagEngine::PlaceValue(rapidjson::Value& object, const std::string& name, std::string_view text,
                           Allocator& allocator) {
    rapidjson::Value value;
    // Done before the member is appended, so a number that cannot be converted throws while the
    // object is still unchanged.
    ValueSetByType(value, text, allocator);
    object.AddMember(StringValue(name, allocator), value, allocator);
}

// Extends the two source lists in the row itself, after the pairs already typed there. Running it
// twice on one row would append the formula's pairs twice.
void TagEngine::SourcesFromFormulaAdd(RowMap& row) {
    const std::vector<std::string> topics =
        MathExpression::TopicsFromMathExpression(MathExpression::MathExpressionGet(row));
    if (topics.empty()) {
        return;
    }
    // Copied into strings of their own, since the lists are extended and then written back into
    // the same row.
    std::string devices(row.Text(kSourceDevices));
    std::string signals(row.Text(kSourceSignals));
    for (const std::string& topic : topics) {
        const std::map<std::string, std::string> aliases = MathExpression::AliasesFromTopic(topic);
        const auto device = aliases.find("device_alias");
        const auto signal = aliases.find("signal_alias");
        // The separators are added to both lists even if the topic lacks an alias. A topic with
        // only a device then makes the lists unequal in length, which LinkAddStandard reports.
        devices += ' ';
        signals += ' ';
        if (device != aliases.end()) {
            devices += device->second;
        }
        if (signal != aliases.end()) {
            signals += signal->second;
        }
    }
    row.Set(kSourceDevices, devices);
    row.Set(kSourceSignals, signals);
}

void TagEngine::TagAdd(const RowMap& row) {
    // A slave device faces the other way: its two tags swap expression
    // directions and option lists.
    const auto& ids = columns_.For(row);
    const bool slave = CheckIfSlave(row.At(ids[kDeviceAliasColumn]));
    // A virtual signal gets a single tag, from "out" to "rout".
    if (row.At(ids[kProtocolColumn]) == "virtual") {
        TagAddLogic(row, "out", "rout", slave, slave);
    } else {
        // For a device that is no slave, "in" to "rin" takes the reverse expression and the short
        // list, and "rout" to "out" the forward expression and the full list. For a slave both
        // choices are swapped between the two tags.
        TagAddLogic(row, "in", "rin", !slave, !slave);
        TagAddLogic(row, "rout", "out", slave, slave);
    }
}

void TagEngine::TagAddLogic(const RowMap& row, const char* sourceSuffix, const char* resultSuffix, bool reverse,
                            bool shortList) {
    const auto& ids = columns_.For(row);
    const std::string_view deviceAlias = row.At(ids[kDeviceAliasColumn]);
    const std::string_view signalAlias = row.At(ids[kSignalAliasColumn]);
    const std::string expression =
        reverse ? MathExpression::MathReverseExpressionGet(row) : MathExpression::MathExpressionGet(row);

    // The tag is made from the events of its members by a document over the
    // document's pool, which gives every object its final size (an object
    // made member by member keeps room for 16).
    const auto members = [&](Handler& handler) {
        // Names and values must alternate, and count must match the pairs written: EndObject takes
        // that many pairs off the document's stack, so a member added here has to be counted too.
        handler.StartObject();
        rapidjson::SizeType count = OptionalsWrite(handler, deviceAlias, row, shortList);
        NameWrite(handler, "redis_source_key");
        TextWrite(handler, TopicBaseForm(deviceAlias, signalAlias, sourceSuffix));
        NameWrite(handler, "redis_result_key");
        TextWrite(handler, TopicBaseForm(deviceAlias, signalAlias, resultSuffix));
        count += 2;
        // An empty expression leaves the member out.
        if (!expression.empty()) {
            NameWrite(handler, "math_expression");
            TextWrite(handler, expression);
            ++count;
        }
        if (row.At(ids[kProtocolColumn]) == "virtual") {
            NameWrite(handler, "virtual");
            handler.Bool(true);
            ++count;
        }
        count += SuppressionWrite(handler, row);
        // The returned bool tells Populate that the events are complete and the finished value can
        // be taken from the stack.
        return handler.EndObject(count);
    };
    // Shares the pool of document_, so the finished value can be moved into the array without a
    // deep copy.
    Handler tag(&document_.GetAllocator());
    tag.Populate(members);
    // Reached only when all cells were converted. An exception on the way therefore leaves neither
    // a half-made tag nor a row number without its tag.
    document_["tags"].PushBack(tag, document_.GetAllocator());
    tag_rows_.push_back(row_number_);
}

rapidjson::SizeType TagEngine::OptionalsWrite(Handler& handler, std::string_view deviceAlias, const RowMap& row,
                                              bool shortList) {
    // A command gets the short list in both of its tags, whatever the direction asks for.
    const bool useShort = shortList || CheckIsCommand(deviceAlias, row);
    const std::size_t count = useShort ? kShortOptionCount : kOptionNames.size();
    const auto& ids = columns_.For(row);
    rapidjson::SizeType written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The loop index serves both lists, which works because the options close kColumns in the
        // order of kOptionNames.
        if (const std::optional<std::string_view> cell = row.Find(ids[kFirstOptionColumn + i])) {
            NameWrite(handler, kOptionNames[i]);
            ValueWrite(handler, *cell);
            ++written;
        }
    }
    // Written even without a cell, then as the number 1, hence the one added to the result: at
    // most 6 members with the short list and 8 with the full one.
    NameWrite(handler, kEnable);
    ValueWrite(handler, row.Find(ids[kEnableColumn]).value_or(kEnabledText));
    return written + 1;
}

rapidjson::SizeType TagEngine::SuppressionWrite(Handler& handler, const RowMap& row) {
    const auto& ids = columns_.For(row);
    const std::optional<std::string_view> values = row.Find(ids[kSuppressionValuesColumn]);
    const std::optional<std::string_view> time = row.Find(ids[kSuppressionTimeColumn]);
    // A time without values, or values without a time, writes nothing and counts as no member.
    if (!values || !time) {
        return 0;
    }
    NameWrite(handler, "suppression");
    handler.StartObject();
    NameWrite(handler, kTimeMs);
    ValueWrite(handler, *time);
    NameWrite(handler, "values");
    handler.StartArray();
    const std::vector<std::string> pieces = StringFunc::ListSplit(*values);
    for (const std::string& piece : pieces) {
        // The pieces stay texts even when they are digits, unlike the time: a time of "500" is
        // written as the number 500, a value of "500" as a string.
        TextWrite(handler, piece);
    }
    handler.EndArray(static_cast<rapidjson::SizeType>(pieces.size()));
    handler.EndObject(2);
    // The nested object is one member of the tag, however many values it holds.
    return 1;
}

// Stores only a pointer to the name, so a name built at run time must not be passed here.
void TagEngine::NameWrite(Handler& handler, std::string_view name) {
    // Names are the engine's own constants, which outlive every document.
    handler.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), false);
}

// Copies the text into the pool, because the topics and the expression are local strings that end
// before the document does.
void TagEngine::TextWrite(Handler& handler, std::string_view text) {
    handler.String(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
}

void TagEngine::ValueWrite(Handler& handler, std::string_view text) {
    if (IsNumberText(text)) {
        handler.Int(std::stoi(std::string(text)));
    } else {
        TextWrite(handler, text);
    }
}

// Expects both source cells and the protocol cell to be present, which SignalAdd sees to before
// calling.
void TagEngine::LinkAdd(const RowMap& row) {
    const std::vector<std::string> devices = StringFunc::ListSplit(row.At(kSourceDevices));
    const std::vector<std::string> signals = StringFunc::ListSplit(row.At(kSourceSignals));
    const std::optional<std::string_view> tagType = row.Find(kTagType);
    // This looks at the tag_type column, apart from the "virtual" protocol. Such a tag is fed at
    // its "out" topic and takes its operation from tag_job_todo; others are fed at "in" and use
    // the operation column.
    const bool virtualTag = tagType && *tagType == "Virtual";
    LinkAddStandard(devices, signals, row.At(kSignalAlias), row.At(kDeviceAlias), "out", virtualTag ? "out" : "in",
                    row.Text(virtualTag ? kTagJobTodo : kOperation), row.At(kProtocol));
}

// Both checks come before the document is touched, so a rejected row leaves no partial link. Two
// empty lists pass and give a link with an empty source_topics array.
void TagEngine::LinkAddStandard(const std::vector<std::string>& sourceDevices,
                                const std::vector<std::string>& sourceSignals, std::string_view signalAlias,
                                std::string_view deviceAlias, std::string_view sourceSuffix,
                                std::string_view direction, std::string_view operation, std::string_view protocol) {
    // The workbook check pairs the lists up, but a formula may quote a topic
    // that names a device without a signal, which leaves them unequal.
    if (sourceDevices.size() != sourceSignals.size()) {
        throw std::runtime_error(PairsMessage(deviceAlias, signalAlias,
                                              "Given different amount of source_device_alias and "
                                              "source_signal_alias."));
    }
    // 255 pairs are still accepted; 256 throw.
    if (sourceSignals.size() > kMaxSourcePairs) {
        throw std::runtime_error(PairsMessage(deviceAlias, signalAlias,
                                              "Given " + std::to_string(sourceSignals.size()) +
                                                  " source signals, a link holds at most " +
                                                  std::to_string(kMaxSourcePairs) + "."));
    }
    Allocator& allocator = document_.GetAllocator();
    rapidjson::Value sources(rapidjson::kArrayType);
    // The final size is known, so the array never has to grow, which in a pool would leave the old
    // block behind unused.
    sources.Reserve(static_cast<rapidjson::SizeType>(sourceSignals.size()), allocator);
    for (std::size_t i = 0; i < sourceSignals.size(); ++i) {
        sources.PushBack(StringValue(TopicBaseForm(sourceDevices[i], sourceSignals[i], sourceSuffix), allocator),
                         allocator);
    }
    rapidjson::Value link(rapidjson::kObjectType);
    // Leaving out an empty operation also keeps the empty text away from ValueSetByType, which
    // throws for it.
    if (!operation.empty()) {
        PlaceValue(link, kOperation, operation, allocator);
    }
    if (protocol == "virtual") {
        link.AddMember("virtual", true, allocator);
    }
    link.AddMember("target_topic", StringValue(TopicBaseForm(deviceAlias, signalAlias, direction), allocator),
                   allocator);
    link.AddMember("source_topics", sources, allocator);
    // Moves the link into the array; its row number must follow at once so that positions in
    // link_rows_ and in the array stay the same.
    document_["links"].PushBack(link, allocator);
    link_rows_.push_back(row_number_);
}
