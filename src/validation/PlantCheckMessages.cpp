/*
 * Turns the reports of failed plant checks into one printed line each, worded for the person who
 * filled in the workbook. The report-based methods first pull their members out of the report and
 * return silently if one is missing or of the wrong type. They then locate the sheet row through
 * PlaceFind, build the shared start of the line with Opening, and add the part special to the
 * check and the schema's description. ErrorListening gets the two devices directly instead of a
 * report and so composes its own opening. Nothing is kept between calls, and output goes to
 * standard output only as the last step, so a message given up halfway leaves no trace.
 */
#include "validation/PlantCheckMessages.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/JsonValue.h"
#include "validation/ModbusRequest.h"
#include "validation/SchemaPointer.h"
#include "validation/Validator.h"

using rapidjson::Value;

namespace {

// The member `member` of the report of `keyword`, or null.
const Value* Item(const Value& report, const char* keyword, const char* member) {
    // The member is tested before it is indexed, because operator[] of a rapidjson object asserts
    // when the name is absent.
    const Value* entry = report.IsObject() && report.HasMember(keyword) ? &report[keyword] : nullptr;
    if (entry == nullptr || !entry->IsObject()) {
        return nullptr;
    }
    const auto found = entry->FindMember(member);
    return found == entry->MemberEnd() ? nullptr : &found->value;
}

// On false `text` keeps its former value. The bool result lets callers chain several reads in one
// condition and leave at the first that fails.
bool TextItem(const Value& report, const char* keyword, const char* member, std::string& text) {
    const Value* item = Item(report, keyword, member);
    if (item == nullptr || !item->IsString()) {
        return false;
    }
    text = JsonValue::Text(*item);
    return true;
}

// Extends a copy, so the caller can go on using its pointer for other children.
std::string Child(const std::string& pointer, const std::string& token) {
    std::string child = pointer;
    SchemaPointer::AppendToken(child, token.data(), token.size());
    return child;
}

// "/devices/0/port" gives "port"; a text without a slash comes back whole.
std::string LastToken(const std::string& pointer) {
    const std::size_t slash = pointer.rfind('/');
    return slash == std::string::npos ? pointer : pointer.substr(slash + 1);
}

// "/devices/0/port" gives "/devices/0"; a text without a slash gives the empty pointer, which
// stands for the document root.
std::string Parent(const std::string& pointer) {
    const std::size_t slash = pointer.rfind('/');
    return slash == std::string::npos ? std::string() : pointer.substr(0, slash);
}

// A document value as text: strings and integers; others cannot be typed in a cell.
std::string Rendered(const Value* value) {
    if (value == nullptr) {
        return "";
    }
    return value->IsString() || value->IsInt64() || value->IsUint64() ? JsonValue::ScalarText(*value)
                                                                      : "unknown type";
}

// The workbook column of the member `member` of the objects that the object
// schema at `objectSchemaRef` describes: the member's "alias" when it has one.
std::string ColumnOf(const Value& schema, const std::string& objectSchemaRef, const std::string& member) {
    // For the member "port" this looks up properties/port/alias below the object schema. Without a
    // string there, the member's own name serves as the column.
    const Value* alias = JsonValue::Find(schema, Child(Child(objectSchemaRef, "properties"), member) + "/alias");
    return alias != nullptr && alias->IsString() ? JsonValue::Text(*alias) : member;
}

// The cell of `column` in the row as typed; the document's value when the
// row has no such cell (a default, or no row found).
std::string Provided(const WorkbookPlace& place, const std::string& column, const Value* documentValue) {
    // The cell is preferred because the document may hold a converted form of what was typed,
    // which the reader would not recognize in the sheet.
    const std::optional<std::string_view> cell = place.Typed(column);
    return cell ? std::string(*cell) : Rendered(documentValue);
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : ", ") + text;
    }
    return joined;
}

// Prefix, sheet row, link/device/signal, column and provided value: the
// opening that every message of these checks shares.
std::string Opening(const char* prefix, const WorkbookPlace& place, const std::string& objectRef,
                    const Value& document, const std::string& columns, const std::string& provided) {
    // The place fragment is empty when no row was found, so the line then goes straight from the
    // prefix to the aliases.
    std::string message = prefix;
    PlantCheckMessages::FormPlaceMessage(place, message);
    Validator::FormAlias(objectRef, document, message);
    message += "In column: " + columns + ". Provided value: " + provided + ". ";
    return message;
}

// "Same value in row - 12", or the other item's reference without rows.
std::string OtherRow(const WorkbookPlace& other, const std::string& otherRef, const char* label) {
    // Row 0 marks a place that was not found; the pointer into the document is then the best
    // reference left.
    if (other.row != 0) {
        return std::string(label) + " row - " + std::to_string(other.row);
    }
    return std::string(label) + ": " + otherRef;
}

// The description is optional in the schema, and a null one adds nothing to the message.
void Describe(const Value* description, std::string& message) {
    if (description != nullptr) {
        Validator::FormDescribeMessage(*description, message);
    }
}

// std::endl also flushes, so the line is out before validation goes on.
void Print(const std::string& message) {
    std::cout << message << std::endl;
}

}  // namespace

// Here instanceRef points to the array and "duplicates" holds the indices of the two equal items,
// the earlier one first. The message is placed at the later item and names the earlier one as the
// row with the same value.
void PlantCheckMessages::ErrorUniqueMembers(const Value& report, const Value& schema, const Value& document,
                                            const WorkbookRows* rows) {
    std::string instanceRef;
    std::string schemaRef;
    const Value* duplicates = Item(report, "unique_members", "duplicates");
    const Value* members = Item(report, "unique_members", "members");
    // All parts are checked before use, since the indexing and GetUint calls below rely on exactly
    // two unsigned indices.
    if (!TextItem(report, "unique_members", "instanceRef", instanceRef) ||
        !TextItem(report, "unique_members", "schemaRef", schemaRef) || duplicates == nullptr ||
        !duplicates->IsArray() || duplicates->Size() != 2 || !(*duplicates)[0].IsUint() ||
        !(*duplicates)[1].IsUint() || members == nullptr || !members->IsArray()) {
        return;
    }
    std::string earlierRef = instanceRef;
    std::string laterRef = instanceRef;
    // With instanceRef "/signals" and duplicates 2 and 5, the two references become "/signals/2"
    // and "/signals/5".
    SchemaPointer::AppendIndex(earlierRef, (*duplicates)[0].GetUint());
    SchemaPointer::AppendIndex(laterRef, (*duplicates)[1].GetUint());
    const WorkbookPlace place = PlaceFind(laterRef, document, rows);
    std::vector<std::string> columns;
    std::vector<std::string> values;
    // Columns and values grow in step, so the n-th value printed belongs to the n-th column. The
    // column just added is also the key under which the typed cell is looked up.
    for (const Value& member : members->GetArray()) {
        if (!member.IsString()) {
            return;
        }
        columns.push_back(ColumnOf(schema, schemaRef + "/items", JsonValue::Text(member)));
        values.push_back(
            Provided(place, columns.back(), JsonValue::Find(document, Child(laterRef, JsonValue::Text(member)))));
    }
    std::string message = Opening("Unique error. ", place, laterRef, document, Joined(columns), Joined(values));
    message += OtherRow(PlaceFind(earlierRef, document, rows), earlierRef, "Same value in") + ". ";
    Describe(JsonValue::Find(schema, schemaRef + "/unique_description"), message);
    Print(message);
}

// The report points to the member that failed, while row and aliases belong to the object around
// it, hence the Parent of instanceRef. The schemaRef, by contrast, is already that of the object
// and is used as it stands.
void PlantCheckMessages::ErrorMemberRelations(const Value& report, const Value& schema, const Value& document,
                                              const WorkbookRows* rows) {
    std::string instanceRef;
    std::string schemaRef;
    std::string other;
    const Value* actual = Item(report, "member_relations", "actual");
    const Value* otherValue = Item(report, "member_relations", "otherValue");
    const Value* index = Item(report, "member_relations", "relation");
    if (!TextItem(report, "member_relations", "instanceRef", instanceRef) ||
        !TextItem(report, "member_relations", "schemaRef", schemaRef) ||
        !TextItem(report, "member_relations", "other", other) || actual == nullptr || otherValue == nullptr ||
        index == nullptr || !index->IsUint()) {
        return;
    }
    // The report carries only the index of the broken relation; its member, comparison, factor and
    // description are read from the schema.
    const Value* relation =
        JsonValue::Find(schema, schemaRef + "/member_relations/" + std::to_string(index->GetUint()));
    if (relation == nullptr || !relation->IsObject() || !relation->HasMember("member") ||
        !(*relation)["member"].IsString() || !relation->HasMember("compare") || !(*relation)["compare"].IsString()) {
        return;
    }
    const std::string member = JsonValue::Text((*relation)["member"]);
    const std::string objectRef = Parent(instanceRef);
    const WorkbookPlace place = PlaceFind(objectRef, document, rows);
    const std::string column = ColumnOf(schema, schemaRef, member);
    const std::string otherColumn = ColumnOf(schema, schemaRef, other);
    std::string message =
        Opening("Relation error. ", place, objectRef, document, column, Provided(place, column, actual));
    // Stays empty unless the relation has a factor of two entries. A factor of [1, 2] gives "1/2
    // of ", so the expectation reads as half of the other column.
    std::string factor;
    const auto found = relation->FindMember("factor");
    if (found != relation->MemberEnd() && found->value.IsArray() && found->value.Size() == 2) {
        factor = Rendered(&found->value[0]) + "/" + Rendered(&found->value[1]) + " of ";
    }
    message += "Expected: " + column + " " + JsonValue::Text((*relation)["compare"]) + " " + factor + otherColumn +
               ", " + otherColumn + " being " + Provided(place, otherColumn, otherValue) + ". ";
    Describe(relation->HasMember("description") ? &(*relation)["description"] : nullptr, message);
    Print(message);
}

// Covers four faults. "function" and "outside" compare the tag's request with that of its job,
// "quantity" compares the size of the value with what the request delivers, and "bit_select"
// concerns the bits a value type holds.
void PlantCheckMessages::ErrorModbusTag(const Value& report, const Value& schema, const Value& document,
                                        const WorkbookRows* rows) {
    std::string instanceRef;
    std::string schemaRef;
    std::string fault;
    const Value* actual = Item(report, "modbus_tag", "actual");
    if (!TextItem(report, "modbus_tag", "instanceRef", instanceRef) ||
        !TextItem(report, "modbus_tag", "schemaRef", schemaRef) || !TextItem(report, "modbus_tag", "fault", fault) ||
        actual == nullptr) {
        return;
    }
    // A "bit_select" fault is reported at the tag itself and brings its column along. The other
    // faults are reported at a member of the tag, so the tag is the parent and the column follows
    // from the member's name.
    const bool atTag = fault == "bit_select";
    const std::string tagRef = atTag ? instanceRef : Parent(instanceRef);
    std::string column;
    if (atTag) {
        if (!TextItem(report, "modbus_tag", "column", column)) {
            return;
        }
    } else {
        column = ColumnOf(schema, schemaRef, LastToken(instanceRef));
    }
    const WorkbookPlace place = PlaceFind(tagRef, document, rows);
    std::string message =
        Opening("Request error. ", place, tagRef, document, column, Provided(place, column, actual));
    // Only "quantity" and "bit_select" need this, so its absence is tested in those branches and
    // does not stop the other faults.
    const Value* valueBits = Item(report, "modbus_tag", "valueBits");
    if (fault == "function" || fault == "outside") {
        std::string jobRef;
        const Value* expected = Item(report, "modbus_tag", "expected");
        ModbusRequest tag;
        ModbusRequest job;
        // For these two faults "actual" is the tag's request and "expected" the job's, both as
        // hexadecimal text; if either cannot be parsed, nothing is printed.
        if (!TextItem(report, "modbus_tag", "jobRef", jobRef) || expected == nullptr || !expected->IsString() ||
            !actual->IsString() || !ModbusRequest::Parse(JsonValue::Text(*actual), tag) ||
            !ModbusRequest::Parse(JsonValue::Text(*expected), job)) {
            return;
        }
        const std::string jobColumn = LastToken(jobRef);
        // The job's cell is sought in the tag's own row, under the last token of jobRef. If it is
        // not there, the parsed request is written in workbook form, such as 3;100;2.
        const std::optional<std::string_view> typed = place.Typed(jobColumn);
        const std::string jobText = typed ? std::string(*typed) : job.WorkbookText();
        message += fault == "function"
                       ? "The request's function " + std::to_string(tag.function) + " is not the function " +
                             std::to_string(job.function) + " of its job " + jobText + " (" + jobColumn + "). "
                       : "The request lies outside its job " + jobText + " (" + jobColumn + "). ";
    } else if (fault == "quantity") {
        const Value* quantity = Item(report, "modbus_tag", "quantity");
        const Value* unitBits = Item(report, "modbus_tag", "unitBits");
        if (valueBits == nullptr || quantity == nullptr || unitBits == nullptr || !unitBits->IsUint64()) {
            return;
        }
        // A unit of one bit is told as bits, a larger one as registers with their width. With 32
        // value bits, quantity 1 and 16 unit bits the text reads "takes 32 bits; the request gives
        // 1 register of 16 bits".
        const bool one = quantity->IsUint64() && quantity->GetUint64() == 1;
        const std::string unit = unitBits->GetUint64() == 1
                                     ? (one ? " bit" : " bits")
                                     : (one ? " register of " : " registers of ") + Rendered(unitBits) + " bits";
        const bool oneBit = valueBits->IsUint64() && valueBits->GetUint64() == 1;
        message += Rendered(actual) + " takes " + Rendered(valueBits) + (oneBit ? " bit" : " bits") +
                   "; the request gives " + Rendered(quantity) + unit + ". ";
    } else if (atTag) {
        const Value* valueType = Item(report, "modbus_tag", "valueType");
        if (valueBits == nullptr || !valueBits->IsUint64() || valueType == nullptr) {
            return;
        }
        // Bits count from 0, so 16 value bits are told as 0 to 15.
        message += Rendered(valueType) + " holds bits 0 to " + std::to_string(valueBits->GetUint64() - 1) + ". ";
    } else {
        // A fault of another name prints nothing, even though the opening is already built. A new
        // kind of fault needs its own branch above.
        return;
    }
    Describe(JsonValue::Find(schema, schemaRef + "/modbus_tag/description"), message);
    Print(message);
}

// Called by ListeningDevices::DevicesAdd for each clash it tells. No schema is passed in, so
// columns appear under their member names rather than their aliases.
void PlantCheckMessages::ErrorListening(const Value& device, const std::string& address, const std::string& port,
                                        const Value& earlier, const std::string& earlierEndpoint,
                                        const Value* description, const WorkbookRows* rows) {
    // There is no pointer into a document here, so the row is found from the device's own alias
    // instead of through PlaceFind. Without rows or a string alias the place stays empty and its
    // fragment is left out.
    auto placeOf = [rows](const Value& object) {
        const auto alias = object.FindMember("device_alias");
        return rows != nullptr && alias != object.MemberEnd() && alias->value.IsString()
                   ? rows->DevicePlace(JsonValue::Text(alias->value))
                   : WorkbookPlace();
    };
    auto member = [](const Value& object, const std::string& name) {
        const auto found = object.FindMember(rapidjson::StringRef(name.data(), name.size()));
        return found == object.MemberEnd() ? nullptr : &found->value;
    };
    const WorkbookPlace place = placeOf(device);
    std::string message = "Listening error. ";
    FormPlaceMessage(place, message);
    if (const Value* alias = member(device, "device_alias")) {
        Validator::FormAliasMessage(*alias, "In device:", message);
    }
    // Address and port are both shown, as they clash only together; each is given as typed if the
    // row has such a cell.
    message += "In column: " + address + ", " + port +
               ". Provided value: " + Provided(place, address, member(device, address)) + ", " +
               Provided(place, port, member(device, port)) + ". ";
    const WorkbookPlace other = placeOf(earlier);
    message += "Clashes with ";
    // The earlier device's row is added only when found; its alias and endpoint follow in either
    // case.
    message += other.row != 0 ? "row - " + std::to_string(other.row) + ", " : std::string();
    message += "device " + Rendered(member(earlier, "device_alias")) + " on " + earlierEndpoint + ". ";
    Describe(description, message);
    Print(message);
}

// A signal is looked up together with its device's alias, so without a device alias no place is
// sought even if a signal is near. Null `rows` gives an empty place too, which lets callers pass
// the pointer on untested.
WorkbookPlace PlantCheckMessages::PlaceFind(const std::string& instanceRef, const Value& document,
                                            const WorkbookRows* rows) {
    const Value* device = Validator::NearestMember(instanceRef, "device_alias", document);
    if (rows == nullptr || device == nullptr || !device->IsString()) {
        return WorkbookPlace();
    }
    const Value* signal = Validator::NearestMember(instanceRef, "signal_alias", document);
    if (signal != nullptr && signal->IsString()) {
        return rows->SignalPlace(JsonValue::Text(*device), JsonValue::Text(*signal));
    }
    return rows->DevicePlace(JsonValue::Text(*device));
}

void PlantCheckMessages::FormPlaceMessage(const WorkbookPlace& place, std::string& message) {
    // An empty place leaves `message` as it is, so callers need not test whether the row was
    // found.
    if (place.row != 0) {
        message += place.sheet + " sheet. In row - " + std::to_string(place.row) + ". ";
    }
}
