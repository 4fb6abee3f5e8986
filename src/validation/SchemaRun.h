#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "validation/SchemaNode.h"
#include "validation/SchemaValidator.h"

/// One validation pass over a document, with the scratch state that passes
/// reuse: the path to the current value, the property flags of the objects
/// being checked and the regular-expression match space.
///
/// Values are checked depth first in document order; every check returns 0
/// or the error code of the first failing keyword. With a report object the
/// failing keyword's entry is written into it; without one (branches of
/// allOf, anyOf, oneOf, not, dependencies and patternProperties, evaluated
/// first for their outcome only) nothing is built, and a branch is checked
/// again with a report only when its outcome fails the enclosing keyword.
class SchemaRun {
public:
    /// A run over `data`; `cells`, when given, gives the workbook cells that
    /// "modbus_tag" reads beside the document.
    explicit SchemaRun(const CompiledSchemaData& data, const SchemaRowCells* cells = nullptr);
    ~SchemaRun();
    SchemaRun(const SchemaRun&) = delete;
    SchemaRun& operator=(const SchemaRun&) = delete;

    /// Validates `document`; returns 0 when valid, else the error code and
    /// the error report in `report` (an object). Throws std::runtime_error
    /// on a "$ref" loop or nesting deeper than the depth limit. With
    /// `itemSink`, an array item that fails while `report` is being written
    /// goes to the sink and the array goes on (see SchemaValidator::ValidateItems).
    int Run(const rapidjson::Value& document, rapidjson::Document& report, const ItemErrorSink* itemSink = nullptr);

private:
    /// One step of the path from the document root: a member name or, when
    /// `key` is null, an array index.
    struct PathStep {
        const char* key;
        rapidjson::SizeType length;
        rapidjson::SizeType index;
    };
    using Value = rapidjson::Value;

    int Check(int schema, const Value& value, Value* report);
    int CheckType(const SchemaNode& node, const Value& value, Value* report);
    int CheckNumber(const SchemaNode& node, const Value& value, Value* report);
    int CheckLimit(const SchemaNode& node, const Value& value, bool isMinimum, Value* report);
    int CheckMultipleOf(const SchemaNode& node, const Value& value, Value* report);
    int CheckModular(const SchemaNode& node, const Value& value, Value* report);
    int CheckString(const SchemaNode& node, const Value& value, Value* report);
    int CheckUnique(const SchemaNode& node, const Value& array, rapidjson::SizeType index,
                    std::unordered_multimap<std::size_t, rapidjson::SizeType>& hashes, Value* report);
    int CheckCount(const SchemaNode& node, std::uint64_t count, const Value* text, const SchemaCount& minimum,
                   ValidateErrorCode tooFew, const SchemaCount& maximum, ValidateErrorCode tooMany, Value* report);
    int CheckArray(const SchemaNode& node, const Value& value, Value* report);
    int CheckUniqueMembers(const SchemaNode& node, const Value& array, Value* report);
    int CheckRelations(const SchemaNode& node, const Value& object, Value* report);
    int CheckModbusTag(const SchemaNode& node, const Value& tag, Value* report);
    int ModbusTagFail(const SchemaNode& node, const char* fault, const Value* member, Value& entry, Value* report);
    int CheckElement(const SchemaNode& node, const Value& array, rapidjson::SizeType index, Value* report);
    int CheckObject(const SchemaNode& node, const Value& value, Value* report);
    int CheckMember(const SchemaNode& node, const Value::Member& member, std::size_t seen, Value* report);
    int CheckPatternMember(const Value& value, const std::vector<int>& schemas, int other, int mode, Value* report);
    int CheckRequired(const SchemaNode& node, std::size_t seen, Value* report);
    int CheckDependencies(const SchemaNode& node, const Value& value, std::size_t seen, Value* report);
    int CheckCombinations(const SchemaNode& node, const Value& value, Value* report);
    int CheckBranches(const SchemaNode& node, const Value& value, const std::vector<int>& branches, int code,
                      Value* report);

    bool Valid(int schema, const Value& value) { return Check(schema, value, nullptr) == 0; }
    Value BranchReport(int schema, const Value& value);
    Value Copy(const Value& value);
    Value Text(std::string_view text);
    int Fail(const SchemaNode& node, int code, Value& entry, Value* report);
    std::string InstanceRef() const;
    std::string InstanceRef(std::size_t steps) const;
    const Value* Enclosing(const Value& name, std::size_t& depth) const;
    void Merge(Value& report, Value& branch);

    const CompiledSchemaData& data_;
    struct Pcre2Free {
        void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
        void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
        void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
    };
    std::unique_ptr<pcre2_match_data, Pcre2Free> match_;
    std::unique_ptr<pcre2_jit_stack, Pcre2Free> jitStack_;
    std::unique_ptr<pcre2_match_context, Pcre2Free> matchContext_;
    std::vector<PathStep> path_;
    std::vector<const Value*> values_;  // the root, then the value at the end of each step of path_
    const SchemaRowCells* cells_ = nullptr;
    const ItemErrorSink* item_sink_ = nullptr;
    const Value* root_report_ = nullptr;  // the report that item errors are taken from
    std::vector<unsigned char> seen_;     // which known properties the objects being checked have
    rapidjson::Document::AllocatorType* allocator_ = nullptr;
    int depth_ = 0;
};
