/*
 * Holds a schema and the document built from it, and turns table rows into JSON members under the
 * schema's direction. CreateObject fetches the plan for a properties path, asks PropertiesPlan for
 * each text and types it through ValueSetByType, or through CreateArray for list properties. Plans
 * are kept per path, so the schema is walked once and not for each row. Other methods search the
 * document for a key, which serves the output name and the pooler test, and see only what has been
 * added by then.
 */
#include "protocol/Protocol.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/JsonValue.h"
#include "app/StringFunc.h"
#include "protocol/JsonFile.h"

namespace {

// Compares the lengths first, so that exactly the key's size is read from the name and a name
// holding a zero byte is still compared whole.
bool NameEquals(const rapidjson::Value& name, const std::string& key) {
    return name.GetStringLength() == key.size() && key.compare(0, key.size(), name.GetString(), key.size()) == 0;
}

// FindInDocument with the test "the name `value` was found under is the key"
// already made, so member names need not be copied while searching.
std::string Search(const rapidjson::Value& value, const std::string& key, bool nameIsKey) {
    // Goes depth first in document order, so a nested match beats a later one further up: in {"a":
    // {"k": "x"}, "k": "y"} the key "k" finds "x". A container whose own name is the key is no
    // match, only searched. Empty means not found, so an empty string under the key does not end
    // the search.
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
        return JsonValue::Text(value);
    }
    if (value.IsInt()) {
        return std::to_string(value.GetInt());
    }
    // Numbers beyond 32 bits never come from row building; give their text
    // rather than read them as what they are not.
    return value.IsNumber() ? Protocol::ObjectValueAsString(value) : "";
}

}  // namespace

// JSONRead takes the member schema_path_ because the parameter has already been moved from.
Protocol::Protocol(std::string schemaPath, std::string protocolName, SchemaDocument schema)
    : schema_path_(std::move(schemaPath)),
      protocol_(std::move(protocolName)),
      schema_reference_(schema ? std::move(schema)
                               : std::make_shared<const rapidjson::Document>(JSONRead(schema_path_))) {}

Protocol::~Protocol() = default;

void Protocol::DeviceAdd(RowMap& row, std::int32_t) {
    DeviceAdd(row);
}

// Gives out the live document. Standard remembers devices by their array position, so removing or
// reordering them through this reference would leave its index stale.
rapidjson::Document& Protocol::DeviceReferenceGet() {
    return device_reference_;
}

const rapidjson::Document& Protocol::SchemaReferenceGet() const {
    return *schema_reference_;
}

Protocol::SchemaDocument Protocol::SchemaShared() const {
    return schema_reference_;
}

std::string Protocol::SchemaPathGet() const {
    return schema_path_;
}

std::string Protocol::ProtocolGet() const {
    return protocol_;
}

rapidjson::Document Protocol::JSONRead(const std::string& path) {
    return JsonFile::Read(path);
}

void Protocol::JSONWrite(const rapidjson::Value& document, std::ostream& out) {
    JsonFile::Write(document, out);
}

std::string Protocol::FindInDocument(const rapidjson::Value& value, const std::string& key, const std::string& name) {
    return Search(value, key, name == key);
}

std::string Protocol::ObjectValueAsString(const rapidjson::Value& value) {
    return JsonValue::ScalarText(value);
}

std::string Protocol::FindDeviceSeparator(const rapidjson::Value& separator, const rapidjson::Value& device) {
    std::string key;
    if (!separator.IsArray() || !device.IsObject()) {
        return key;
    }
    // The texts are joined in separator order: ["line", "slot"] on a device with line "A" and slot
    // 7 gives "A7". A member the device lacks adds nothing.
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
        // Only whether stoi throws matters, not the number. Its invalid_argument and out_of_range
        // both derive from logic_error, so one handler covers them.
        std::stoi(text);
        return true;
    } catch (const std::logic_error&) {  // no digits, or beyond 32 bits
        return false;
    }
}

bool Protocol::RequiresSeparate() const {
    // Presence is the whole test; Standard::SeparateDevices also demands an array and throws for
    // any other type.
    return SchemaFind("#/device_partition") != nullptr;
}

std::string Protocol::OutputFolderGet() const {
    if (!schema_reference_->IsObject()) {
        return "";
    }
    const rapidjson::Value* folder = SchemaFind("#/output_folder");
    if (folder == nullptr || !folder->IsString()) {
        return "";
    }
    return JsonValue::Text(*folder) + "/";
}

// An item starting with "#" is replaced by the first value the document holds under that key;
// other strings are taken literally. With ["#site", " v1.2"] and the site "North 3" the name is
// "North-3-v1-2.json". Keys that find nothing add nothing, so call this while the devices are
// still in the document: Standard::SeparateDevices leaves nulls in their place.
std::string Protocol::FormOutputName() const {
    std::string name;
    const rapidjson::Value* format = SchemaFind("/output_format");
    if (format != nullptr && format->IsArray()) {
        for (const auto& item : format->GetArray()) {
            if (!item.IsString()) {
                continue;
            }
            std::string part = JsonValue::Text(item);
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
    // Runs before the extension is added, so the dot of ".json" survives. The fallback protocol
    // name is rewritten too.
    for (char& c : name) {
        if (c == ' ' || c == '.') {
            c = '-';
        }
    }
    return name + ".json";
}

// Adds members without looking for existing ones, so a second call on the same object would repeat
// names. A value that is no object is first replaced by an empty one.
bool Protocol::CreateObject(rapidjson::Value& object, Allocator& allocator, const std::string& path,
                            const RowMap& row) {
    if (!object.IsObject()) {
        object.SetObject();
    }
    for (const PropertiesPlan::Property& property : PlanGet(path).PropertiesGet()) {
        if (CreateArray(object, property, row)) {
            continue;
        }
        std::string text = PropertiesPlan::TextFind(property, row);
        // A property without text gets no member at all; a JSON null needs the text "null".
        if (text.empty()) {
            continue;
        }
        text = ConvertCaseInsensitive(std::move(text), property.toupper);
        rapidjson::Value value;
        ValueSetByType(value, text, allocator, property.integer);
        // Name and text are both copied into the pool, so the object depends on neither the plan
        // nor the row.
        object.AddMember(rapidjson::Value(property.name, allocator), value, allocator);
    }
    return true;
}

std::vector<Protocol::CellSource> Protocol::CellSourcesGet(const std::string& path, const RowMap& row) {
    return PlanGet(path).CellSourcesGet(row);
}

std::string Protocol::MapValueFind(const RowMap& row, const std::string& column) {
    return std::string(row.Text(column));
}

void Protocol::ValueSetByType(rapidjson::Value& value, const std::string& text, Allocator& allocator, bool integer) {
    if (integer && StringFunc::IsInteger(text)) {
        int number = 0;
        // from_chars rejects a number beyond 32 bits, such as 3000000000, which then stays text
        // instead of being cut off.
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

const rapidjson::Value* Protocol::SchemaFind(const std::string& path) const {
    return JsonValue::Find(*schema_reference_, path);
}

const PropertiesPlan& Protocol::PlanGet(const std::string& path) {
    auto found = plans_.find(path);
    if (found == plans_.end()) {
        // A plan that cannot be built throws before anything is stored, so the next call tries
        // again. References to stored plans stay valid when the map grows, so a caller may hold
        // one while other paths are added.
        found = plans_.emplace(path, PropertiesPlan(*schema_reference_, path, schema_path_)).first;
    }
    return found->second;
}

// Returns whether the property was an array and so is done with. The member is added whatever the
// text, where CreateObject leaves out a scalar without one; Standard::SignalAdd depends on this
// for the "signals" array of a device.
bool Protocol::CreateArray(rapidjson::Value& object, const PropertiesPlan::Property& property, const RowMap& row) {
    if (!property.array) {
        return false;
    }
    // This is the document's own pool, not the allocator handed to CreateObject, so `object` must
    // not outlive this document even when another allocator was given.
    Allocator& allocator = device_reference_.GetAllocator();
    const std::string text = PropertiesPlan::TextFind(property, row);
    rapidjson::Value array(rapidjson::kArrayType);
    for (const std::string& piece : StringFunc::ListSplit(text)) {
        rapidjson::Value item;
        // Items are never read as integers: "1" stays a string, though "null" still becomes a JSON
        // null.
        ValueSetByType(item, piece, allocator, false);
        array.PushBack(item, allocator);
    }
    object.AddMember(rapidjson::Value(property.name, allocator), array, allocator);
    return true;
}

std::string Protocol::ConvertCaseInsensitive(std::string text, bool toupper) {
    if (toupper) {
        for (char& c : text) {
            // std::toupper is undefined for negative values other than EOF, which a plain char
            // beyond ASCII can be; hence the cast.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return text;
}
