#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

/// Error kinds of the schema engine, numbered as the error report's
/// "errorCode" writes them ("modular" is code 2).
enum class ValidateErrorCode : int {
    kNone = 0,
    kMultipleOf = 1,
    kModular = 2,
    kMaximum = 3,
    kExclusiveMaximum = 4,
    kMinimum = 5,
    kExclusiveMinimum = 6,
    kMaxLength = 7,
    kMinLength = 8,
    kPattern = 9,
    kMaxItems = 10,
    kMinItems = 11,
    kUniqueItems = 12,
    kAdditionalItems = 13,
    kMaxProperties = 14,
    kMinProperties = 15,
    kRequired = 16,
    kAdditionalProperties = 17,
    kPatternProperties = 18,
    kDependencies = 19,
    kEnum = 20,
    kType = 21,
    kOneOf = 22,
    kOneOfMatch = 23,
    kAllOf = 24,
    kAnyOf = 25,
    kNot = 26,
    kUniqueMembers = 27,
    kMemberRelations = 28,
    kModbusTag = 29,
};

/// Keyword text of an error kind ("maximum" for both maximum kinds, "oneOf"
/// for both oneOf kinds, "null" for kNone and for numbers outside the table).
const char* ValidateErrorKeyword(int code);

class CompiledSchemaData;
class SchemaRun;

/// The workbook cells behind a document, for checks on a column that the
/// document does not carry (the bit_select of a Modbus tag).
class SchemaRowCells {
public:
    virtual ~SchemaRowCells() = default;
    /// The text of `column` in the Signals row of (device, signal), or nothing.
    virtual std::optional<std::string_view> SignalCell(std::string_view device, std::string_view signal,
                                                       const std::string& column) const = 0;
};

/// The workbook columns that the checks of `schema` read beside the
/// document (see SchemaRowCells), each once.
std::vector<std::string> SchemaRowColumns(const rapidjson::Value& schema);

/// A JSON Schema draft-4 document (with the keyword "modular") compiled for
/// validation. The source value must outlive the compiled schema.
class CompiledSchema {
public:
    /// Compiles `schema`; throws std::runtime_error naming the pattern and its
    /// place in the schema when a "pattern" does not compile.
    explicit CompiledSchema(const rapidjson::Value& schema);
    ~CompiledSchema();
    CompiledSchema(const CompiledSchema&) = delete;
    CompiledSchema& operator=(const CompiledSchema&) = delete;

    /// The compiled nodes, for the validator.
    const CompiledSchemaData& Data() const { return *data_; }

private:
    std::unique_ptr<CompiledSchemaData> data_;
};

/// Takes the error of one array item that a validation went on past: its
/// kind and its error report (shaped as ErrorReport()).
using ItemErrorSink = std::function<void(int code, const rapidjson::Value& report)>;

/// Validates documents against one compiled schema, stopping at the first
/// failing keyword and keeping its error report.
class SchemaValidator {
public:
    /// A validator of `schema`, which must outlive it, as `cells` must when given.
    explicit SchemaValidator(const CompiledSchema& schema, const SchemaRowCells* cells = nullptr);
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator&) = delete;
    SchemaValidator& operator=(const SchemaValidator&) = delete;

    /// True when `document` is valid. On false, ErrorReport() and ErrorCode()
    /// describe the first failure. Throws std::runtime_error when a "$ref"
    /// chain loops or the document nests deeper than 1000 levels.
    bool Validate(const rapidjson::Value& document);
    /// As Validate, but an array item that fails does not end the validation:
    /// its first error goes to `sink`, in document order, and the array goes
    /// on with its next item and its own checks. Only an error outside every
    /// failing item ends it; ErrorReport() and ErrorCode() then describe that
    /// one. True when nothing failed outside the items given to `sink`.
    bool ValidateItems(const rapidjson::Value& document, const ItemErrorSink& sink);
    /// The error report of the last failed validation: an object keyed by the
    /// keyword text, one member (nested reports for oneOf/anyOf/allOf and
    /// dependencies). An empty object after a successful validation.
    const rapidjson::Value& ErrorReport() const;
    /// The kind recorded where the last validation stopped; 0 when valid.
    int ErrorCode() const;

private:
    std::unique_ptr<SchemaRun> run_;
    rapidjson::Document report_;
    int code_ = 0;
};
