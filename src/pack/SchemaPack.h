#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

/// A level of a protocol document that rows of one sheet build: each row
/// gives one object, filled from the properties of the schema object at
/// `path`.
struct PackLevel {
    std::string sheet;                 ///< "Devices", "Signals" or "DataExport"
    std::string heading;               ///< how the README's column tables introduce the level
    std::string path;                  ///< JSON pointer of the schema object whose "properties" the level has
    std::vector<std::string> skipped;  ///< members that hold the next level or that no column feeds
};

/// One entry of the protocol registry.
struct PackProtocol {
    std::string name;  ///< protocol name as the registry spells it
    int kind;          ///< document kind ("type"); -1 when it is no 32-bit integer
    std::string file;  ///< schema file ("path") relative to the folder; empty when it is no string
};

/// A schema folder: Device_schema.json with its protocol registry, and what
/// the program builds from each protocol's schema.
class SchemaPack {
public:
    /// Reads `folder`/Device_schema.json; throws std::runtime_error when it
    /// cannot be read or parsed, or has no registry object.
    explicit SchemaPack(std::string folder);

    /// `file` inside the folder.
    std::string PathOf(const std::string& file) const;
    /// The parsed Device_schema.json.
    const rapidjson::Document& DeviceSchema() const;
    /// The registry's entries in file order.
    const std::vector<PackProtocol>& Protocols() const;

    /// The level of every Devices row, checked against Device_schema.json.
    static PackLevel RowLevel();
    /// The levels that sheet rows build in `protocol`'s document, in building
    /// order; a level whose path the schema lacks builds nothing. The combined
    /// pooler document and unknown kinds have none.
    static std::vector<PackLevel> Levels(const PackProtocol& protocol);

    static const char* const kDeviceSchemaFile;
    static const char* const kRegistryPointer;
    /// The registry entry naming the tag engine document's schema: a path, no kind.
    static const char* const kTagEngineEntry;

private:
    std::string folder_;
    rapidjson::Document device_schema_;
    std::vector<PackProtocol> protocols_;
};
