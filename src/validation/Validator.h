#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include <rapidjson/document.h>

#include "app/ErrorRecord.h"
#include "excel/ExcelReader.h"
#include "validation/UsedPorts.h"
#include "validation/WorkbookRows.h"

class SchemaValidator;

/// Device alias -> the signal aliases known for it.
using AliasMap = std::map<std::string, std::unordered_set<std::string>>;

/// Validates generated documents against their schemas, tells schema errors
/// in workbook terms (row, link, device, signal, column) on standard output,
/// and checks the workbook rules that span rows or sheets. Static operations
/// only. Every message is one flushed line on standard output.
class Validator {
public:
    Validator() = delete;

    // Validation and dispatch.

    /// Compiles `schema`, validates `document` against it and returns true when
    /// valid; on failure prints the messages of the first error and returns
    /// false. Throws std::invalid_argument "Validator received invalid document"
    /// or "... invalid schema" (document checked first) when a parse failed, and
    /// passes on the engine's std::runtime_error (bad pattern, "$ref" loop).
    /// With `named`, the messages
    /// of a failure name their location from `named()`: a copy of `document`
    /// whose objects carry further naming members ("row", "device_alias", ...),
    /// made only when validation fails. With `fault`, a failure also gives the
    /// error's place in the workbook there (DocumentFaults::Place).
    static bool DocumentValidateBySchema(const rapidjson::Document& document, const rapidjson::Document& schema,
                                         const std::function<rapidjson::Document()>& named = nullptr,
                                         ErrorRecord* fault = nullptr);
    /// Copies the failed validator's error report and prints it through
    /// SchemaErrorOutput with the validator's error kind.
    static void ErrorHandle(const SchemaValidator& validator, const rapidjson::Value& schema,
                            const rapidjson::Value& document, const WorkbookRows* rows = nullptr);
    /// Prints the messages of `report` (keyword -> keyword report) by the
    /// handler of error kind `code`, or "Unrecognized error: <keyword>. ".
    static void SchemaErrorOutput(const rapidjson::Value& report, const rapidjson::Value& schema,
                                  const rapidjson::Value& document, int code, const WorkbookRows* rows = nullptr);
    /// The first integer "errorCode" among the members of a branch report; 0
    /// when the value is not an object or none has one.
    static int GetErrorCode(const rapidjson::Value& value);

    // Handlers: each prints at most one line and nothing when the report lacks
    // a member it needs.

    /// "Required error. " with location and the missing property names.
    static void ErrorRequired(const rapidjson::Value& report, const rapidjson::Value& document);
    /// "Type error. " with location, provided value, received and expected types.
    static void ErrorType(const rapidjson::Value& report, const rapidjson::Value& document);
    /// "Minimum error. " with location, provided value and the limit.
    static void ErrorMin(const rapidjson::Value& report, const rapidjson::Value& document);
    /// "Maximum error. " with location, provided value and the limit.
    static void ErrorMax(const rapidjson::Value& report, const rapidjson::Value& document);
    /// "Dependency error. " with location and each failed dependency.
    static void ErrorDependencies(const rapidjson::Value& report, const rapidjson::Value& document);
    /// "Pattern error. " with location, formed value, description and examples.
    static void ErrorPattern(const rapidjson::Value& report, const rapidjson::Value& schema,
                             const rapidjson::Value& document);
    /// "Enumerator error. " with location, description, provided and allowed values.
    static void ErrorEnum(const rapidjson::Value& report, const rapidjson::Value& schema,
                          const rapidjson::Value& document);
    /// "Dependency error. " (sic) with location, provided value and the modular description.
    static void ErrorModular(const rapidjson::Value& report, const rapidjson::Value& schema,
                             const rapidjson::Value& document);
    /// "Multiple oneOf passed error. " with location and description.
    static void ErrorMultipleOneOf(const rapidjson::Value& report, const rapidjson::Value& schema,
                                   const rapidjson::Value& document);
    /// "Min items error. " with location, provided and expected element counts.
    static void ErrorMinItems(const rapidjson::Value& report, const rapidjson::Value& schema,
                              const rapidjson::Value& document);
    /// Prints the branch errors of the highest priority, each by its own handler.
    static void ErrorOneOf(const rapidjson::Value& report, const rapidjson::Value& schema,
                           const rapidjson::Value& document, const WorkbookRows* rows = nullptr);

    // Message formers: each appends to `message`.

    /// label, blank, rendered value ("unknown type" when not renderable), ". ".
    static void FormActualMessage(const rapidjson::Value& value, const std::string& label, std::string& message);
    /// label, blank, text / 32-bit integer / string elements joined by ", "; no closing ". ".
    static void FormExpectedMessage(const rapidjson::Value& value, const std::string& label, std::string& message);
    /// For an array only: label, blank, the names joined by ", ", ". ".
    static void FormRequiredMessage(const rapidjson::Value& value, const std::string& label, std::string& message);
    /// label, blank, alias, ". "; "Provided alias not a string. " for other values.
    static void FormAliasMessage(const rapidjson::Value& value, const std::string& label, std::string& message);
    /// "Enum value has to be one of: " and, for an array, its values and ". ".
    static void FormEnumMessage(const rapidjson::Value& value, std::string& message);
    /// "Correct input value examples: " and, for an array, its values and ". ".
    static void FormExampleMessage(const rapidjson::Value& value, std::string& message);
    /// A string's text and ". "; nothing for other values.
    static void FormDescribeMessage(const rapidjson::Value& value, std::string& message);
    /// "In column: " + the last token of `instanceRef` that is no array index + ". ".
    static void FormColumnMessage(const std::string& instanceRef, std::string& message);
    /// The row, link, device and signal fragments of the nearest objects
    /// enclosing `instanceRef` that carry them.
    static void FormAlias(const std::string& instanceRef, const rapidjson::Value& document, std::string& message);
    /// Appends the fragment of `key` found in the nearest object on `path` or
    /// above it; nothing when no enclosing object has the key.
    static void FinderAlias(std::string path, const std::string& key, const std::string& label,
                            const rapidjson::Value& document, std::string& message);
    /// The member `key` of the nearest object on `path` or above it, as
    /// FinderAlias finds it; null when no enclosing object has the key.
    static const rapidjson::Value* NearestMember(std::string path, const std::string& key,
                                                 const rapidjson::Value& document);
    /// "Provided value - <name>. " per failed dependency, plus its missing names.
    static void CreateDependencies(const rapidjson::Value& errors, std::string& message);
    /// The "priority" annotation beside the first member of a branch report
    /// that has one; 0 when none has.
    static int GetPriorityFromErr(const rapidjson::Value& branch, const rapidjson::Value& schema);
    /// Copies of the branch reports of the highest priority (at least 0), in
    /// branch order; an empty array when `errors` is not an array.
    static rapidjson::Document FindOneOfPriorityErr(const rapidjson::Value& errors, const rapidjson::Value& schema);

    // Workbook cross-checks: each throws std::runtime_error with the user message.

    /// Records that `port` is used by `protocol`; throws "Port: <port> is in use
    /// by: <protocol> and <recorded protocol>" when another protocol has it.
    /// Costs one hash lookup, whatever the number of ports recorded.
    static void SetPortAsUsed(const std::string& port, const std::string& protocol, UsedPorts& usedPorts);
    /// `aliases` with the signal aliases of all rows added; throws on a row
    /// without device or signal alias, an unknown device or a repeated signal.
    static AliasMap GatherAliases(const RowTable& rows, AliasMap aliases);
    /// Checks every signal row's aliases and source references against the
    /// known devices; succeeds silently or throws the first violation.
    static void CheckSignalCorrectness(const RowTable& rows, const AliasMap& aliases);
    /// GatherAliases for the Signals row `number`: adds its signal alias to
    /// `aliases` or throws a WorkbookError naming the row and column.
    static void SignalAliasAdd(std::int32_t number, const RowMap& row, AliasMap& aliases);
    /// The source references of the Signals row `number` against `known`;
    /// throws a WorkbookError naming the row and column of the first violation.
    static void SignalSourcesCheck(std::int32_t number, const RowMap& row, const AliasMap& known);

private:
    static void LimitError(const rapidjson::Value& report, const rapidjson::Value& document, const char* keyword,
                           const char* prefix, const char* actualLabel, const char* expectedLabel);
};
