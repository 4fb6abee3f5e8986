/*
 * Turns schema failures into console messages and checks port use and signal aliases across
 * workbook rows. DocumentValidateBySchema validates a document and passes a failure through
 * ErrorHandle to SchemaErrorOutput, which picks a formatter by error code. A formatter takes
 * references from the report, follows them into the document for row and alias names and into the
 * schema for annotations, and assembles its text with the Form helpers. A oneOf failure sends its
 * selected branches back through SchemaErrorOutput. Schema failures are printed and returned as
 * false, whereas alias and port conflicts are thrown.
 */
#include "validation/Validator.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/JsonValue.h"
#include "app/StringFunc.h"
#include "app/WorkbookError.h"
#include "validation/DocumentFaults.h"
#include "validation/PlantCheckMessages.h"
#include "validation/SchemaValidator.h"

using rapidjson::Value;

namespace {

/// The member `member` of the keyword report `keyword` inside `report`.
const Value* ReportItem(const Value& report, const char* keyword, const char* member) {
    // RapidJSON allows FindMember on objects only, so both levels are tested first; a report of
    // another shape gives nullptr, which the formatters take as nothing to print.
    if (!report.IsObject()) {
        return nullptr;
    }
    auto keywordReport = report.FindMember(keyword);
    if (keywordReport == report.MemberEnd() || !keywordReport->value.IsObject()) {
        return nullptr;
    }
    auto item = keywordReport->value.FindMember(member);
    return item == keywordReport->value.MemberEnd() ? nullptr : &item->value;
}

/// A reference member ("instanceRef", "schemaRef") as text; false when it is
/// absent or not a string.
bool ReportReference(const Value& report, const char* keyword, const char* member, std::string& text) {
    // On false, `text` keeps its previous content, so callers must test the result before using
    // it.
    const Value* item = ReportItem(report, keyword, member);
    if (item == nullptr || !item->IsString()) {
        return false;
    }
    text = JsonValue::Text(*item);
    return true;
}

/// The message annotation `name` beside the keyword at `schemaRef`.
const Value* Annotation(const Value& schema, const std::string& schemaRef, const char* name) {
    // For the reference "#/properties/port" and the name "pattern_description" the lookup path is
    // "#/properties/port/pattern_description", so annotations sit in the same schema object as the
    // keyword they explain.
    return JsonValue::Find(schema, schemaRef + "/" + name);
}

/// A string's text or a 32-bit integer in decimal; `replacement` otherwise.
std::string Render(const Value& value, const char* replacement) {
    // IsInt holds only for integers in the signed 32-bit range, so 2.5, 3000000000, booleans, null
    // and containers all give the replacement.
    return value.IsString() || value.IsInt() ? JsonValue::ScalarText(value) : replacement;
}

// The separator starts empty and is set after the first element, so ["a","b"] gives "a, b" and an
// empty array adds nothing. The caller must have checked that the value is an array.
template <typename ElementText>
void AppendJoined(const Value& array, std::string& message, ElementText elementText) {
    const char* separator = "";
    for (const Value& element : array.GetArray()) {
        message += separator;
        message += elementText(element);
        separator = ", ";
    }
}

// An element that is not a string still takes its place in a joined list: ["a",1,"b"] gives "a, ,
// b".
std::string StringOrEmpty(const Value& value) {
    return value.IsString() ? JsonValue::Text(value) : std::string();
}

// Elements are rendered one by one, so an odd one does not spoil the rest: [1,"a",2.5] gives "1,
// a, unsupported type. " after the prefix.
void AppendValueList(const char* prefix, const Value& value, std::string& message) {
    message += prefix;
    if (!value.IsArray()) {
        return;
    }
    AppendJoined(value, message, [](const Value& element) { return Render(element, "unsupported type"); });
    message += ". ";
}

// std::endl flushes, so the message is out before a later exception can end the run.
void PrintLine(const std::string& message) {
    std::cout << message << std::endl;
}

// Stands in for the error kinds without a formatter of their own; it names the keyword but neither
// the row nor the value.
void PrintUnrecognized(const char* keyword) {
    PrintLine(std::string("Unrecognized error: ") + keyword + ". ");
}

// Columns of the signals sheet looked up in every row, made once.
const std::string kDeviceAliasColumn = "device_alias";
const std::string kSignalAliasColumn = "signal_alias";
const std::string kSourceDevicesColumn = "source_device_alias";
const std::string kSourceSignalsColumn = "source_signal_alias";

std::string InRow(std::int32_t number) {
    return "In row - " + std::to_string(number) + ". ";
}

// Looks at the characters alone: an object member named "12" passes as an index, and so does an
// empty token, which has no character to object to.
bool IsArrayIndex(const std::string& token) {
    return token.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Returns true without printing anything when the document is valid. `named` and `fault` are
// optional and come into play only after a failure.
bool Validator::DocumentValidateBySchema(const rapidjson::Document& document, const rapidjson::Document& schema,
                                         const std::function<rapidjson::Document()>& named, ErrorRecord* fault) {
    if (document.HasParseError()) {
        throw std::invalid_argument("Validator received invalid document");
    }
    if (schema.HasParseError()) {
        throw std::invalid_argument("Validator received invalid schema");
    }
    // The validator refers to the compiled schema, so the schema has to be declared first; the
    // locals are then destroyed in the reverse order. Compiling throws when a pattern in the
    // schema is malformed.
    CompiledSchema compiled(schema);
    SchemaValidator validator(compiled);
    if (validator.Validate(document)) {
        return true;
    }
    // `named` is called only on failure, so a valid document never pays for building it. Its
    // result replaces the validated document in the messages, and the paths in the report are
    // looked up in it, so it needs the same layout as `document`.
    const rapidjson::Document namedDocument = named ? named() : rapidjson::Document();
    const rapidjson::Value& told = named ? namedDocument : document;
    ErrorHandle(validator, schema, told);
    if (fault != nullptr) {
        *fault = DocumentFaults::Place(validator, schema, told, nullptr);
    }
    return false;
}

// The code is passed beside the report because the validator records the code of the place where
// it stopped. For the branches of a oneOf, which have no validator of their own, GetErrorCode
// reads it from the report instead.
void Validator::ErrorHandle(const SchemaValidator& validator, const Value& schema, const Value& document,
                            const WorkbookRows* rows) {
    rapidjson::Document report;
    report.CopyFrom(validator.ErrorReport(), report.GetAllocator());
    SchemaErrorOutput(report, schema, document, validator.ErrorCode(), rows);
}

// Also entered again from ErrorOneOf with a single branch as the report, so a oneOf inside a oneOf
// recurses. The enum has a fixed int type, which makes the cast valid for any code; unknown ones
// reach the default case.
void Validator::SchemaErrorOutput(const Value& report, const Value& schema, const Value& document, int code,
                                  const WorkbookRows* rows) {
    using Code = ValidateErrorCode;
    // One code a line, as the table reads.
    // clang-format off
    switch (static_cast<Code>(code)) {
    case Code::kMultipleOf: PrintUnrecognized("multipleOf"); break;
    case Code::kModular: ErrorModular(report, schema, document); break;
    case Code::kMaximum: ErrorMax(report, document); break;
    // Draft-4 writes the exclusive limits as flags beside "maximum" and "minimum", so the
    // exclusive kinds are named by the plain keyword.
    case Code::kExclusiveMaximum: PrintUnrecognized("maximum"); break;
    case Code::kMinimum: ErrorMin(report, document); break;
    case Code::kExclusiveMinimum: PrintUnrecognized("minimum"); break;
    case Code::kMaxLength: PrintUnrecognized("maxLength"); break;
    case Code::kMinLength: PrintUnrecognized("minLength"); break;
    case Code::kPattern: ErrorPattern(report, schema, document); break;
    case Code::kMaxItems: PrintUnrecognized("maxItems"); break;
    case Code::kMinItems: ErrorMinItems(report, schema, document); break;
    case Code::kUniqueItems: PrintUnrecognized("uniqueItems"); break;
    case Code::kAdditionalItems: PrintUnrecognized("additionalItems"); break;
    case Code::kMaxProperties: PrintUnrecognized("maxProperties"); break;
    case Code::kMinProperties: PrintUnrecognized("minProperties"); break;
    case Code::kRequired: ErrorRequired(report, document); break;
    case Code::kAdditionalProperties: PrintUnrecognized("additionalProperties"); break;
    case Code::kPatternProperties: PrintUnrecognized("patternProperties"); break;
    case Code::kDependencies: ErrorDependencies(report, document); break;
    case Code::kEnum: ErrorEnum(report, schema, document); break;
    case Code::kType: ErrorType(report, document); break;
    // This kind and the next are both reported under the keyword "oneOf"; the code alone tells a
    // failure of the branches from a match of more than one.
    case Code::kOneOf: ErrorOneOf(report, schema, document, rows); break;
    case Code::kOneOfMatch: ErrorMultipleOneOf(report, schema, document); break;
    case Code::kAllOf: PrintUnrecognized("allOf"); break;
    case Code::kAnyOf: PrintUnrecognized("anyOf"); break;
    case Code::kNot: PrintUnrecognized("not"); break;
    case Code::kUniqueMembers: PlantCheckMessages::ErrorUniqueMembers(report, schema, document, rows); break;
    case Code::kMemberRelations: PlantCheckMessages::ErrorMemberRelations(report, schema, document, rows); break;
    case Code::kModbusTag: PlantCheckMessages::ErrorModbusTag(report, schema, document, rows); break;
    default: PrintUnrecognized("null"); break;  // kNone and codes outside the table
    }
    // clang-format on
}

// Takes the first member that is an object with an integer "errorCode":
// {"maximum":{"errorCode":3}} gives 3. The result 0, the same as kNone, means that no code was
// found.
int Validator::GetErrorCode(const Value& value) {
    if (!value.IsObject()) {
        return 0;
    }
    for (const auto& member : value.GetObject()) {
        if (!member.value.IsObject()) {
            continue;
        }
        auto code = member.value.FindMember("errorCode");
        if (code != member.value.MemberEnd() && code->value.IsInt()) {
            return code->value.GetInt();
        }
    }
    return 0;
}

void Validator::ErrorRequired(const Value& report, const Value& document) {
    std::string instanceRef;
    const Value* missing = ReportItem(report, "required", "missing");
    // The formatters collect what they need before composing any text, so an incomplete report
    // prints nothing rather than half a message.
    if (!ReportReference(report, "required", "instanceRef", instanceRef) || missing == nullptr) {
        return;
    }
    std::string message = "Required error. ";
    // The alias sentences come straight after the prefix. With a "row" of 7 the text so far reads
    // "Required error. In excel row: 7. ".
    FormAlias(instanceRef, document, message);
    FormRequiredMessage(*missing, "Missing input values: ", message);
    PrintLine(message);
}

void Validator::ErrorType(const Value& report, const Value& document) {
    std::string instanceRef;
    const Value* expected = ReportItem(report, "type", "expected");
    const Value* actual = ReportItem(report, "type", "actual");
    if (!ReportReference(report, "type", "instanceRef", instanceRef) || expected == nullptr || actual == nullptr) {
        return;
    }
    // The report describes types, so the offending value itself is fetched from the document; when
    // the reference leads nowhere there, no message is printed.
    const Value* provided = JsonValue::Find(document, instanceRef);
    if (provided == nullptr) {
        return;
    }
    std::string message = "Type error. ";
    FormAlias(instanceRef, document, message);
    FormColumnMessage(instanceRef, message);
    FormActualMessage(*provided, "Provided value:", message);
    FormActualMessage(*actual, "Received input type:", message);
    // Has to come last, because FormExpectedMessage does not close its sentence.
    FormExpectedMessage(*expected, "Expected input type:", message);
    PrintLine(message);
}

void Validator::ErrorMin(const Value& report, const Value& document) {
    LimitError(report, document, "minimum", "Minimum error. ", "Provided value:", "Expected input  >=");
}

void Validator::ErrorMax(const Value& report, const Value& document) {
    LimitError(report, document, "maximum", "Maximum error. ", "Provided value:", "Expected input  <=");
}

// Shares LimitError with the value limits; the labels speak of a number of elements instead of a
// value.
void Validator::ErrorMinItems(const Value& report, const Value& /*schema*/, const Value& document) {
    LimitError(report, document, "minItems", "Min items error. ", "Provided amount of elements -",
               "Expected minimum amount of elements -");
}

// The keyword selects the member of the report, and the remaining texts only shape the message.
// For "minimum" with limit 10 and value 3 at "#/signals/0/rate", in an object whose "row" is 7,
// the line is "Minimum error. In excel row: 7. In column: rate. Provided value: 3. Expected input
// >= 10".
void Validator::LimitError(const Value& report, const Value& document, const char* keyword, const char* prefix,
                           const char* actualLabel, const char* expectedLabel) {
    std::string instanceRef;
    const Value* expected = ReportItem(report, keyword, "expected");
    const Value* actual = ReportItem(report, keyword, "actual");
    if (!ReportReference(report, keyword, "instanceRef", instanceRef) || expected == nullptr || actual == nullptr) {
        return;
    }
    std::string message = prefix;
    FormAlias(instanceRef, document, message);
    FormColumnMessage(instanceRef, message);
    FormActualMessage(*actual, actualLabel, message);
    FormExpectedMessage(*expected, expectedLabel, message);
    PrintLine(message);
}

void Validator::ErrorDependencies(const Value& report, const Value& document) {
    std::string instanceRef;
    const Value* errors = ReportItem(report, "dependencies", "errors");
    if (!ReportReference(report, "dependencies", "instanceRef", instanceRef) || errors == nullptr) {
        return;
    }
    std::string message = "Dependency error. ";
    FormAlias(instanceRef, document, message);
    // The nested reports are keyed by the member that set off the dependency, so one message can
    // cover several of them.
    CreateDependencies(*errors, message);
    PrintLine(message);
}

void Validator::ErrorPattern(const Value& report, const Value& schema, const Value& document) {
    std::string instanceRef;
    std::string schemaRef;
    const Value* actual = ReportItem(report, "pattern", "actual");
    if (!ReportReference(report, "pattern", "instanceRef", instanceRef) ||
        !ReportReference(report, "pattern", "schemaRef", schemaRef) || actual == nullptr) {
        return;
    }
    std::string message = "Pattern error. ";
    FormAlias(instanceRef, document, message);
    FormColumnMessage(instanceRef, message);
    FormActualMessage(*actual, "Formed value:", message);
    // Both annotations are optional; without them the message still gives the location and the
    // value.
    if (const Value* description = Annotation(schema, schemaRef, "pattern_description")) {
        FormDescribeMessage(*description, message);
    }
    if (const Value* examples = Annotation(schema, schemaRef, "pattern_examples")) {
        FormExampleMessage(*examples, message);
    }
    PrintLine(message);
}

void Validator::ErrorEnum(const Value& report, const Value& schema, const Value& document) {
    std::string instanceRef;
    std::string schemaRef;
    if (!ReportReference(report, "enum", "instanceRef", instanceRef) ||
        !ReportReference(report, "enum", "schemaRef", schemaRef)) {
        return;
    }
    // The allowed values come from the schema and the provided one from the document, not from the
    // report. If either reference fails to resolve, nothing is printed.
    const Value* allowed = Annotation(schema, schemaRef, "enum");
    const Value* provided = JsonValue::Find(document, instanceRef);
    if (allowed == nullptr || provided == nullptr) {
        return;
    }
    std::string message = "Enumerator error. ";
    FormAlias(instanceRef, document, message);
    if (const Value* description = Annotation(schema, schemaRef, "description_enum")) {
        FormDescribeMessage(*description, message);
    }
    FormColumnMessage(instanceRef, message);
    FormActualMessage(*provided, "Provided value:", message);
    FormEnumMessage(*allowed, message);
    PrintLine(message);
}

void Validator::ErrorModular(const Value& report, const Value& schema, const Value& document) {
    std::string instanceRef;
    std::string schemaRef;
    const Value* actual = ReportItem(report, "modular", "actual");
    // Both references are required here, although the schema reference serves only the optional
    // description.
    if (!ReportReference(report, "modular", "instanceRef", instanceRef) ||
        !ReportReference(report, "modular", "schemaRef", schemaRef) || actual == nullptr) {
        return;
    }
    // The modular message shares the dependency prefix, and its value label
    // carries its own trailing blank.
    std::string message = "Dependency error. ";
    FormAlias(instanceRef, document, message);
    FormColumnMessage(instanceRef, message);
    FormActualMessage(*actual, "Provided value: ", message);
    if (const Value* description = Annotation(schema, schemaRef, "modular_description")) {
        FormDescribeMessage(*description, message);
    }
    PrintLine(message);
}

void Validator::ErrorMultipleOneOf(const Value& report, const Value& schema, const Value& document) {
    std::string instanceRef;
    std::string schemaRef;
    if (!ReportReference(report, "oneOf", "instanceRef", instanceRef) ||
        !ReportReference(report, "oneOf", "schemaRef", schemaRef)) {
        return;
    }
    std::string message = "Multiple oneOf passed error. ";
    FormAlias(instanceRef, document, message);
    FormColumnMessage(instanceRef, message);
    // The report is not asked which branches matched, so this annotation is the place in the
    // schema to explain the overlap to the user.
    if (const Value* description = Annotation(schema, schemaRef, "multiple_oneOf_description")) {
        FormDescribeMessage(*description, message);
    }
    PrintLine(message);
}

void Validator::ErrorOneOf(const Value& report, const Value& schema, const Value& document,
                           const WorkbookRows* rows) {
    const Value* errors = JsonValue::Find(report, "#/oneOf/errors");
    if (errors == nullptr) {
        return;
    }
    // The selection holds copies of the branches with the highest priority. It can be empty, when
    // there are no branches or all have negative priorities, and then nothing is printed.
    rapidjson::Document selected = FindOneOfPriorityErr(*errors, schema);
    for (const Value& branch : selected.GetArray()) {
        int code = GetErrorCode(branch);
        // There is no early exit: a branch without a code prints this line and then also
        // "Unrecognized error: null. " from the default case of SchemaErrorOutput.
        if (code == 0) {
            PrintLine("Failed to detect oneOf error type.");
        }
        SchemaErrorOutput(branch, schema, document, code, rows);
    }
}

void Validator::FormActualMessage(const Value& value, const std::string& label, std::string& message) {
    message += label + " " + Render(value, "unknown type") + ". ";
}

// Accepts a list or a single value: ["string","integer"] gives "string, integer" after the label.
// Other kinds add the label alone. No closing period or blank follows, so callers append this part
// last.
void Validator::FormExpectedMessage(const Value& value, const std::string& label, std::string& message) {
    message += label + " ";
    if (value.IsArray()) {
        AppendJoined(value, message, StringOrEmpty);
    } else if (value.IsString() || value.IsInt()) {
        message += Render(value, "");
    }
}

// A value that is not an array adds nothing, not even the label. A blank always follows the label,
// so one that ends in a blank shows two.
void Validator::FormRequiredMessage(const Value& value, const std::string& label, std::string& message) {
    if (!value.IsArray()) {
        return;
    }
    message += label + " ";
    AppendJoined(value, message, StringOrEmpty);
    message += ". ";
}

// Integers are accepted beside strings so that a numeric "row" can be shown: the label "In excel
// row:" with 7 gives "In excel row: 7. ". An alias of another kind still leaves a sentence in the
// message.
void Validator::FormAliasMessage(const Value& value, const std::string& label, std::string& message) {
    if (value.IsString() || value.IsInt()) {
        message += label + " " + Render(value, "") + ". ";
    } else {
        message += "Provided alias not a string. ";
    }
}

void Validator::FormEnumMessage(const Value& value, std::string& message) {
    AppendValueList("Enum value has to be one of: ", value, message);
}

void Validator::FormExampleMessage(const Value& value, std::string& message) {
    AppendValueList("Correct input value examples: ", value, message);
}

void Validator::FormDescribeMessage(const Value& value, std::string& message) {
    if (value.IsString()) {
        message += JsonValue::Text(value) + ". ";
    }
}

void Validator::FormColumnMessage(const std::string& instanceRef, std::string& message) {
    std::size_t lastSlash = instanceRef.rfind('/');
    std::string column = lastSlash == std::string::npos ? instanceRef : instanceRef.substr(lastSlash + 1);
    // An index says little to a reader, so the name of its array is used: "#/signals/0/sources/2"
    // gives "sources". Only one level is climbed, so "#/grid/0/1" gives "0". A reference without a
    // slash is shown whole.
    if (IsArrayIndex(column) && lastSlash != std::string::npos) {
        std::string parent = instanceRef.substr(0, lastSlash);
        std::size_t parentSlash = parent.rfind('/');
        column = parentSlash == std::string::npos ? parent : parent.substr(parentSlash + 1);
    }
    message += "In column: " + column + ". ";
}

// The order of the calls is the order of the sentences, from the row down to the signal. Each key
// is searched for on its own, so the four can come from different levels of the document; a key
// that is not found adds nothing.
void Validator::FormAlias(const std::string& instanceRef, const Value& document, std::string& message) {
    FinderAlias(instanceRef, "row", "In excel row:", document, message);
    FinderAlias(instanceRef, "channel_name", "In link:", document, message);
    FinderAlias(instanceRef, "device_alias", "In device:", document, message);
    FinderAlias(instanceRef, "signal_alias", "In signal:", document, message);
}

void Validator::FinderAlias(std::string path, const std::string& key, const std::string& label, const Value& document,
                            std::string& message) {
    if (const Value* found = NearestMember(std::move(path), key, document)) {
        FormAliasMessage(*found, label, message);
    }
}

// Climbs from the failing place towards the root, so the innermost match wins. For
// "#/devices/1/signals/2/address" and "device_alias" it tries the address, signal 2, the signals
// array, device 1 and so on up to "#". `path` is a copy because the loop shortens it; an empty one
// gives nullptr at once.
const Value* Validator::NearestMember(std::string path, const std::string& key, const Value& document) {
    while (!path.empty()) {
        if (const Value* found = JsonValue::Find(document, path + "/" + key)) {
            return found;
        }
        std::size_t lastSlash = path.rfind('/');
        // "#" and any text without a "/" have no enclosing object left.
        path = (path == "#" || lastSlash == std::string::npos) ? std::string() : path.substr(0, lastSlash);
    }
    return nullptr;
}

void Validator::CreateDependencies(const Value& errors, std::string& message) {
    if (!errors.IsObject()) {
        return;
    }
    for (const auto& dependency : errors.GetObject()) {
        message += "Provided value - " + JsonValue::Text(dependency.name) + ". ";
        // The nested report is read directly at its "required" part. A dependency that failed in
        // another way contributes only the name of its member.
        if (const Value* missing = JsonValue::Find(dependency.value, "/required/missing")) {
            FormRequiredMessage(*missing, "Required values: ", message);
        }
    }
}

// The priority is an integer "priority" in the schema object that the branch's "schemaRef" points
// to. The first member that leads to one decides; without any, the result is 0, so an unmarked
// branch ranks with one marked 0.
int Validator::GetPriorityFromErr(const Value& branch, const Value& schema) {
    if (!branch.IsObject()) {
        return 0;
    }
    for (const auto& member : branch.GetObject()) {
        const Value* schemaRef = JsonValue::Find(member.value, "#/schemaRef");
        if (schemaRef == nullptr || !schemaRef->IsString()) {
            continue;
        }
        const Value* priority = JsonValue::Find(schema, JsonValue::Text(*schemaRef) + "/priority");
        if (priority != nullptr && priority->IsInt()) {
            return priority->GetInt();
        }
    }
    return 0;
}

rapidjson::Document Validator::FindOneOfPriorityErr(const Value& errors, const Value& schema) {
    rapidjson::Document selected(rapidjson::kArrayType);
    if (!errors.IsArray()) {
        return selected;
    }
    // Branches below the best priority seen so far are dropped and a higher
    // one restarts the selection, so what remains is every branch of the
    // highest priority, never one below 0.
    std::vector<int> priorities;
    // Starting at 0 keeps negative priorities out of the selection: 0, 2, 1, 2 gives 2 and selects
    // the second and fourth branches, while -1, -1 leaves 0 and selects none.
    int best = 0;
    for (const Value& branch : errors.GetArray()) {
        priorities.push_back(GetPriorityFromErr(branch, schema));
        best = std::max(best, priorities.back());
    }
    auto& allocator = selected.GetAllocator();
    for (rapidjson::SizeType i = 0; i < errors.Size(); ++i) {
        if (priorities[i] == best) {
            // The branch is copied deeply with the allocator of `selected`, because the result is
            // returned and must not refer to memory owned by the report.
            selected.PushBack(Value(errors[i], allocator), allocator);
        }
    }
    return selected;
}

// Recording the same port and protocol again changes nothing and adds no second pair. A different
// protocol on a recorded port throws, naming the newcomer first and the recorded protocol second.
void Validator::SetPortAsUsed(const std::string& port, const std::string& protocol, UsedPorts& usedPorts) {
    const std::string* recorded = usedPorts.ProtocolFind(port);
    if (recorded == nullptr) {
        usedPorts.Add(port, protocol);
    } else if (*recorded != protocol) {
        throw std::runtime_error("Port: " + port + " is in use by: " + protocol + " and " + *recorded);
    }
}

// The map is taken by value and returned filled, so the caller's own map stays as it was unless it
// is moved in. It must already hold every device, because SignalAliasAdd adds signals but never
// devices.
AliasMap Validator::GatherAliases(const RowTable& rows, AliasMap aliases) {
    for (const RowMap row : rows) {
        SignalAliasAdd(row.Number(), row, aliases);
    }
    return aliases;
}

void Validator::CheckSignalCorrectness(const RowTable& rows, const AliasMap& aliases) {
    // All aliases are gathered before any source is checked, so a row may name a source signal
    // that is defined further down the sheet. The first faulty row of either pass ends the check
    // with an exception.
    const AliasMap known = GatherAliases(rows, aliases);
    for (const RowMap row : rows) {
        SignalSourcesCheck(row.Number(), row, known);
    }
}

void Validator::SignalAliasAdd(std::int32_t number, const RowMap& row, AliasMap& aliases) {
    // Builds the exception without throwing it, so each throw stays visible at its own check. The
    // record repeats the message's facts as separate fields: sheet, row, column, value and check.
    auto fault = [number](const std::string& message, const char* check, const char* column, std::string_view value) {
        return WorkbookError(message, ErrorRecord{"Signals", number, column, std::string(value), "", "", check, {}});
    };
    const std::optional<std::string_view> device = row.Find(kDeviceAliasColumn);
    if (!device) {
        throw fault("Required error. " + InRow(number) + "Missing - device_alias.", "required", "device_alias", "");
    }
    const std::optional<std::string_view> signal = row.Find(kSignalAliasColumn);
    if (!signal) {
        throw fault("Required error. " + InRow(number) + "Missing - signal_alias", "required", "signal_alias", "");
    }
    const std::string deviceAlias(*device);
    auto known = aliases.find(deviceAlias);
    // Signals may be added only to devices that are already known; inserting the device here would
    // hide a misspelt device_alias.
    if (known == aliases.end()) {
        throw fault("Not found error. " + InRow(number) + "Device for device_alias - " + deviceAlias + " not found.",
                    "device_found", "device_alias", deviceAlias);
    }
    // emplace reports false when the alias is already in this device's set. Uniqueness is per
    // device, so two devices may both have a signal "temp".
    if (!known->second.emplace(*signal).second) {
        throw fault("Unique error. " + InRow(number) + "Not unique - signal_alias.", "unique_signal", "signal_alias",
                    *signal);
    }
}

void Validator::SignalSourcesCheck(std::int32_t number, const RowMap& row, const AliasMap& known) {
    const std::optional<std::string_view> sourceDevices = row.Find(kSourceDevicesColumn);
    const std::optional<std::string_view> sourceSignals = row.Find(kSourceSignalsColumn);
    // Sources are optional: a row with neither column filled has nothing to check.
    if (!sourceDevices && !sourceSignals) {
        return;
    }
    auto fault = [number](const std::string& message, const std::string& column, std::string_view value) {
        return WorkbookError(message,
                             ErrorRecord{"Signals", number, column, std::string(value), "", "", "source_found", {}});
    };
    // Exactly one of the two is present. The record names the absent column, since that is the
    // cell to fill in, and so its value is empty.
    if (sourceDevices.has_value() != sourceSignals.has_value()) {
        throw fault("Signals sheet. " + InRow(number) + "Missing source_device_alias or source_signal_alias.",
                    sourceDevices ? kSourceSignalsColumn : kSourceDevicesColumn, "");
    }
    const auto devices = StringFunc::ListSplit(*sourceDevices);
    const auto signals = StringFunc::ListSplit(*sourceSignals);
    // The two lists pair up by position, so their lengths must agree before the loop indexes both:
    // devices "d1, d2" with signals "s1, s2" mean s1 of d1 and s2 of d2.
    if (devices.size() != signals.size()) {
        throw fault("Signals sheet. " + InRow(number) +
                        "Given different amount of source_device_alias and source_signal_alias.",
                    kSourceSignalsColumn, *sourceSignals);
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        auto entry = known.find(devices[i]);
        if (entry == known.end()) {
            // The message names the single entry that was not found, while the record keeps the
            // text of the whole cell.
            throw fault("Not found error. " + InRow(number) + "Source device_alias - " + devices[i] + " not found.",
                        kSourceDevicesColumn, *sourceDevices);
        }
        // The signal must belong to the device at the same position; the same alias under another
        // device does not count.
        if (entry->second.count(signals[i]) == 0) {
            throw fault("Not found error. " + InRow(number) + "Source signal_alias - " + signals[i] + " not found.",
                        kSourceSignalsColumn, *sourceSignals);
        }
    }
}
