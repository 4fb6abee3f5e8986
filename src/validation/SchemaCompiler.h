#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "validation/SchemaNode.h"

/// Compiles a draft-4 schema document into nodes: every schema object
/// reachable from the root once, "$ref" resolved to its target (JSON pointer
/// fragments, "id" scopes of the same document), regular expressions
/// compiled, and "$ref" loops marked.
class SchemaCompiler {
public:
    /// Compiles the schema document `root`, which must outlive the result.
    /// Throws std::runtime_error for a "pattern" or "patternProperties" name
    /// that does not compile, and for schemas nested deeper than 1000 levels.
    static std::unique_ptr<CompiledSchemaData> Compile(const rapidjson::Value& root);

private:
    /// A value of the schema document with its location ("#/definitions/a")
    /// and the base URI in force there.
    struct Place {
        const rapidjson::Value* value = nullptr;
        std::string location;
        std::string base;
        int depth = 0;  // schema objects and containers above it
    };

    SchemaCompiler(const rapidjson::Value& root, CompiledSchemaData& data);

    void CollectIds();
    int NodeFor(const Place& place);
    bool ResolveRef(const Place& holder, const std::string& ref, Place& target) const;
    Place Child(const Place& parent, const rapidjson::Value& value, const char* keyword) const;
    Place Child(const Place& parent, const rapidjson::Value& value, const char* keyword,
                const rapidjson::Value& name) const;
    Place Child(const Place& parent, const rapidjson::Value& value, const char* keyword, std::size_t index) const;
    Place Step(const Place& parent, const rapidjson::Value& value, std::string location) const;

    void CompileNode(int index, const Place& place);
    void CompileNumbers(SchemaNode& node, const rapidjson::Value& schema);
    void CompileStrings(SchemaNode& node, const Place& place);
    void CompileArrays(SchemaNode& node, const Place& place);
    void CompileObjects(SchemaNode& node, const Place& place);
    void CompileCombinations(SchemaNode& node, const Place& place);
    static void CompileUniqueMembers(SchemaNode& node, const rapidjson::Value& schema);
    static void CompileRelations(SchemaNode& node, const rapidjson::Value& schema);
    static void CompileModbusTag(SchemaNode& node, const rapidjson::Value& schema);
    std::vector<int> CompileList(const Place& place, const char* keyword);
    static std::size_t PropertyAdd(SchemaNode& node, const rapidjson::Value& name);
    void MarkLoops();

    const rapidjson::Value& root_;
    CompiledSchemaData& data_;
    Place rootPlace_;
    std::string rootDocument_;
    std::unordered_map<const rapidjson::Value*, int> nodeOf_;
    std::unordered_map<std::string, Place> ids_;
    std::deque<std::pair<int, Place>> pending_;
};
