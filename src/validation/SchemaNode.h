#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "validation/SchemaRegex.h"

/// Bits of the keyword "type".
enum SchemaType : unsigned {
    kSchemaNull = 1u << 0,
    kSchemaBoolean = 1u << 1,
    kSchemaObject = 1u << 2,
    kSchemaArray = 1u << 3,
    kSchemaString = 1u << 4,
    kSchemaNumber = 1u << 5,
    kSchemaInteger = 1u << 6,
    kSchemaAnyType = (1u << 7) - 1,
};

/// Index of a node in CompiledSchemaData; kNoSchema where a keyword is absent.
constexpr int kNoSchema = -1;

/// One name an object schema knows: from "properties", "required" or
/// "dependencies" (in that order of first appearance).
struct SchemaProperty {
    const rapidjson::Value* name = nullptr;  // a string of the schema document
    int schema = kNoSchema;                  // kNoSchema: no schema of its own
    bool required = false;
    bool hasDependencies = false;           // the list form of "dependencies"
    std::vector<std::size_t> dependencies;  // property indices, in property order
    int dependencySchema = kNoSchema;       // the schema form of "dependencies"
};

/// One entry of "patternProperties".
struct SchemaPatternProperty {
    std::unique_ptr<SchemaRegex> regex;
    int schema = kNoSchema;
};

/// A limit of "minLength", "maxItems" and the other counting keywords.
struct SchemaCount {
    bool present = false;
    std::uint64_t value = 0;
};

/// Members of "unique_members" that, taken together, no two items of an array
/// may share (names are strings of the schema document).
using SchemaMemberGroup = std::vector<const rapidjson::Value*>;

/// How a member compares with another in "member_relations".
enum class SchemaCompare { kLess, kLessEqual, kGreater, kGreaterEqual };

/// One entry of "member_relations": member <compare> other * numerator / denominator.
struct SchemaRelation {
    const rapidjson::Value* member = nullptr;
    const rapidjson::Value* other = nullptr;
    SchemaCompare compare = SchemaCompare::kLessEqual;
    std::int64_t numerator = 1;
    std::int64_t denominator = 1;
};

/// "modbus_tag": the members of a Modbus tag, of its job and of its workbook
/// row that must agree (see SchemaRun::CheckModbusTag).
struct SchemaModbusTag {
    const rapidjson::Value* request = nullptr;     // the tag's request member
    const rapidjson::Value* jobRequest = nullptr;  // the request member of the enclosing job
    const rapidjson::Value* valueType = nullptr;   // the tag's value type member
    const rapidjson::Value* bitSelect = nullptr;   // a column of the tag's workbook row, or null
    const rapidjson::Value* valueBits = nullptr;   // object: value type -> its width in bits
    std::vector<std::uint64_t> bitFunctions;       // functions whose quantity counts bits
    std::uint64_t registerBits = 16;               // width of the unit of every other function
};

/// One schema object compiled; numbers point into the schema document.
struct SchemaNode {
    std::string location;  // "#/properties/a": the report's "schemaRef"
    bool loops = false;    // validating it would never end ("$ref" loop)
    unsigned types = kSchemaAnyType;

    const rapidjson::Value* minimum = nullptr;
    bool exclusiveMinimum = false;
    const rapidjson::Value* maximum = nullptr;
    bool exclusiveMaximum = false;
    const rapidjson::Value* multipleOf = nullptr;
    const rapidjson::Value* modular = nullptr;  // only a non-negative integer

    SchemaCount minLength;
    SchemaCount maxLength;
    std::unique_ptr<SchemaRegex> pattern;

    int items = kNoSchema;        // "items" as one schema
    std::vector<int> itemsTuple;  // "items" as a non-empty array
    int additionalItems = kNoSchema;
    bool additionalItemsAllowed = true;
    SchemaCount minItems;
    SchemaCount maxItems;
    bool uniqueItems = false;
    std::vector<SchemaMemberGroup> uniqueMembers;

    std::vector<SchemaProperty> properties;
    std::unordered_map<std::string_view, std::size_t> propertyIndex;
    std::vector<SchemaPatternProperty> patternProperties;
    int additionalProperties = kNoSchema;
    bool additionalPropertiesSchema = false;  // "additionalProperties" is a schema
    bool additionalPropertiesAllowed = true;
    SchemaCount minProperties;
    SchemaCount maxProperties;
    bool hasRequired = false;
    bool hasDependencies = false;
    bool stringDefault = false;  // "default" is a non-empty string
    std::vector<SchemaRelation> relations;
    std::unique_ptr<SchemaModbusTag> modbusTag;

    const rapidjson::Value* enumValues = nullptr;
    std::vector<std::pair<std::size_t, const rapidjson::Value*>> enumByHash;  // sorted by hash
    std::vector<int> allOf;
    std::vector<int> anyOf;
    std::vector<int> oneOf;
    int notSchema = kNoSchema;
};

/// The compiled form of one schema document: its nodes and the root's index.
class CompiledSchemaData {
public:
    /// The node at `index`.
    const SchemaNode& Node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
    /// The node that validates a whole document.
    int Root() const { return root_; }

private:
    friend class SchemaCompiler;
    std::deque<SchemaNode> nodes_;  // a deque: nodes keep their address while others are added
    int root_ = kNoSchema;
};
