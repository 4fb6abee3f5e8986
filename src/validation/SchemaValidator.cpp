/*
 * Gives callers a validator around one reusable SchemaRun and keeps the outcome of its latest
 * pass. Validate goes through ValidateItems, which replaces the stored report and code that the
 * accessors then return. Two free functions work without a validator: one maps error codes to
 * keywords, the other searches a raw schema for the columns its tags name.
 */
#include "validation/SchemaValidator.h"

#include <algorithm>

#include "validation/SchemaCompiler.h"
#include "validation/SchemaRun.h"

// The code is the table index, so the entries must stay in the order of the error code values.
// Some keywords own two codes: 3 and 4 both give "maximum".
const char* ValidateErrorKeyword(int code) {
    static const char* const kKeywords[] = {
        "null",
        "multipleOf",
        "modular",
        "maximum",
        "maximum",
        "minimum",
        "minimum",
        "maxLength",
        "minLength",
        "pattern",
        "maxItems",
        "minItems",
        "uniqueItems",
        "additionalItems",
        "maxProperties",
        "minProperties",
        "required",
        "additionalProperties",
        "patternProperties",
        "dependencies",
        "enum",
        "type",
        "oneOf",
        "oneOf",
        "allOf",
        "anyOf",
        "not",
        "unique_members",
        "member_relations",
        "modbus_tag",
    };
    if (code < 0 || code >= static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0]))) {
        return "null";
    }
    return kKeywords[code];
}

CompiledSchema::CompiledSchema(const rapidjson::Value& schema) : data_(SchemaCompiler::Compile(schema)) {}

CompiledSchema::~CompiledSchema() = default;

// Walks the schema with an explicit stack instead of recursion. The last child pushed is visited
// first, so the columns do not follow schema order; repeated names are kept once.
std::vector<std::string> SchemaRowColumns(const rapidjson::Value& schema) {
    std::vector<std::string> columns;
    std::vector<const rapidjson::Value*> todo{&schema};
    while (!todo.empty()) {
        const rapidjson::Value& value = *todo.back();
        todo.pop_back();
        if (value.IsArray()) {
            for (const auto& element : value.GetArray()) {
                todo.push_back(&element);
            }
        }
        if (!value.IsObject()) {
            continue;
        }
        for (const auto& member : value.GetObject()) {
            if (member.name == "modbus_tag" && member.value.IsObject()) {
                const auto bitSelect = member.value.FindMember("bit_select");
                if (bitSelect != member.value.MemberEnd() && bitSelect->value.IsString()) {
                    const std::string column(bitSelect->value.GetString(), bitSelect->value.GetStringLength());
                    if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
                        columns.push_back(column);
                    }
                }
            }
            todo.push_back(&member.value);
        }
    }
    return columns;
}

// The run holds the compiled data by reference and the cells by pointer, so both must outlive the
// validator.
SchemaValidator::SchemaValidator(const CompiledSchema& schema, const SchemaRowCells* cells)
    : run_(std::make_unique<SchemaRun>(schema.Data(), cells)) {
    report_.SetObject();
}

SchemaValidator::~SchemaValidator() = default;

bool SchemaValidator::Validate(const rapidjson::Value& document) {
    return ValidateItems(document, nullptr);
}

// Replacing the report invalidates references into the contents of the previous one. If Run
// throws, the code stays 0, so 0 means valid only after a normal return.
bool SchemaValidator::ValidateItems(const rapidjson::Value& document, const ItemErrorSink& sink) {
    // A fresh document releases the pool of the previous report.
    rapidjson::Document fresh;
    report_.Swap(fresh);
    report_.SetObject();
    code_ = 0;
    code_ = run_->Run(document, report_, sink ? &sink : nullptr);
    return code_ == 0;
}

const rapidjson::Value& SchemaValidator::ErrorReport() const {
    return report_;
}

int SchemaValidator::ErrorCode() const {
    return code_;
}
