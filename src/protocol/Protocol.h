#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "excel/ExcelReader.h"
#include "protocol/PropertiesPlan.h"

/// Separation key -> the devices of one output document, in document order,
/// keys in ascending byte order. The devices still use the pool of the
/// document they were moved out of: copy them before that document goes.
using DeviceGroupMap = std::map<std::string, std::shared_ptr<rapidjson::Value>>;

/// Common base of every protocol document. Owns the document being built and
/// the protocol's JSON schema, which also drives how rows become JSON values.
class Protocol {
public:
    using Allocator = rapidjson::Document::AllocatorType;
    /// A schema document, shared by the protocols made from one schema file.
    using SchemaDocument = std::shared_ptr<const rapidjson::Document>;

    /// Stores the schema path and protocol name and takes `schema` as the
    /// schema, or reads it from the path when null (read errors pass on).
    Protocol(std::string schemaPath, std::string protocolName, SchemaDocument schema);
    virtual ~Protocol();
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    /// Throws std::runtime_error naming the first properties path the kind builds from that the schema lacks.
    virtual void CheckMainPaths() = 0;
    /// Builds one device from a Devices row and adds it to the document.
    virtual void DeviceAdd(RowMap& row) = 0;
    /// As DeviceAdd, for row `rowNumber` of the Devices sheet, which kinds that
    /// compare rows name in their messages; the others ignore the number.
    virtual void DeviceAdd(RowMap& row, std::int32_t rowNumber);
    /// Builds one signal (or job, tag, entry) from a row and adds it to the document.
    virtual void SignalAdd(RowMap& row) = 0;
    /// True when the document holds a device whose "device_alias" equals `alias`.
    virtual bool CheckContainsAlias(const std::string& alias) = 0;
    /// Appends a deep copy of `device`, allocated in this document, to the device array.
    virtual void DeviceCopy(const rapidjson::Value& device) = 0;
    /// The array DeviceCopy appends to; throws std::runtime_error when there is none.
    virtual rapidjson::Value& DeviceArrayGet() = 0;
    /// Moves the devices into groups keyed by the schema's "device_partition".
    virtual DeviceGroupMap SeparateDevices() = 0;

    /// The protocol document being built.
    rapidjson::Document& DeviceReferenceGet();
    /// The protocol's JSON schema.
    const rapidjson::Document& SchemaReferenceGet() const;
    /// The protocol's JSON schema, to be shared with protocols made from the same schema file.
    SchemaDocument SchemaShared() const;
    /// Full path of the schema file.
    std::string SchemaPathGet() const;
    /// The protocol's name as the hub uses it.
    std::string ProtocolGet() const;

    /// Parses the JSON file at `path`; throws std::runtime_error when it is missing or not one JSON text.
    static rapidjson::Document JSONRead(const std::string& path);
    /// Writes `document` pretty-printed to `out`; throws std::runtime_error "Object is empty"
    /// when the root is no object, before writing anything.
    static void JSONWrite(const rapidjson::Value& document, std::ostream& out);
    /// Depth-first search for the first non-empty string or number member named `key`;
    /// `name` is the member name `value` was found under (empty at the top).
    static std::string FindInDocument(const rapidjson::Value& value, const std::string& key, const std::string& name);
    /// Text form of a scalar: "true", "false", the string, decimal integers, "%f" otherwise; empty for the rest.
    static std::string ObjectValueAsString(const rapidjson::Value& value);
    /// Joins the text forms of the device members named by the string items of `separator`.
    static std::string FindDeviceSeparator(const rapidjson::Value& separator, const rapidjson::Value& device);

    /// True when the first "protocol" member of the document reads as a 32-bit integer.
    bool IsPoolerProtocol() const;
    /// True when the schema has "device_partition", whatever its value.
    bool RequiresSeparate() const;
    /// The schema's "output_folder" followed by "/", or empty.
    std::string OutputFolderGet() const;
    /// The output file name formed by the schema's "output_format" (or the protocol name), ending in ".json".
    std::string FormOutputName() const;

    /// Appends to `object` one member per property of the schema's properties object at `path`
    /// for which the row, an alias column, a default or rules give a value. Always true;
    /// throws std::runtime_error for a bad path, bad rules or an unusable numeric default.
    bool CreateObject(rapidjson::Value& object, Allocator& allocator, const std::string& path, const RowMap& row);

    using CellSource = PropertiesPlan::CellSource;
    /// The members of the properties object at `path` that CreateObject takes from a cell of the
    /// row (the member's column, else its alias column), in schema order; members made by rules,
    /// defaults or as arrays are left out. Throws as CreateObject for a bad path.
    std::vector<CellSource> CellSourcesGet(const std::string& path, const RowMap& row);

    /// The row's text under `column`, or empty.
    static std::string MapValueFind(const RowMap& row, const std::string& column);
    /// Sets `value` to a 32-bit integer (when `integer` and the text is one), null for "null", else a string copy.
    static void ValueSetByType(rapidjson::Value& value, const std::string& text, Allocator& allocator, bool integer);

protected:
    /// The schema value at the JSON pointer `path`, or null when it does not resolve.
    const rapidjson::Value* SchemaFind(const std::string& path) const;

    rapidjson::Document device_reference_;
    std::string schema_path_;
    std::string protocol_;
    SchemaDocument schema_reference_;  // after schema_path_, from which it may be read

private:
    // The schema is read once per properties path into a plan; building a
    // row then only walks the plan.
    const PropertiesPlan& PlanGet(const std::string& path);
    bool CreateArray(rapidjson::Value& object, const PropertiesPlan::Property& property, const RowMap& row);
    static std::string ConvertCaseInsensitive(std::string text, bool toupper);

    std::unordered_map<std::string, PropertiesPlan> plans_;
};
