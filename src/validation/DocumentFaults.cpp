#include "validation/DocumentFaults.h"

#include <string>

#include "validation/PlantCheckMessages.h"
#include "validation/SchemaPointer.h"
#include "validation/Validator.h"

using rapidjson::Value;

namespace {

std::string Text(const Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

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
        const Value* branches = SchemaPointer::Resolve(*current, "#/oneOf/errors");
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

/// The column a keyword report names, as "In column:" tells it.
std::string ColumnOf(const std::string& keyword, const Value& entry, const std::string& instanceRef) {
    if (keyword == "required") {
        const Value* missing = Member(entry, "missing");
        if (missing != nullptr && missing->IsArray() && !missing->Empty() && (*missing)[0].IsString()) {
            return Text((*missing)[0]);
        }
    }
    if (keyword == "additionalProperties") {
        const Value* disallowed = Member(entry, "disallowed");
        if (disallowed != nullptr && disallowed->IsString()) {
            return Text(*disallowed);
        }
    }
    std::string path = instanceRef;
    while (!path.empty() && path != "#") {
        const std::size_t slash = path.rfind('/');
        const std::string token = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!IsIndex(token)) {
            return token;
        }
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return "";
}

/// A scalar as its text; empty for objects, arrays and null.
std::string Formed(const Value* value) {
    if (value == nullptr || value->IsNull() || value->IsObject() || value->IsArray()) {
        return "";
    }
    if (value->IsString()) {
        return Text(*value);
    }
    if (value->IsBool()) {
        return value->GetBool() ? "true" : "false";
    }
    if (value->IsInt64()) {
        return std::to_string(value->GetInt64());
    }
    if (value->IsUint64()) {
        return std::to_string(value->GetUint64());
    }
    return std::to_string(value->GetDouble());
}

/// Leaves out of `document` the smallest array item on the path
/// `instanceRef`; false when the path goes through no array item.
bool ItemLeaveOut(rapidjson::Document& document, const std::string& instanceRef) {
    std::string path = instanceRef;
    while (!path.empty() && path != "#") {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            return false;
        }
        const std::string token = path.substr(slash + 1);
        path = path.substr(0, slash);
        if (!IsIndex(token)) {
            continue;
        }
        // The value belongs to `document`, which this function may change.
        auto* array = const_cast<Value*>(SchemaPointer::Resolve(document, path));
        const unsigned long index = std::stoul(token);
        if (array != nullptr && array->IsArray() && index < array->Size()) {
            array->Erase(array->Begin() + index);
            return true;
        }
    }
    return false;
}

/// An error's place and the instance its report names.
struct Located {
    ErrorRecord place;
    std::string instanceRef;
};

Located Locate(const SchemaValidator& validator, const Value& schema, const Value& document,
               const WorkbookRows* rows) {
    Located located;
    ErrorRecord& place = located.place;
    rapidjson::Document selected;
    const Value* report = Reported(validator.ErrorReport(), schema, selected);
    if (report == nullptr) {
        place.check = ValidateErrorKeyword(validator.ErrorCode());
        return located;
    }
    const auto first = report->MemberBegin();
    place.check = Text(first->name);
    const Value& entry = first->value;
    const Value* reference = Member(entry, "instanceRef");
    std::string instanceRef = reference != nullptr && reference->IsString() ? Text(*reference) : "#";
    const std::string valueRef = instanceRef;
    const Value* duplicates = Member(entry, "duplicates");
    if (place.check == "unique_members" && duplicates != nullptr && duplicates->IsArray() &&
        duplicates->Size() == 2 && (*duplicates)[1].IsUint()) {
        SchemaPointer::AppendIndex(instanceRef, (*duplicates)[1].GetUint());
    }
    located.instanceRef = instanceRef;
    place.column = ColumnOf(place.check, entry, valueRef);

    const WorkbookPlace row = PlantCheckMessages::PlaceFind(instanceRef, document, rows);
    if (row.row != 0) {
        place.sheet = row.sheet;
        place.row = row.row;
    } else if (const Value* number = Validator::NearestMember(instanceRef, "row", document);
               number != nullptr && number->IsInt()) {
        place.row = number->GetInt();
    }
    const std::string* typed = row.cells == nullptr ? nullptr : CellFind(*row.cells, place.column);
    place.value = typed != nullptr ? *typed : Formed(SchemaPointer::Resolve(document, valueRef));
    if (const Value* device = Validator::NearestMember(instanceRef, "device_alias", document);
        device != nullptr && device->IsString()) {
        place.device = Text(*device);
    }
    return located;
}

}  // namespace

ErrorRecord DocumentFaults::Place(const SchemaValidator& validator, const Value& schema, const Value& document,
                                  const WorkbookRows* rows) {
    return Locate(validator, schema, document, rows).place;
}

bool DocumentFaults::ValidateWhole(const rapidjson::Document& document, const rapidjson::Document& schema,
                                   const WorkbookRows* rows, const std::function<void(ErrorRecord)>& found) {
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled, rows);
    if (validator.Validate(document)) {
        return true;
    }
    // Only a document with errors is copied, so a clean one costs one validation.
    rapidjson::Document rest;
    rest.CopyFrom(document, rest.GetAllocator());
    do {
        Validator::ErrorHandle(validator, schema, rest, rows);
        Located located = Locate(validator, schema, rest, rows);
        found(std::move(located.place));
        if (!ItemLeaveOut(rest, located.instanceRef)) {
            break;
        }
    } while (!validator.Validate(rest));
    return false;
}
