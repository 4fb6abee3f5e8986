#pragma once

#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "excel/ExcelReader.h"

/// How the members of one "properties" object of a protocol schema are found
/// for a row. The schema is read once, when the plan is made; finding a
/// property's text for a row then only walks the plan.
class PropertiesPlan {
    struct Default;
    struct Source;
    struct Rules;

public:
    /// One property of the object, in schema order.
    struct Property {
        std::string name;
        /// The property's "type" is, or lists, "integer".
        bool integer = false;
        /// The property's "type" is "array": its text is split into items.
        bool array = false;
        /// The property has "toupper": true.
        bool toupper = false;
        /// Its "rules" when it has them (never for an array property), else null.
        std::shared_ptr<const Rules> rules;
        /// Its cell, alias column and default, when it has no rules.
        std::shared_ptr<const Source> source;
    };

    /// A member that a row's own cell gives: the member, the column read and its text as typed.
    struct CellSource {
        std::string member;
        std::string column;
        std::string text;
    };

    /// Reads the properties object at the JSON pointer `path` of `schema`; throws
    /// std::runtime_error "Path: <path> is incorrect. In schema: <schemaPath>" when
    /// the path does not resolve to an object.
    PropertiesPlan(const rapidjson::Value& schema, const std::string& path, const std::string& schemaPath);

    /// The properties in schema order.
    const std::vector<Property>& PropertiesGet() const;
    /// The text of `property` for `row`, empty when nothing gives one: composed by its
    /// rules, else the row's cell of its name, its alias column, its default. Throws
    /// std::runtime_error for rules that are no list and for a numeric default
    /// beyond 64-bit signed.
    static std::string TextFind(const Property& property, const RowMap& row);
    /// The properties whose text the row's own cell gives (the property's column, else
    /// its alias column), in schema order; properties made by rules, defaults or as
    /// arrays are left out.
    std::vector<CellSource> CellSourcesGet(const RowMap& row) const;

    /// A member name as one JSON-pointer token: "~" and "/" escaped, so that a
    /// name holding them addresses its own member and not a deeper path.
    static std::string PointerTokenForm(const std::string& name);
    /// True when the property schema's "type" is, or lists, "integer".
    static bool ConvertToInteger(const rapidjson::Value& propertySchema);
    /// True when the type name is "integer".
    static bool CheckIfInteger(const std::string& name);

private:
    static Source SourceRead(const rapidjson::Value& schema, const std::string& name, const std::string& basePath);
    static Default DefaultRead(const rapidjson::Value& schema, const std::string& defaultPath);
    static Rules RulesRead(const rapidjson::Value& schema, const std::string& rulesPath, const std::string& basePath);
    static std::string AliasFind(const rapidjson::Value& schema, const std::string& aliasPath);

    static std::string RulesSet(const RowMap& row, const Rules& rules);
    static std::string DefaultValueFind(const Default& fallback, const RowMap& row);
    static std::string ValueFind(const RowMap& row, const Source& source);

    std::vector<Property> properties_;
};
