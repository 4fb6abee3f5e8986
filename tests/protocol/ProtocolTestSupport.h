#pragma once

#include "protocol/Standard.h"
#include "support/RunProgram.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace protocol_test {

/// Compact JSON text of a value, members in document order.
inline std::string Compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

/// A row of its own with the cells of `row`: a copy of the view would change along with `row`.
inline RowMap RowCopy(const RowMap& row) {
    RowMap copy;
    for (const auto& [column, text] : row) {
        copy.Set(column, text);
    }
    return copy;
}

/// Parses `text`; throws std::runtime_error when it is no JSON text (a broken test input).
inline rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text);
    if (document.HasParseError()) {
        throw std::runtime_error("test JSON does not parse: " + text);
    }
    return document;
}

/// A temp folder that schema files are written into.
class SchemaFolder {
public:
    /// Writes `schema` as the file `name` in the folder and returns its path.
    std::string Write(const std::string& schema, const std::string& name = "schema.json") const {
        const std::string path = temp_.Path() + "/" + name;
        support::WriteTextFile(path, schema);
        return path;
    }
    /// A Standard protocol named `protocolName` whose schema file holds `schema`.
    std::unique_ptr<Standard> MakeStandard(const std::string& schema,
                                           const std::string& protocolName = "modbus tcp") const {
        return std::make_unique<Standard>(Write(schema), protocolName);
    }
    const std::string& Path() const { return temp_.Path(); }

private:
    support::TempFolder temp_;
};

}  // namespace protocol_test
