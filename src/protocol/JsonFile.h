#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include <rapidjson/document.h>

/// Reading and writing of the JSON files: schemas in, documents out.
class JsonFile {
public:
    /// Parses the JSON file at `path`; throws std::runtime_error when it is
    /// missing, not one JSON text, or nested deeper than the program walks.
    static rapidjson::Document Read(const std::string& path);
    /// Writes `document` pretty-printed (four spaces) to `out`; throws
    /// std::runtime_error "Object is empty" when the root is no object,
    /// before writing anything.
    static void Write(const rapidjson::Value& document, std::ostream& out);
    /// About the number of bytes Write gives for `document`, found without
    /// making the text (numbers and literals are counted at a typical length).
    static std::size_t TextSizeEstimate(const rapidjson::Value& document);
};
