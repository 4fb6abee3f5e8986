#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "pack/SchemaPack.h"

/// One member of a protocol document and the sheet columns that feed it: one
/// row of the column tables. The texts are Markdown (code in backticks).
struct ColumnFeed {
    std::string protocols;  ///< the registry names sharing the schema, as a title
    PackLevel level;        ///< the level whose rows build the member
    std::string member;     ///< the member's name
    std::string alias;      ///< the second column named by "alias", if any
    std::string column;     ///< which column(s) feed it
    std::string type;
    std::string values;  ///< required, allowed values, ranges, patterns
    std::string defaultText;
    std::string meaning;
    std::vector<std::string> columns;  ///< the columns read: own and alias, or the rules' and default's references
    std::vector<std::string> choices;  ///< the "enum" values, for a member filled from its own column or alias
};

/// The workbook's columns per protocol, told from the schema pack: for every
/// protocol of the registry in Device_schema.json, which sheet and column
/// feeds which member of its document, with the member's type, allowed
/// values, default and meaning. The README carries the Markdown text between
/// two marker lines, so it is regenerated rather than edited; the workbook
/// template notes the same texts on its headers.
class ColumnDocs {
public:
    /// Reads the schema pack in `schemasFolder`; throws std::runtime_error
    /// when a schema cannot be read.
    explicit ColumnDocs(const std::string& schemasFolder);

    /// The Markdown text (without the markers).
    const std::string& Markdown() const;
    /// Every table row, in the order of the text.
    const std::vector<ColumnFeed>& Feeds() const;

    /// The Markdown text for the schemas folder `schemasFolder`.
    static std::string Generate(const std::string& schemasFolder);
    /// The text between the marker lines of `document`; throws
    /// std::runtime_error when the markers are missing.
    static std::string Extract(const std::string& document);
    /// `document` with the text between its marker lines replaced by
    /// `section`; throws std::runtime_error when the markers are missing.
    static std::string Splice(const std::string& document, const std::string& section);

    static const char* const kBeginMarker;
    static const char* const kEndMarker;

private:
    void ProtocolTell(const std::string& names, const PackProtocol& protocol, const SchemaPack& pack);
    void LevelTell(const std::string& names, const PackLevel& level, const rapidjson::Document& root);

    std::ostringstream out_;
    std::string markdown_;
    std::vector<ColumnFeed> feeds_;
};
