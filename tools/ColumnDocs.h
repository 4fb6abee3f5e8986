#pragma once

#include <string>

namespace tools {

/// The workbook's columns per protocol, told in Markdown from the schema
/// pack: for every protocol of the registry in Device_schema.json, which
/// sheet and column feeds which member of its document, with the member's
/// type, allowed values, default and meaning. The README carries this text
/// between two marker lines, so it is regenerated rather than edited.
class ColumnDocs {
public:
    /// The Markdown text for the schemas folder `schemasFolder` (without the
    /// markers); throws std::runtime_error when a schema cannot be read.
    static std::string Generate(const std::string& schemasFolder);
    /// The text between the marker lines of `document`; throws
    /// std::runtime_error when the markers are missing.
    static std::string Extract(const std::string& document);
    /// `document` with the text between its marker lines replaced by
    /// `section`; throws std::runtime_error when the markers are missing.
    static std::string Splice(const std::string& document, const std::string& section);

    static const char* const kBeginMarker;
    static const char* const kEndMarker;
};

}  // namespace tools
