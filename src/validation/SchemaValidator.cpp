#include "validation/SchemaValidator.h"

#include "validation/SchemaCompiler.h"
#include "validation/SchemaRun.h"

const char* ValidateErrorKeyword(int code) {
    static const char* const kKeywords[] = {
        "null",          "multipleOf",   "modular",     "maximum",           "maximum",
        "minimum",       "minimum",      "maxLength",   "minLength",         "pattern",
        "maxItems",      "minItems",     "uniqueItems", "additionalItems",   "maxProperties",
        "minProperties", "required",     "additionalProperties", "patternProperties", "dependencies",
        "enum",          "type",         "oneOf",       "oneOf",             "allOf",
        "anyOf",         "not",
    };
    if (code < 0 || code >= static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0]))) {
        return "null";
    }
    return kKeywords[code];
}

CompiledSchema::CompiledSchema(const rapidjson::Value& schema) : data_(SchemaCompiler::Compile(schema)) {}

CompiledSchema::~CompiledSchema() = default;

SchemaValidator::SchemaValidator(const CompiledSchema& schema)
    : run_(std::make_unique<SchemaRun>(schema.Data())) {
    report_.SetObject();
}

SchemaValidator::~SchemaValidator() = default;

bool SchemaValidator::Validate(const rapidjson::Value& document) {
    // A fresh document releases the pool of the previous report.
    rapidjson::Document fresh;
    report_.Swap(fresh);
    report_.SetObject();
    code_ = 0;
    code_ = run_->Run(document, report_);
    return code_ == 0;
}

const rapidjson::Value& SchemaValidator::ErrorReport() const {
    return report_;
}

int SchemaValidator::ErrorCode() const {
    return code_;
}
