/*
 * Turns a schema's properties object into a list of sources once, then finds each property's text
 * for a row by walking that list. The constructor resolves rules, aliases and defaults through
 * SourceRead, DefaultRead and RulesRead, which call one another because a rule can refer to a
 * column with its own default, and a default can itself be a list of rules. At row time RulesSet,
 * ValueFind and DefaultValueFind recurse over the result in the same way. Empty text stands for
 * "no value" throughout. Rules that are no list and unusable defaults are recorded while reading
 * and throw only once a row needs them.
 */
#include "protocol/PropertiesPlan.h"

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/JsonValue.h"
#include "app/StringFunc.h"

// Where a property's text comes from when the row's own cell is empty.
struct PropertiesPlan::Default {
    // None stands for a missing default and also for a boolean or an object, which DefaultRead
    // passes over; both yield empty text.
    enum class Kind { None, Text, Rules, Unusable };
    Kind kind = Kind::None;
    std::string text;
    // Held by pointer because the types nest in a ring: Rules holds Sources, a Source holds a
    // Default, and a Default may hold Rules. Set only for Kind::Rules.
    std::unique_ptr<Rules> rules;
};

// The cell name, the alias column and the default of one property (or of one
// "#" reference of a rules list).
struct PropertiesPlan::Source {
    std::string name;
    // Empty when the schema gives no string alias; lookups then go from the named cell straight to
    // the default.
    std::string alias;
    Default fallback;
};

// A "rules" list (or an array default) with its references resolved.
struct PropertiesPlan::Rules {
    struct Item {
        enum class Kind { Literal, Reference, Unrecognized };
        Kind kind = Kind::Literal;
        std::string literal;
        // Set only for Kind::Reference; RulesSet dereferences it on the strength of the kind
        // alone.
        std::unique_ptr<Source> reference;
    };
    std::string path;
    // False marks rules that are no list. The path is kept beside it for the message RulesSet
    // throws.
    bool is_array = false;
    std::vector<Item> items;
};

PropertiesPlan::PropertiesPlan(const rapidjson::Value& schema, const std::string& path,
                               const std::string& schemaPath) {
    const rapidjson::Value* properties = JsonValue::Find(schema, path);
    if (properties == nullptr || !properties->IsObject()) {
        throw std::runtime_error("Path: " + path + " is incorrect. In schema: " + schemaPath);
    }
    for (const auto& member : properties->GetObject()) {
        Property property;
        property.name = JsonValue::Text(member.name);
        property.integer = ConvertToInteger(member.value);
        const std::string propertyPath = path + "/" + PointerTokenForm(property.name);
        const rapidjson::Value* type = JsonValue::Find(schema, propertyPath + "/type");
        property.array = type != nullptr && type->IsString() && JsonValue::Text(*type) == "array";
        // Array properties never take this branch. Exactly one of rules and source is set, and
        // TextFind and CellSourcesGet rely on that when they dereference source.
        if (!property.array && JsonValue::Find(schema, propertyPath + "/rules") != nullptr) {
            // References are resolved against `path`, so "#x" picks up the alias and default of
            // the sibling property x. make_shared records the deleter here, where Rules is
            // complete, so code that sees only the header can still destroy a Property.
            property.rules = std::make_shared<Rules>(RulesRead(schema, propertyPath + "/rules", path));
        } else {
            property.source = std::make_shared<Source>(SourceRead(schema, property.name, path));
        }
        const rapidjson::Value* toupper = JsonValue::Find(schema, propertyPath + "/toupper");
        property.toupper = toupper != nullptr && toupper->IsTrue();
        properties_.push_back(std::move(property));
    }
}

const std::vector<PropertiesPlan::Property>& PropertiesPlan::PropertiesGet() const {
    return properties_;
}

std::string PropertiesPlan::TextFind(const Property& property, const RowMap& row) {
    return property.rules ? RulesSet(row, *property.rules) : ValueFind(row, *property.source);
}

std::vector<PropertiesPlan::CellSource> PropertiesPlan::CellSourcesGet(const RowMap& row) const {
    std::vector<CellSource> sources;
    for (const Property& property : properties_) {
        if (property.array || property.rules) {
            continue;
        }
        // Same order as ValueFind: the named column first, the alias only when that cell is empty.
        // Changing one without the other would report a different column from the one the value
        // came from.
        for (const std::string* column : {&property.source->name, &property.source->alias}) {
            const std::optional<std::string_view> text = column->empty() ? std::nullopt : row.Find(*column);
            if (text && !text->empty()) {
                sources.push_back(CellSource{property.name, *column, std::string(*text)});
                break;
            }
        }
    }
    return sources;
}

std::string PropertiesPlan::PointerTokenForm(const std::string& name) {
    std::string token;
    token.reserve(name.size());
    // A single pass keeps the escapes from being escaped again: "a/b~c" becomes "a~1b~0c".
    for (const char c : name) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

bool PropertiesPlan::ConvertToInteger(const rapidjson::Value& propertySchema) {
    if (!propertySchema.IsObject()) {
        return false;
    }
    const auto type = propertySchema.FindMember("type");
    if (type == propertySchema.MemberEnd()) {
        return false;
    }
    if (type->value.IsString()) {
        return CheckIfInteger(JsonValue::Text(type->value));
    }
    if (type->value.IsArray()) {
        // A list such as ["null", "integer"] counts as integer; entries that are no strings are
        // passed over.
        for (const auto& name : type->value.GetArray()) {
            if (name.IsString() && CheckIfInteger(JsonValue::Text(name))) {
                return true;
            }
        }
    }
    return false;
}

bool PropertiesPlan::CheckIfInteger(const std::string& name) {
    return StringFunc::GetDataTypeEnum(name) == DataType::Integer;
}

PropertiesPlan::Source PropertiesPlan::SourceRead(const rapidjson::Value& schema, const std::string& name,
                                                  const std::string& basePath) {
    const std::string propertyPath = basePath + "/" + PointerTokenForm(name);
    Source source;
    source.name = name;
    source.alias = AliasFind(schema, propertyPath + "/alias");
    source.fallback = DefaultRead(schema, propertyPath + "/default");
    return source;
}

PropertiesPlan::Default PropertiesPlan::DefaultRead(const rapidjson::Value& schema, const std::string& defaultPath) {
    Default fallback;
    const rapidjson::Value* value = JsonValue::Find(schema, defaultPath);
    if (value == nullptr) {
        return fallback;
    }
    if (value->IsNull()) {
        fallback.kind = Default::Kind::Text;
        // Protocol::ValueSetByType turns this word back into a JSON null.
        fallback.text = "null";
    } else if (value->IsString()) {
        fallback.kind = Default::Kind::Text;
        fallback.text = JsonValue::Text(*value);
    } else if (value->IsArray()) {
        fallback.kind = Default::Kind::Rules;
        // References are looked up beneath the default itself, not among the sibling properties,
        // so each nested read goes deeper into a finite document. With the properties path as
        // base, a property whose default refers to itself would recurse without end.
        fallback.rules = std::make_unique<Rules>(RulesRead(schema, defaultPath, defaultPath));
    } else if (value->IsNumber()) {
        if (value->IsInt64()) {
            fallback.kind = Default::Kind::Text;
            fallback.text = std::to_string(value->GetInt64());
        } else if (value->IsDouble()) {
            fallback.kind = Default::Kind::Text;
            // std::to_string writes six decimals, so a default of 0.5 becomes "0.500000", while a
            // whole 5 was caught above and gives "5".
            fallback.text = std::to_string(value->GetDouble());
        } else {
            // An unsigned integer beyond 64-bit signed: fails when it is needed.
            fallback.kind = Default::Kind::Unusable;
        }
    }
    return fallback;
}

PropertiesPlan::Rules PropertiesPlan::RulesRead(const rapidjson::Value& schema, const std::string& rulesPath,
                                                const std::string& basePath) {
    Rules rules;
    rules.path = rulesPath;
    const rapidjson::Value* list = JsonValue::Find(schema, rulesPath);
    rules.is_array = list != nullptr && list->IsArray();
    if (!rules.is_array) {
        return rules;
    }
    for (const auto& entry : list->GetArray()) {
        Rules::Item item;
        if (entry.IsString() && entry.GetStringLength() > 0 && entry.GetString()[0] == '#') {
            item.kind = Rules::Item::Kind::Reference;
            item.reference = std::make_unique<Source>(SourceRead(schema, JsonValue::Text(entry).substr(1), basePath));
        } else if (entry.IsString()) {
            item.literal = JsonValue::Text(entry);
        } else if (entry.IsInt()) {
            item.literal = std::to_string(entry.GetInt());
        } else {
            // Booleans, nulls, objects, lists, fractions and integers beyond 32 bits end up here;
            // RulesSet reports and skips them when it reaches them.
            item.kind = Rules::Item::Kind::Unrecognized;
        }
        rules.items.push_back(std::move(item));
    }
    return rules;
}

std::string PropertiesPlan::AliasFind(const rapidjson::Value& schema, const std::string& aliasPath) {
    const rapidjson::Value* alias = JsonValue::Find(schema, aliasPath);
    return alias != nullptr && alias->IsString() ? JsonValue::Text(*alias) : "";
}

// Joins the items in list order: ["#area", "-", "#unit"] with the cells "A" and "7" gives "A-7".
std::string PropertiesPlan::RulesSet(const RowMap& row, const Rules& rules) {
    if (!rules.is_array) {
        throw std::runtime_error("Rule path: " + rules.path + " not found.");
    }
    std::string result;
    for (const Rules::Item& item : rules.items) {
        switch (item.kind) {
        case Rules::Item::Kind::Reference: {
            const std::string value = ValueFind(row, *item.reference);
            // One reference without a value voids the whole text: with "A" and no unit the result
            // is "" and not "A-".
            if (value.empty()) {
                return "";
            }
            result += value;
            break;
        }
        case Rules::Item::Kind::Literal:
            result += item.literal;
            break;
        case Rules::Item::Kind::Unrecognized:
            std::cout << "Unrecognized rule type, skipping... Path: " << rules.path << '\n';
            break;
        }
    }
    return result;
}

std::string PropertiesPlan::DefaultValueFind(const Default& fallback, const RowMap& row) {
    switch (fallback.kind) {
    case Default::Kind::Text:
        return fallback.text;
    case Default::Kind::Rules:
        return RulesSet(row, *fallback.rules);
    case Default::Kind::Unusable:
        throw std::runtime_error("Failed to take default number value.");
    case Default::Kind::None:
        break;
    }
    return "";
}

// Tries the cell, the alias column and the default in turn; the default may lead back here through
// RulesSet. A blank cell counts as missing, so it cannot suppress a default.
std::string PropertiesPlan::ValueFind(const RowMap& row, const Source& source) {
    std::string_view text = row.Text(source.name);
    if (text.empty() && !source.alias.empty()) {
        text = row.Text(source.alias);
    }
    // The view is copied into a string of its own, so the result does not depend on how long the
    // row lives.
    return text.empty() ? DefaultValueFind(source.fallback, row) : std::string(text);
}
