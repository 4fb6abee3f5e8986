#include "protocol/Protocol.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/pointer.h>

#include "app/StringFunc.h"
#include "protocol/JsonFile.h"

namespace {

const char kArrayDelimiters[] = " \n\t;,";

std::string Text(const rapidjson::Value& string) {
    return std::string(string.GetString(), string.GetStringLength());
}

bool NameEquals(const rapidjson::Value& name, const std::string& key) {
    return name.GetStringLength() == key.size() && key.compare(0, key.size(), name.GetString(), key.size()) == 0;
}

// FindInDocument with the test "the name `value` was found under is the key"
// already made, so member names need not be copied while searching.
std::string Search(const rapidjson::Value& value, const std::string& key, bool nameIsKey) {
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            std::string found = Search(member.value, key, NameEquals(member.name, key));
            if (!found.empty()) {
                return found;
            }
        }
        return "";
    }
    if (value.IsArray()) {
        for (const auto& element : value.GetArray()) {
            std::string found = Search(element, key, key.empty());  // elements are found under the empty name
            if (!found.empty()) {
                return found;
            }
        }
        return "";
    }
    if (!nameIsKey) {
        return "";
    }
    if (value.IsString()) {
        return Text(value);
    }
    if (value.IsInt()) {
        return std::to_string(value.GetInt());
    }
    // Numbers beyond 32 bits never come from row building; give their text
    // rather than read them as what they are not.
    return value.IsNumber() ? Protocol::ObjectValueAsString(value) : "";
}

}  // namespace

// Where a property's value comes from when the row's own cell is empty.
struct Protocol::DefaultPlan {
    enum class Kind { None, Text, Rules, Unusable };
    Kind kind = Kind::None;
    std::string text;
    std::unique_ptr<RulesPlan> rules;
};

// The inputs of ValueFind: the cell name, the alias column and the default.
struct Protocol::ValueSource {
    std::string name;
    std::string alias;
    DefaultPlan fallback;
};

// A "rules" list (or an array default) with its references resolved.
struct Protocol::RulesPlan {
    struct Item {
        enum class Kind { Literal, Reference, Unrecognized };
        Kind kind = Kind::Literal;
        std::string literal;
        std::unique_ptr<ValueSource> reference;
    };
    std::string path;
    bool is_array = false;
    std::vector<Item> items;
};

// Everything CreateObject needs of one property.
struct Protocol::PropertyPlan {
    std::string name;
    bool integer = false;
    bool array = false;
    bool has_rules = false;
    bool toupper = false;
    RulesPlan rules;
    ValueSource source;
};

struct Protocol::PropertiesPlan {
    std::vector<PropertyPlan> properties;
};

Protocol::Protocol(std::string schemaPath, std::string protocolName)
    : schema_path_(std::move(schemaPath)), protocol_(std::move(protocolName)) {}

Protocol::~Protocol() = default;

void Protocol::DeviceAdd(RowMap& row, std::int32_t) {
    DeviceAdd(row);
}

rapidjson::Document& Protocol::DeviceReferenceGet() {
    return device_reference_;
}

rapidjson::Document& Protocol::SchemaReferenceGet() {
    return schema_reference_;
}

std::string Protocol::SchemaPathGet() const {
    return schema_path_;
}

std::string Protocol::ProtocolGet() const {
    return protocol_;
}

std::string Protocol::PointerTokenForm(const std::string& name) {
    std::string token;
    token.reserve(name.size());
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

rapidjson::Document Protocol::JSONRead(const std::string& path) {
    return JsonFile::Read(path);
}

void Protocol::JSONWrite(const rapidjson::Value& document, std::ostream& out) {
    JsonFile::Write(document, out);
}

std::string Protocol::FindInDocument(const rapidjson::Value& value, const std::string& key,
                                     const std::string& name) {
    return Search(value, key, name == key);
}

std::string Protocol::ObjectValueAsString(const rapidjson::Value& value) {
    if (value.IsBool()) {
        return value.GetBool() ? "true" : "false";
    }
    if (value.IsString()) {
        return Text(value);
    }
    if (value.IsInt64()) {
        return std::to_string(value.GetInt64());
    }
    if (value.IsUint64()) {
        return std::to_string(value.GetUint64());
    }
    if (value.IsNumber()) {
        return std::to_string(value.GetDouble());
    }
    return "";
}

std::string Protocol::FindDeviceSeparator(const rapidjson::Value& separator, const rapidjson::Value& device) {
    std::string key;
    if (!separator.IsArray() || !device.IsObject()) {
        return key;
    }
    for (const auto& item : separator.GetArray()) {
        if (!item.IsString()) {
            continue;
        }
        const auto member = device.FindMember(item);
        if (member != device.MemberEnd()) {
            key += ObjectValueAsString(member->value);
        }
    }
    return key;
}

bool Protocol::IsPoolerProtocol() const {
    const std::string text = FindInDocument(device_reference_, "protocol", "");
    if (text.empty()) {
        return false;
    }
    try {
        std::stoi(text);
        return true;
    } catch (const std::logic_error&) {  // no digits, or beyond 32 bits
        return false;
    }
}

bool Protocol::RequiresSeparate() const {
    return SchemaFind("#/device_partition") != nullptr;
}

std::string Protocol::OutputFolderGet() const {
    if (!schema_reference_.IsObject()) {
        return "";
    }
    const rapidjson::Value* folder = SchemaFind("#/output_folder");
    if (folder == nullptr || !folder->IsString()) {
        return "";
    }
    return Text(*folder) + "/";
}

std::string Protocol::FormOutputName() const {
    std::string name;
    const rapidjson::Value* format = SchemaFind("/output_format");
    if (format != nullptr && format->IsArray()) {
        for (const auto& item : format->GetArray()) {
            if (!item.IsString()) {
                continue;
            }
            std::string part = Text(item);
            if (!part.empty() && part[0] == '#') {
                part = FindInDocument(device_reference_, part.substr(1), "");
            }
            const std::size_t slash = part.rfind('/');
            if (slash != std::string::npos) {
                part.erase(0, slash);
            }
            name += part;
        }
    }
    if (name.empty()) {
        name = protocol_;
    }
    for (char& c : name) {
        if (c == ' ' || c == '.') {
            c = '-';
        }
    }
    return name + ".json";
}

bool Protocol::CreateObject(rapidjson::Value& object, Allocator& allocator, const std::string& path,
                            const RowMap& row) {
    if (!object.IsObject()) {
        object.SetObject();
    }
    const PropertiesPlan& plan = PlanGet(path);
    for (const PropertyPlan& property : plan.properties) {
        if (CreateArray(object, property, row)) {
            continue;
        }
        std::string text = property.has_rules ? RulesSet(row, property.rules) : ValueFind(row, property.source);
        if (text.empty()) {
            continue;
        }
        text = ConvertCaseInsensitive(std::move(text), property.toupper);
        rapidjson::Value value;
        ValueSetByType(value, text, allocator, property.integer);
        object.AddMember(rapidjson::Value(property.name, allocator), value, allocator);
    }
    return true;
}

std::vector<Protocol::CellSource> Protocol::CellSourcesGet(const std::string& path, const RowMap& row) {
    std::vector<CellSource> sources;
    for (const PropertyPlan& property : PlanGet(path).properties) {
        if (property.array || property.has_rules) {
            continue;
        }
        for (const std::string* column : {&property.source.name, &property.source.alias}) {
            const std::optional<std::string_view> text = column->empty() ? std::nullopt : row.Find(*column);
            if (text && !text->empty()) {
                sources.push_back(CellSource{property.name, *column, std::string(*text)});
                break;
            }
        }
    }
    return sources;
}

std::string Protocol::MapValueFind(const RowMap& row, const std::string& column) {
    const std::optional<std::string_view> text = row.Find(column);
    return text ? std::string(*text) : std::string();
}

void Protocol::ValueSetByType(rapidjson::Value& value, const std::string& text, Allocator& allocator, bool integer) {
    if (integer && StringFunc::IsInteger(text)) {
        int number = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
        if (result.ec == std::errc()) {
            value.SetInt(number);
            return;
        }
        std::cout << "Found integer value that overflows. Saving as string." << '\n';
    }
    if (text == "null") {
        value.SetNull();
        return;
    }
    value.SetString(text, allocator);
}

bool Protocol::ConvertToInteger(const rapidjson::Value& propertySchema) {
    if (!propertySchema.IsObject()) {
        return false;
    }
    const auto type = propertySchema.FindMember("type");
    if (type == propertySchema.MemberEnd()) {
        return false;
    }
    if (type->value.IsString()) {
        return CheckIfInteger(Text(type->value));
    }
    if (type->value.IsArray()) {
        for (const auto& name : type->value.GetArray()) {
            if (name.IsString() && CheckIfInteger(Text(name))) {
                return true;
            }
        }
    }
    return false;
}

bool Protocol::CheckIfInteger(const std::string& name) {
    return StringFunc::GetDataTypeEnum(name) == DataType::Integer;
}

const rapidjson::Value* Protocol::SchemaFind(const std::string& path) const {
    const rapidjson::Pointer pointer(path);
    if (!pointer.IsValid()) {
        return nullptr;
    }
    return pointer.Get(schema_reference_);
}

const Protocol::PropertiesPlan& Protocol::PlanGet(const std::string& path) {
    auto found = plans_.find(path);
    if (found == plans_.end()) {
        found = plans_.emplace(path, CompileProperties(path)).first;
    }
    return *found->second;
}

std::unique_ptr<Protocol::PropertiesPlan> Protocol::CompileProperties(const std::string& path) const {
    const rapidjson::Value* properties = SchemaFind(path);
    if (properties == nullptr || !properties->IsObject()) {
        throw std::runtime_error("Path: " + path + " is incorrect. In schema: " + schema_path_);
    }
    auto plan = std::make_unique<PropertiesPlan>();
    for (const auto& member : properties->GetObject()) {
        PropertyPlan property;
        property.name = Text(member.name);
        property.integer = ConvertToInteger(member.value);
        const std::string propertyPath = path + "/" + PointerTokenForm(property.name);
        const rapidjson::Value* type = SchemaFind(propertyPath + "/type");
        property.array = type != nullptr && type->IsString() && Text(*type) == "array";
        property.has_rules = !property.array && SchemaFind(propertyPath + "/rules") != nullptr;
        if (property.has_rules) {
            property.rules = CompileRules(propertyPath + "/rules", path);
        } else {
            property.source = CompileSource(property.name, path);
        }
        const rapidjson::Value* toupper = SchemaFind(propertyPath + "/toupper");
        property.toupper = toupper != nullptr && toupper->IsTrue();
        plan->properties.push_back(std::move(property));
    }
    return plan;
}

Protocol::ValueSource Protocol::CompileSource(const std::string& name, const std::string& basePath) const {
    const std::string propertyPath = basePath + "/" + PointerTokenForm(name);
    ValueSource source;
    source.name = name;
    source.alias = AliasFind(propertyPath + "/alias");
    source.fallback = CompileDefault(propertyPath + "/default");
    return source;
}

Protocol::DefaultPlan Protocol::CompileDefault(const std::string& defaultPath) const {
    DefaultPlan fallback;
    const rapidjson::Value* value = SchemaFind(defaultPath);
    if (value == nullptr) {
        return fallback;
    }
    if (value->IsNull()) {
        fallback.kind = DefaultPlan::Kind::Text;
        fallback.text = "null";
    } else if (value->IsString()) {
        fallback.kind = DefaultPlan::Kind::Text;
        fallback.text = Text(*value);
    } else if (value->IsArray()) {
        fallback.kind = DefaultPlan::Kind::Rules;
        fallback.rules = std::make_unique<RulesPlan>(CompileRules(defaultPath, defaultPath));
    } else if (value->IsNumber()) {
        if (value->IsInt64()) {
            fallback.kind = DefaultPlan::Kind::Text;
            fallback.text = std::to_string(value->GetInt64());
        } else if (value->IsDouble()) {
            fallback.kind = DefaultPlan::Kind::Text;
            fallback.text = std::to_string(value->GetDouble());
        } else {
            // An unsigned integer beyond 64-bit signed: fails when it is needed.
            fallback.kind = DefaultPlan::Kind::Unusable;
        }
    }
    return fallback;
}

Protocol::RulesPlan Protocol::CompileRules(const std::string& rulesPath, const std::string& basePath) const {
    RulesPlan rules;
    rules.path = rulesPath;
    const rapidjson::Value* list = SchemaFind(rulesPath);
    rules.is_array = list != nullptr && list->IsArray();
    if (!rules.is_array) {
        return rules;
    }
    for (const auto& entry : list->GetArray()) {
        RulesPlan::Item item;
        if (entry.IsString() && entry.GetStringLength() > 0 && entry.GetString()[0] == '#') {
            item.kind = RulesPlan::Item::Kind::Reference;
            item.reference = std::make_unique<ValueSource>(CompileSource(Text(entry).substr(1), basePath));
        } else if (entry.IsString()) {
            item.literal = Text(entry);
        } else if (entry.IsInt()) {
            item.literal = std::to_string(entry.GetInt());
        } else {
            item.kind = RulesPlan::Item::Kind::Unrecognized;
        }
        rules.items.push_back(std::move(item));
    }
    return rules;
}

bool Protocol::CreateArray(rapidjson::Value& object, const PropertyPlan& property, const RowMap& row) {
    if (!property.array) {
        return false;
    }
    Allocator& allocator = device_reference_.GetAllocator();
    const std::string text = ValueFind(row, property.source);
    rapidjson::Value array(rapidjson::kArrayType);
    for (const std::string& piece : StringFunc::StringSplit(text, kArrayDelimiters)) {
        rapidjson::Value item;
        ValueSetByType(item, piece, allocator, false);
        array.PushBack(item, allocator);
    }
    object.AddMember(rapidjson::Value(property.name, allocator), array, allocator);
    return true;
}

std::string Protocol::RulesSet(const RowMap& row, const RulesPlan& rules) {
    if (!rules.is_array) {
        throw std::runtime_error("Rule path: " + rules.path + " not found.");
    }
    std::string result;
    for (const RulesPlan::Item& item : rules.items) {
        switch (item.kind) {
        case RulesPlan::Item::Kind::Reference: {
            const std::string value = ValueFind(row, *item.reference);
            if (value.empty()) {
                return "";
            }
            result += value;
            break;
        }
        case RulesPlan::Item::Kind::Literal:
            result += item.literal;
            break;
        case RulesPlan::Item::Kind::Unrecognized:
            std::cout << "Unrecognized rule type, skipping... Path: " << rules.path << '\n';
            break;
        }
    }
    return result;
}

std::string Protocol::DefaultValueFind(const DefaultPlan& fallback, const RowMap& row) {
    switch (fallback.kind) {
    case DefaultPlan::Kind::Text:
        return fallback.text;
    case DefaultPlan::Kind::Rules:
        return RulesSet(row, *fallback.rules);
    case DefaultPlan::Kind::Unusable:
        throw std::runtime_error("Failed to take default number value.");
    case DefaultPlan::Kind::None:
        break;
    }
    return "";
}

std::string Protocol::ValueFind(const RowMap& row, const ValueSource& source) {
    std::string text = MapValueFind(row, source.name);
    if (!text.empty()) {
        return text;
    }
    if (!source.alias.empty()) {
        text = MapValueFind(row, source.alias);
        if (!text.empty()) {
            return text;
        }
    }
    return DefaultValueFind(source.fallback, row);
}

std::string Protocol::AliasFind(const std::string& aliasPath) const {
    const rapidjson::Value* alias = SchemaFind(aliasPath);
    return alias != nullptr && alias->IsString() ? Text(*alias) : "";
}

std::string Protocol::ConvertCaseInsensitive(std::string text, bool toupper) {
    if (toupper) {
        for (char& c : text) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return text;
}
