/*
 * Turns JSON schemas into Markdown tables and places such text between two marker lines of a
 * document. The constructor does all the reading: it tells the device schema's row level first,
 * then passes each distinct protocol schema file to ProtocolTell, which loads it and calls
 * LevelTell per level. LevelTell builds a ColumnFeed per member from the small text helpers,
 * prints it to out_ and keeps it in feeds_, so table rows and feeds stay in step. These methods
 * share out_, so their call order is the order of the text. Extract and Splice work on strings
 * alone and need no schemas.
 */
#include "pack/ColumnDocs.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include "protocol/Protocol.h"

// Both markers are searched for as exact text, so changing one here means changing it in every
// document that carries it, or Extract and Splice throw.
const char* const ColumnDocs::kBeginMarker = "<!-- BEGIN generated workbook columns: make docs -->";
const char* const ColumnDocs::kEndMarker = "<!-- END generated workbook columns -->";

namespace {

using rapidjson::Value;

// Gives nullptr both for a missing member and for a value that is no object, so callers can chain
// lookups without testing the type first. The pointer refers into the document and lasts only as
// long as that does.
const Value* Find(const Value& value, const char* name) {
    if (!value.IsObject()) {
        return nullptr;
    }
    const auto member = value.FindMember(name);
    return member == value.MemberEnd() ? nullptr : &member->value;
}

// A missing member, one that is no string and an empty string all come back as empty text; callers
// treat the three alike.
std::string StringOf(const Value& value, const char* name) {
    const Value* found = Find(value, name);
    return found != nullptr && found->IsString() ? found->GetString() : std::string();
}

// Table cells must not break the table: a vertical bar is escaped.
std::string Cell(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '|') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string Code(const std::string& text) {
    return "`" + text + "`";
}

std::string Scalar(const Value& value) {
    if (value.IsString()) {
        return value.GetString();
    }
    // Integers are tested before numbers in general so that they print with all their digits. What
    // falls through to the stream below gets its default six significant digits: 0.5 stays "0.5",
    // while 1234567.5 becomes "1.23457e+06".
    if (value.IsInt64()) {
        return std::to_string(value.GetInt64());
    }
    if (value.IsNull()) {
        return "null";
    }
    if (value.IsBool()) {
        return value.GetBool() ? "true" : "false";
    }
    if (value.IsNumber()) {
        std::ostringstream text;
        text << value.GetDouble();
        return text.str();
    }
    return "?";
}

// The value must be an array, as GetArray asserts it. With ", " as separator, ["a", 2] becomes
// `a`, `2`.
std::string JoinCode(const Value& array, const std::string& separator) {
    std::string text;
    for (const Value& item : array.GetArray()) {
        text += (text.empty() ? "" : separator) + Code(Scalar(item));
    }
    return text;
}

// A composition list ("rules" or an array "default"): references as column
// names, literals quoted.
std::string Composition(const Value& items) {
    // For example, ["#ip", ":", 5] becomes `ip` + ":" + 5: the reference loses its "#", the string
    // is quoted and the number stands bare.
    std::string text;
    for (const Value& item : items.GetArray()) {
        std::string part;
        // An empty string has its terminating null at index 0, so it counts as a literal and
        // prints as two quotes.
        if (item.IsString() && item.GetString()[0] == '#') {
            part = Code(item.GetString() + 1);
        } else if (item.IsString()) {
            part = "\"" + Scalar(item) + "\"";
        } else {
            part = Scalar(item);
        }
        text += (text.empty() ? "" : " + ") + part;
    }
    return text;
}

// The schema that validation uses for a property: the target of a local
// "$ref" when there is one, the property itself otherwise.
const Value& Checked(const Value& schema, const rapidjson::Document& root) {
    const std::string ref = StringOf(schema, "$ref");
    if (ref.empty()) {
        return schema;
    }
    // Dropping the leading "#" leaves a JSON pointer: "#/definitions/port" is looked up as
    // "/definitions/port" from the root. One step is followed, and a target that does not exist
    // falls back to the property itself.
    const Value* target = rapidjson::Pointer(ref.substr(1).c_str()).Get(root);
    return target != nullptr ? *target : schema;
}

// A schema without "type" reads as "any", and ["string", "null"] as "string or null".
std::string TypeText(const Value& schema) {
    const Value* type = Find(schema, "type");
    if (type == nullptr) {
        return "any";
    }
    if (type->IsArray()) {
        std::string text;
        for (const Value& item : type->GetArray()) {
            text += (text.empty() ? "" : " or ") + Scalar(item);
        }
        return text;
    }
    const std::string name = Scalar(*type);
    return name == "array" ? "list" : name;
}

// A minimum of 1 with a maximum of 10 gives "1 to 10". With neither limit the text is empty, which
// Append then leaves out.
std::string RangeText(const Value& checked) {
    const Value* minimum = Find(checked, "minimum");
    const Value* maximum = Find(checked, "maximum");
    if (minimum != nullptr && maximum != nullptr) {
        return Scalar(*minimum) + " to " + Scalar(*maximum);
    }
    if (minimum != nullptr) {
        return "at least " + Scalar(*minimum);
    }
    if (maximum != nullptr) {
        return "at most " + Scalar(*maximum);
    }
    return std::string();
}

// Ignores empty parts, so callers can pass a helper's result untested and never get a stray "; ".
void Append(std::string& text, const std::string& part) {
    if (!part.empty()) {
        text += (text.empty() ? "" : "; ") + part;
    }
}

// Constraints come from the resolved schema, but "toupper" is read from the property, where it
// stands beside the "$ref". A required member with limits 1 and 10 that is upper-cased gives
// "required; 1 to 10; upper-cased".
std::string ValuesText(const Value& property, const Value& checked, bool required) {
    std::string text;
    if (required) {
        text = "required";
    }
    if (const Value* values = Find(checked, "enum")) {
        Append(text, "one of " + JoinCode(*values, ", "));
    }
    Append(text, RangeText(checked));
    if (const Value* modular = Find(checked, "modular")) {
        Append(text, "divides " + Scalar(*modular));
    }
    const Value* items = Find(checked, "items");
    // When the schema has "items", only the pattern of the items is told, and a pattern on the
    // list itself is not looked at.
    const Value& patterned = items != nullptr ? *items : checked;
    if (Find(patterned, "pattern") != nullptr) {
        // A written description of the pattern takes the place of the raw expression, which is
        // shown only when there is none.
        const std::string description = StringOf(patterned, "pattern_description");
        Append(text, (items != nullptr ? "each item: " : "") +
                         (description.empty() ? "pattern " + Code(StringOf(patterned, "pattern")) : description));
    }
    if (const Value* minItems = Find(checked, "minItems")) {
        Append(text, "at least " + Scalar(*minItems) + " item(s)");
    }
    const Value* toupper = Find(property, "toupper");
    if (toupper != nullptr && toupper->IsBool() && toupper->GetBool()) {
        Append(text, "upper-cased");
    }
    return text;
}

std::string ColumnText(const std::string& name, const Value& property) {
    if (const Value* rules = Find(property, "rules")) {
        // One "#" reference is enough to make the value depend on the row. So ["tcp"] reads as
        // always "tcp", while ["#ip", ":", "#port"] reads as from `ip` + ":" + `port`. The
        // member's own name is not offered as a column in either case.
        bool literal = true;
        for (const Value& item : rules->GetArray()) {
            literal = literal && !(item.IsString() && item.GetString()[0] == '#');
        }
        return literal ? "always " + Composition(*rules) : "from " + Composition(*rules);
    }
    const std::string alias = StringOf(property, "alias");
    return Code(name) + (alias.empty() ? "" : " or " + Code(alias));
}

std::string DefaultText(const Value& property) {
    const Value* value = Find(property, "default");
    // A member composed by rules shows no default, even when its schema has one.
    if (value == nullptr || Find(property, "rules") != nullptr) {
        return std::string();
    }
    return value->IsArray() ? Composition(*value) : Code(Scalar(*value));
}

// The property's description, followed by what its allowed values mean.
std::string MeaningText(const Value& property, const Value& checked) {
    std::string text = StringOf(property, "description");
    const std::string values = StringOf(checked, "description_enum");
    if (!values.empty()) {
        // The period is added after the enum text only, so a description has to bring its own:
        // "Parity." and "0 none, 1 odd" join to "Parity. 0 none, 1 odd."
        text += (text.empty() ? "" : " ") + values + ".";
    }
    return text;
}

bool IsRequired(const Value& object, const std::string& name) {
    const Value* required = Find(object, "required");
    if (required == nullptr || !required->IsArray()) {
        return false;
    }
    for (const Value& item : required->GetArray()) {
        if (item.IsString() && name == item.GetString()) {
            return true;
        }
    }
    return false;
}

// The rules of an object that its properties cannot say alone: a choice
// between branches ("oneOf") and properties that need others ("dependencies").
void ObjectRules(const Value& object, const rapidjson::Document& root, std::ostringstream& out) {
    if (const Value* dependencies = Find(object, "dependencies")) {
        for (const auto& member : dependencies->GetObject()) {
            // Only the list form of a dependency is told; one whose value is a schema is passed
            // over.
            if (member.value.IsArray()) {
                out << "- With " << Code(member.name.GetString()) << " the row also needs "
                    << JoinCode(member.value, ", ") << ".\n";
            }
        }
    }
    const Value* branches = Find(object, "oneOf");
    if (branches == nullptr || !branches->IsArray()) {
        return;
    }
    out << "- Exactly one of these holds:";
    std::string separator = " ";
    for (const Value& reference : branches->GetArray()) {
        // A branch may be written in place or as a "$ref"; both end up as the schema that holds
        // the conditions.
        const Value& branch = Checked(reference, root);
        std::string text = StringOf(branch, "title");
        // A branch that requires "ip" and limits "mode" to the single value "tcp" gives: with `ip`
        // and `mode` `tcp`. If it has a title, the title comes first and the conditions follow in
        // parentheses. Properties without an "enum" add nothing.
        std::string conditions;
        if (const Value* required = Find(branch, "required")) {
            conditions = "with " + JoinCode(*required, ", ");
        }
        if (const Value* properties = Find(branch, "properties")) {
            for (const auto& member : properties->GetObject()) {
                if (const Value* values = Find(member.value, "enum")) {
                    conditions += (conditions.empty() ? "" : " and ") + Code(member.name.GetString()) + " " +
                                  (values->Size() == 1 ? JoinCode(*values, "") : "one of " + JoinCode(*values, ", "));
                }
            }
        }
        out << separator << (text.empty() ? conditions : text + " (" + conditions + ")");
        separator = "; ";
    }
    out << ".\n";
}

std::string OutputText(const std::string& name, const rapidjson::Document& schema) {
    if (name == "virtual") {
        return "Checked, not written: the tag engine document carries these signals.";
    }
    std::string file;
    // Builds a pattern of the file name: ["#site", "_ports"] becomes "<site>_ports", where the
    // angle brackets mark the part that varies. Items that are no strings are skipped.
    if (const Value* format = Find(schema, "output_format")) {
        for (const Value& item : format->GetArray()) {
            if (item.IsString()) {
                const std::string part = item.GetString();
                file += part[0] == '#' ? "<" + part.substr(1) + ">" : part;
            }
        }
    }
    // Without a usable format the protocol name serves as file name, with blanks and dots turned
    // into hyphens: "data export" becomes "data-export".
    if (file.empty()) {
        file = name;
        for (char& c : file) {
            if (c == ' ' || c == '.') {
                c = '-';
            }
        }
    }
    const std::string folder = StringOf(schema, "output_folder");
    std::string text = "Written to " + Code((folder.empty() ? "" : folder + "/") + file + ".json");
    if (const Value* partition = Find(schema, "device_partition")) {
        text += ", one file per distinct " + JoinCode(*partition, " and ") + " of its devices";
    }
    return text + ".";
}

// A pooler is recognised by the shape of its schema: the "protocol" member of its links is
// composed by rules. Get returns nullptr when a step of the path is absent, so other schemas
// simply answer false.
bool IsPooler(const rapidjson::Document& schema) {
    const Value* protocol = rapidjson::Pointer("/properties/links/items/properties/protocol").Get(schema);
    return protocol != nullptr && Find(*protocol, "rules") != nullptr;
}

// Returns where the first occurrence of the marker starts, not where it ends; callers that need
// the text after it add the marker's length themselves.
std::string::size_type MarkerEnd(const std::string& document, const char* marker) {
    const std::string::size_type at = document.find(marker);
    if (at == std::string::npos) {
        throw std::runtime_error(std::string("The marker line ") + marker + " is missing.");
    }
    return at;
}

// The columns a member reads: its own and its alias, or the references of
// its rules; the references of a composed default are read when neither
// column gives a value.
std::vector<std::string> ColumnsRead(const std::string& name, const Value& property) {
    std::vector<std::string> columns;
    const Value* rules = Find(property, "rules");
    if (rules == nullptr) {
        columns.push_back(name);
        const std::string alias = StringOf(property, "alias");
        if (!alias.empty()) {
            columns.push_back(alias);
        }
    }
    const Value* defaultValue = Find(property, "default");
    // Rules come before the default, and a column already listed is not repeated. With name
    // "port", alias "tcp_port" and default ["#ip", "#port"] the result is port, tcp_port, ip. A
    // default that is no array names no columns.
    for (const Value* list : {rules, defaultValue}) {
        if (list == nullptr || !list->IsArray()) {
            continue;
        }
        for (const Value& item : list->GetArray()) {
            if (item.IsString() && item.GetString()[0] == '#' &&
                std::find(columns.begin(), columns.end(), item.GetString() + 1) == columns.end()) {
                columns.push_back(item.GetString() + 1);
            }
        }
    }
    return columns;
}

std::vector<std::string> Choices(const Value& property, const Value& checked) {
    std::vector<std::string> choices;
    const Value* values = Find(checked, "enum");
    // The enum may come from the "$ref" target, but rules are looked for on the property itself. A
    // composed member gets no choices, since no cell of its own is there to choose in.
    if (values == nullptr || !values->IsArray() || Find(property, "rules") != nullptr) {
        return choices;
    }
    for (const Value& item : values->GetArray()) {
        choices.push_back(Scalar(item));
    }
    return choices;
}

}  // namespace

ColumnDocs::ColumnDocs(const std::string& schemasFolder) {
    const SchemaPack pack(schemasFolder);
    out_ << "Column headers are matched without letter case and blanks (`Device_Alias` reads as `device_alias`).\n";
    // The empty title marks the feeds of the device row level, which belong to no single protocol.
    LevelTell("", SchemaPack::RowLevel(), pack.DeviceSchema());
    // Names that share one schema file are told once.
    std::vector<const PackProtocol*> firsts;
    // The map sorts by file name, so firsts keeps the registry's order beside it. It holds
    // pointers to the pack's entries, which must therefore stay in place until the second loop is
    // done.
    std::map<std::string, std::string> names;
    for (const PackProtocol& protocol : pack.Protocols()) {
        std::string& title = names[protocol.file];
        // An empty title means the file is seen for the first time. This works because Code always
        // adds backticks, so a title is never empty once a name has been added.
        if (title.empty()) {
            firsts.push_back(&protocol);
        }
        title += (title.empty() ? "" : ", ") + Code(protocol.name);
    }
    // A separate pass, because a title is complete only after every protocol has been seen: names
    // a and b sharing one file give a single section headed `a`, `b`.
    for (const PackProtocol* protocol : firsts) {
        ProtocolTell(names[protocol->file], *protocol, pack);
    }
    // The text is taken once, at the end; anything written to out_ later would not reach
    // Markdown().
    markdown_ = out_.str();
}

const std::string& ColumnDocs::Markdown() const {
    return markdown_;
}

const std::vector<ColumnFeed>& ColumnDocs::Feeds() const {
    return feeds_;
}

std::string ColumnDocs::Generate(const std::string& schemasFolder) {
    // Returning by value copies the text before the temporary object that owns it is destroyed.
    return ColumnDocs(schemasFolder).Markdown();
}

void ColumnDocs::ProtocolTell(const std::string& names, const PackProtocol& protocol, const SchemaPack& pack) {
    // The document lives only for this call. The feeds made from it hold copied strings, so they
    // stay usable afterwards.
    const rapidjson::Document schema = Protocol::JSONRead(pack.PathOf(protocol.file));
    out_ << "\n### " << names << "\n\n";
    out_ << StringOf(schema, "description") << " Schema " << Code(protocol.file) << ". ";
    if (protocol.name == "pooler combine") {
        out_ << "Not named in the workbook: every pooler protocol's links are copied into this document. ";
    }
    // For a shared schema file, the name and kind tested here are those of the first protocol that
    // uses it, though the heading lists them all.
    out_ << (protocol.kind == 1 && IsPooler(schema) ? "Merged into the `pooler combine` document."
                                                    : OutputText(protocol.name, schema))
         << "\n";
    for (const PackLevel& level : SchemaPack::Levels(protocol)) {
        LevelTell(names, level, schema);
    }
}

// One table: the members that one sheet row makes at one level of the
// document, skipping the members that hold the next level or are no column.
void ColumnDocs::LevelTell(const std::string& names, const PackLevel& level, const rapidjson::Document& root) {
    const Value* object = rapidjson::Pointer(level.path.c_str()).Get(root);
    const Value* properties = object != nullptr ? Find(*object, "properties") : nullptr;
    // Leaving before the heading is written keeps a level that the schema lacks from producing an
    // empty table. Past this point object is known to be non-null, which the code below relies on.
    if (properties == nullptr || !properties->IsObject()) {
        return;
    }
    out_ << "\n" << level.heading << "\n\n";
    out_ << "| Member | Column | Type | Values | Default | Meaning |\n";
    out_ << "|---|---|---|---|---|---|\n";
    for (const auto& member : properties->GetObject()) {
        const std::string name = member.name.GetString();
        if (std::find(level.skipped.begin(), level.skipped.end(), name) != level.skipped.end()) {
            continue;
        }
        const Value& property = member.value;
        const Value& checked = Checked(property, root);
        // The values follow the field order of ColumnFeed. Most fields are strings, so a field
        // moved or inserted there without the same change here can still compile and put texts
        // under the wrong heading.
        ColumnFeed feed{names,
                        level,
                        name,
                        StringOf(property, "alias"),
                        ColumnText(name, property),
                        TypeText(property),
                        ValuesText(property, checked, IsRequired(*object, name)),
                        DefaultText(property),
                        MeaningText(property, checked),
                        ColumnsRead(name, property),
                        Choices(property, checked)};
        // Bars are escaped only in the printed row; the feed keeps its text unescaped for other
        // users. The row has to be printed before the feed is moved into feeds_.
        out_ << "| " << Code(name) << " | " << Cell(feed.column) << " | " << feed.type << " | " << Cell(feed.values)
             << " | " << Cell(feed.defaultText) << " | " << Cell(feed.meaning) << " |\n";
        feeds_.push_back(std::move(feed));
    }
    // Collected apart so that the separating blank line is written only when the object has rules
    // to tell.
    std::ostringstream rules;
    ObjectRules(*object, root, rules);
    if (!rules.str().empty()) {
        out_ << "\n" << rules.str();
    }
}

std::string ColumnDocs::Extract(const std::string& document) {
    // The extra 1 steps over the line break after the marker. The begin marker has 52 characters,
    // so when it starts at position 10 the text begins at 63.
    const std::string::size_type begin = MarkerEnd(document, kBeginMarker) + std::string(kBeginMarker).size() + 1;
    const std::string::size_type end = MarkerEnd(document, kEndMarker);
    // Catches swapped markers and also an end marker on the same line as the begin marker. Equal
    // positions are valid and give an empty text.
    if (end < begin) {
        throw std::runtime_error("The marker lines are out of order.");
    }
    return document.substr(begin, end - begin);
}

std::string ColumnDocs::Splice(const std::string& document, const std::string& section) {
    const std::string::size_type begin = MarkerEnd(document, kBeginMarker) + std::string(kBeginMarker).size() + 1;
    const std::string::size_type end = MarkerEnd(document, kEndMarker);
    if (end < begin) {
        throw std::runtime_error("The marker lines are out of order.");
    }
    // Both marker lines are kept, so the result can be spliced again. The section should end with
    // a line break, as Markdown() does, to leave the end marker on its own line. Extract then
    // gives the section back, provided it does not contain the end marker.
    return document.substr(0, begin) + section + document.substr(end);
}
