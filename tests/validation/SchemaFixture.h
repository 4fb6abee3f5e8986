#pragma once

#include <stdexcept>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "validation/SchemaValidator.h"

/// `text` parsed (iteratively, so deep test inputs parse too); throws on a
/// parse error so that a typo in a test shows as such.
inline rapidjson::Document SchemaJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError()) {
        throw std::invalid_argument("test JSON does not parse: " + text);
    }
    return document;
}

/// `value` as compact JSON text.
inline std::string SchemaText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

/// What one validation gave: the verdict, the error code and the report text.
struct SchemaOutcome {
    bool valid = false;
    int code = 0;
    std::string report;
};

/// Compiles `schema` and validates `document` with it.
inline SchemaOutcome SchemaCheck(const std::string& schema, const std::string& document) {
    const rapidjson::Document schemaDocument = SchemaJson(schema);
    const rapidjson::Document instance = SchemaJson(document);
    const CompiledSchema compiled(schemaDocument);
    SchemaValidator validator(compiled);
    SchemaOutcome outcome;
    outcome.valid = validator.Validate(instance);
    outcome.code = validator.ErrorCode();
    outcome.report = SchemaText(validator.ErrorReport());
    return outcome;
}
