#include "validation/DocumentFaults.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/JsonValue.h"
#include "validation/PlantCheckMessages.h"
#include "validation/SchemaPointer.h"
#include "validation/Validator.h"

using rapidjson::Value;

namespace {

bool IsIndex(const std::string& token) {
    return !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
}

const Value* Member(const Value& object, const char* name) {
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

/// The keyword report that a message is made from: inside a oneOf the first
/// branch of the highest priority, again for a oneOf inside it; null when
/// there is none. `holder` keeps a branch that is returned.
const Value* Reported(const Value& report, const Value& schema, rapidjson::Document& holder) {
    const Value* current = &report;
    while (current->IsObject() && current->MemberCount() > 0) {
        const Value* branches = JsonValue::Find(*current, "#/oneOf/errors");
        if (branches == nullptr) {
            return current;
        }
        const rapidjson::Document selected = Validator::FindOneOfPriorityErr(*branches, schema);
        if (selected.Empty()) {
            return current;
        }
        rapidjson::Document branch;
        branch.CopyFrom(selected[0], branch.GetAllocator());
        holder.Swap(branch);
        current = &holder;
    }
    return nullptr;
}

/// The member of the document that a keyword report names, and the object
/// schema or property schema that describes it.
struct NamedMember {
    std::string name;
    std::string propertySchemaRef;  // empty when unknown
};

NamedMember MemberOf(const std::string& keyword, const Value& entry, const std::string& instanceRef) {
    const Value* reference = Member(entry, "schemaRef");
    const std::string schemaRef = reference != nullptr && reference->IsString() ? JsonValue::Text(*reference) : "";
    auto propertyOf = [](std::string objectSchemaRef, const Value& name) {
        const std::string text = JsonValue::Text(name);
        SchemaPointer::AppendToken(objectSchemaRef, "properties", 10);
        SchemaPointer::AppendToken(objectSchemaRef, text.data(), text.size());
        return NamedMember{text, objectSchemaRef};
    };
    const Value* missing = Member(entry, "missing");
    if (keyword == "required" && missing != nullptr && missing->IsArray() && !missing->Empty() &&
        (*missing)[0].IsString()) {
        return propertyOf(schemaRef, (*missing)[0]);
    }
    const Value* disallowed = Member(entry, "disallowed");
    if (keyword == "additionalProperties" && disallowed != nullptr && disallowed->IsString()) {
        return NamedMember{JsonValue::Text(*disallowed), ""};
    }
    const Value* members = Member(entry, "members");
    if (keyword == "unique_members" && members != nullptr && members->IsArray() && !members->Empty() &&
        (*members)[0].IsString()) {
        return propertyOf(schemaRef + "/items", (*members)[0]);
    }
    for (std::string path = instanceRef; !path.empty() && path != "#";) {
        const std::size_t slash = path.rfind('/');
        const std::string token = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!IsIndex(token)) {
            return NamedMember{token, path == instanceRef ? schemaRef : ""};
        }
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return NamedMember{};
}

/// The workbook column of a member: its schema's "alias" when it has one.
std::string ColumnOf(const NamedMember& member, const Value& schema) {
    const Value* alias =
        member.propertySchemaRef.empty() ? nullptr : JsonValue::Find(schema, member.propertySchemaRef + "/alias");
    return alias != nullptr && alias->IsString() ? JsonValue::Text(*alias) : member.name;
}

/// A scalar as its text; empty for objects, arrays and null.
std::string Formed(const Value* value) {
    return value == nullptr ? "" : JsonValue::ScalarText(*value);
}

/// The path of the value holding the one at `path`; empty for the document.
std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

/// Keywords that judge one value on its own: leaving that value out lets
/// the rest of its object be checked.
bool JudgesOneValue(const std::string& keyword) {
    static const char* const kKeywords[] = {"type",       "enum",    "pattern",   "minimum",  "maximum",
                                            "multipleOf", "modular", "minLength", "maxLength"};
    return std::find(std::begin(kKeywords), std::end(kKeywords), keyword) != std::end(kKeywords);
}

/// Erases the member of `object` at `instanceRef` in `root`; false when there is none.
bool MemberErase(rapidjson::Document& root, const std::string& object, const std::string& instanceRef) {
    // The values of `root` belong to the caller, which may change them.
    auto* holder = const_cast<Value*>(JsonValue::Find(root, object));
    const Value* value = JsonValue::Find(root, instanceRef);
    if (holder == nullptr || !holder->IsObject() || value == nullptr) {
        return false;
    }
    for (auto member = holder->MemberBegin(); member != holder->MemberEnd(); ++member) {
        if (&member->value == value) {
            holder->EraseMember(member);
            return true;
        }
    }
    return false;
}

/// Erases item `index` of the array at `array` in `root`; false when there is none.
bool ItemErase(rapidjson::Document& root, const std::string& array, unsigned long index) {
    auto* items = const_cast<Value*>(JsonValue::Find(root, array));
    if (items == nullptr || !items->IsArray() || index >= items->Size()) {
        return false;
    }
    items->Erase(items->Begin() + index);
    return true;
}

/// The rest of a document with errors: what is left once the values at
/// fault are left out, so that validating it again finds the next error.
/// Values are left out of a private copy of the document, and of the copy
/// that messages name their places from, when there is one (the same
/// document with further naming members).
class Remainder {
public:
    Remainder(const Value& document, const std::function<rapidjson::Document()>& named) {
        rest_.CopyFrom(document, rest_.GetAllocator());
        if (named) {
            named_ = named();
        }
    }

    /// The document to validate.
    const rapidjson::Document& Get() const { return rest_; }
    /// The document that messages name their places from.
    const rapidjson::Document& Told() const { return named_.IsNull() ? rest_ : named_; }

    /// True when the error at `instanceRef` only follows from values left
    /// out before: an error of an object that lost a member (it is now
    /// missing, say), or of an array that lost items (too few of them).
    bool FollowsFromLeftOut(const std::string& instanceRef) const {
        return objects_.count(instanceRef) != 0 || arrays_.count(instanceRef) != 0;
    }
    /// Leaves out the member at `instanceRef`; false when it is no member of an object.
    bool MemberLeaveOut(const std::string& instanceRef) {
        const std::string object = Parent(instanceRef);
        if (object.empty() || !MemberErase(rest_, object, instanceRef)) {
            return false;
        }
        if (!named_.IsNull()) {
            MemberErase(named_, object, instanceRef);
        }
        objects_.insert(object);
        return true;
    }
    /// Leaves out the smallest array item on the path `instanceRef`; false
    /// when the path goes through no array item.
    bool ItemLeaveOut(const std::string& instanceRef) {
        for (std::string path = instanceRef; !path.empty() && path != "#"; path = Parent(path)) {
            const std::string array = Parent(path);
            const std::string token = path.substr(array.size() + 1);
            if (array.empty() || !IsIndex(token) || !ItemErase(rest_, array, std::stoul(token))) {
                continue;
            }
            if (!named_.IsNull()) {
                ItemErase(named_, array, std::stoul(token));
            }
            PathsShift(objects_, array, std::stoul(token));
            PathsShift(arrays_, array, std::stoul(token));
            arrays_.insert(array);
            return true;
        }
        return false;
    }

private:
    /// The paths after item `index` of `array` has gone: those inside it go
    /// too, those inside a later item move up by one.
    static void PathsShift(std::set<std::string>& paths, const std::string& array, unsigned long index) {
        const std::string prefix = array + "/";
        std::vector<std::string> moved;
        for (auto path = paths.lower_bound(prefix);
             path != paths.end() && path->compare(0, prefix.size(), prefix) == 0;) {
            const std::size_t end = std::min(path->find('/', prefix.size()), path->size());
            const std::string token = path->substr(prefix.size(), end - prefix.size());
            if (!IsIndex(token) || std::stoul(token) < index) {
                ++path;
                continue;
            }
            if (std::stoul(token) > index) {
                moved.push_back(prefix + std::to_string(std::stoul(token) - 1) + path->substr(end));
            }
            path = paths.erase(path);
        }
        paths.insert(moved.begin(), moved.end());
    }

    rapidjson::Document rest_;
    rapidjson::Document named_;      // null when messages name places from rest_
    std::set<std::string> objects_;  // objects that lost a member
    std::set<std::string> arrays_;   // arrays that lost items
};

/// The first string "device_alias" at any depth inside `value`, or null.
const Value* DeviceAliasBelow(const Value& value) {
    if (value.IsObject()) {
        const Value* alias = Member(value, "device_alias");
        if (alias != nullptr && alias->IsString()) {
            return alias;
        }
        for (const auto& member : value.GetObject()) {
            if (const Value* found = DeviceAliasBelow(member.value)) {
                return found;
            }
        }
    } else if (value.IsArray()) {
        for (const Value& element : value.GetArray()) {
            if (const Value* found = DeviceAliasBelow(element)) {
                return found;
            }
        }
    }
    return nullptr;
}

/// The first device alias inside the nearest object on `instanceRef` (the
/// value itself or an enclosing one) that holds one.
const Value* FirstDeviceBelow(std::string path, const Value& document) {
    // The document itself names no single row.
    while (!path.empty() && path != "#") {
        const Value* value = JsonValue::Find(document, path);
        if (value != nullptr && value->IsObject()) {
            if (const Value* found = DeviceAliasBelow(*value)) {
                return found;
            }
        }
        const std::size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return nullptr;
}

/// An error's place and the instance its report names.
struct Located {
    ErrorRecord place;
    std::string instanceRef;
};

Located Locate(const Value& errorReport, int code, const Value& schema, const Value& document,
               const WorkbookRows* rows) {
    Located located;
    ErrorRecord& place = located.place;
    rapidjson::Document selected;
    const Value* report = Reported(errorReport, schema, selected);
    if (report == nullptr) {
        place.check = ValidateErrorKeyword(code);
        return located;
    }
    const auto first = report->MemberBegin();
    place.check = JsonValue::Text(first->name);
    const Value& entry = first->value;
    const Value* reference = Member(entry, "instanceRef");
    std::string instanceRef = reference != nullptr && reference->IsString() ? JsonValue::Text(*reference) : "#";
    const std::string valueRef = instanceRef;
    const Value* duplicates = Member(entry, "duplicates");
    if (place.check == "unique_members" && duplicates != nullptr && duplicates->IsArray() &&
        duplicates->Size() == 2 && (*duplicates)[1].IsUint()) {
        SchemaPointer::AppendIndex(instanceRef, (*duplicates)[1].GetUint());
    }
    located.instanceRef = instanceRef;
    const NamedMember member = MemberOf(place.check, entry, valueRef);
    place.column = ColumnOf(member, schema);

    WorkbookPlace row = PlantCheckMessages::PlaceFind(instanceRef, document, rows);
    const Value* device = Validator::NearestMember(instanceRef, "device_alias", document);
    if (device != nullptr && !device->IsString()) {
        device = nullptr;
    } else if (device == nullptr) {
        // A value above the devices (a link of a complex document) was built
        // from the row of the first device below it.
        device = FirstDeviceBelow(instanceRef, document);
        if (device != nullptr && rows != nullptr) {
            row = rows->DevicePlace(JsonValue::Text(*device));
        }
    }
    if (row.row != 0) {
        place.sheet = row.sheet;
        place.row = row.row;
    } else if (const Value* number = Validator::NearestMember(instanceRef, "row", document);
               number != nullptr && number->IsInt()) {
        place.row = number->GetInt();
    }
    const std::optional<std::string_view> typed = row.Typed(place.column);
    std::string memberRef = instanceRef;
    if (place.check == "unique_members") {
        SchemaPointer::AppendToken(memberRef, member.name.data(), member.name.size());
    }
    place.value = typed ? std::string(*typed) : Formed(JsonValue::Find(document, memberRef));
    if (device != nullptr) {
        place.device = JsonValue::Text(*device);
    }
    return located;
}

}  // namespace

ErrorRecord DocumentFaults::Place(const SchemaValidator& validator, const Value& schema, const Value& document,
                                  const WorkbookRows* rows) {
    return Locate(validator.ErrorReport(), validator.ErrorCode(), schema, document, rows).place;
}

bool DocumentFaults::ValidateWhole(const rapidjson::Document& document, const rapidjson::Document& schema,
                                   const WorkbookRows* rows, const std::function<void(ErrorRecord)>& found,
                                   const std::function<rapidjson::Document()>& named) {
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled, rows);
    if (validator.Validate(document)) {
        return true;
    }
    // Only a document with errors is copied, so a clean one costs one validation.
    Remainder rest(document, named);
    // Each pass goes through the rest once and takes the first error of every
    // failing item, then what was at fault is left out, the last first so that
    // the places of the earlier ones stay; the next pass finds the further
    // errors of those items. The passes are as many as the most errors of one item.
    for (;;) {
        rapidjson::Document reports(rapidjson::kArrayType);
        std::vector<int> codes;
        const bool restValid = validator.ValidateItems(rest.Get(), [&](int code, const Value& report) {
            reports.PushBack(Value(report, reports.GetAllocator()), reports.GetAllocator());
            codes.push_back(code);
        });
        if (!restValid) {
            // The error that ended the pass lies outside every failing item.
            reports.PushBack(Value(validator.ErrorReport(), reports.GetAllocator()), reports.GetAllocator());
            codes.push_back(validator.ErrorCode());
        }
        struct LeaveOut {
            std::string instanceRef;
            bool valueAlone;  // the value at fault goes, else its item
            bool ending;      // the error that ended the pass
        };
        std::vector<LeaveOut> leaveOuts;
        for (rapidjson::SizeType i = 0; i < reports.Size(); ++i) {
            const bool ending = !restValid && i + 1 == reports.Size();
            Located located = Locate(reports[i], codes[i], schema, rest.Told(), rows);
            if (rest.FollowsFromLeftOut(located.instanceRef)) {
                // Not told; an item that lost a member goes, so that its other errors still show.
                if (!ending) {
                    leaveOuts.push_back(LeaveOut{located.instanceRef, false, false});
                }
                continue;
            }
            Validator::SchemaErrorOutput(reports[i], schema, rest.Told(), codes[i], rows);
            const bool valueAlone = JudgesOneValue(located.place.check);
            found(std::move(located.place));
            leaveOuts.push_back(LeaveOut{located.instanceRef, valueAlone, ending});
        }
        bool changed = false;
        for (auto item = leaveOuts.rbegin(); item != leaveOuts.rend(); ++item) {
            const bool gone =
                (item->valueAlone && rest.MemberLeaveOut(item->instanceRef)) || rest.ItemLeaveOut(item->instanceRef);
            // An error told that cannot be left out would be found again.
            if (!gone && item->ending) {
                return false;
            }
            changed = changed || gone;
        }
        if (!changed) {
            break;
        }
    }
    return false;
}
