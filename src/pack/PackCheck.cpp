/*
 * Walks a schema folder from Device_schema.json outwards and collects findings, which Run prints
 * at the end. Each registry entry is checked first, and that loads the schema file it names into
 * schemas_, where a file is walked for unknown keywords and then compiled. The levels of the
 * loaded protocols then fill sheet_columns_, and only after that are aliases and "#" references
 * looked up there. Gathering must be complete before the lookups start, or a valid name could be
 * reported. A problem in one place becomes a finding, and the check goes on with the rest where it
 * can.
 */
#include "pack/PackCheck.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include <boost/filesystem.hpp>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "pack/ProgramColumns.h"
#include "pack/KnownKeywords.h"
#include "protocol/Protocol.h"
#include "validation/SchemaCompiler.h"
#include "validation/SchemaPlaces.h"

namespace {

using rapidjson::Value;

// Deeper schemas fail to compile; the walk stops there too.
constexpr int kMaxDepth = 1000;

// The candidates for a suggestion when a registry entry has a misspelt member; the registry is no
// schema, so the keyword table does not serve here.
const std::vector<std::string> kEntryMembers = {"type", "path"};

// One JSON pointer step (RFC 6901).
std::string Token(const std::string& name) {
    return "/" + PropertiesPlan::PointerTokenForm(name);
}

// The array goes in by reference so that N is deduced and the list needs no separate length.
template <std::size_t N>
bool NameIn(const char* name, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names), [name](const char* c) { return std::string(name) == c; });
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A value as written in the schema file.
std::string JsonText(const Value& value) {
    // Strings keep their quotes, so a kind given as "1" shows up in a finding as "1" with quotes
    // and can be told from the number 1.
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    value.Accept(writer);
    return text.GetString();
}

// Gives nothing when there was no candidate to suggest, so callers can append the result
// unconditionally.
std::string NearestText(const std::string& nearest) {
    return nearest.empty() ? "" : "; did you mean " + Quoted(nearest) + "?";
}

}  // namespace

PackCheck::PackCheck(std::string folder) : folder_(std::move(folder)) {}

int PackCheck::Run(const std::string& folder, std::ostream& out) {
    PackCheck check(folder);
    // The pointer leads into schemas_, a std::map, whose elements stay in place while EntryCheck
    // adds further schemas below. A container that moves its elements would leave `device`
    // dangling.
    const rapidjson::Document* device = check.SchemaLoad(SchemaPack::kDeviceSchemaFile, SchemaPack::kRegistryPointer);
    std::size_t entries = 0;
    const Value* registry =
        device != nullptr ? rapidjson::Pointer(SchemaPack::kRegistryPointer).Get(*device) : nullptr;
    // When the device schema could not be read, SchemaLoad has already added the finding; both
    // branches are then skipped and only the summary follows.
    if (device != nullptr && (registry == nullptr || !registry->IsObject())) {
        check.Add(SchemaPack::kDeviceSchemaFile, SchemaPack::kRegistryPointer,
                  "the protocol registry is missing or no object");
    } else if (registry != nullptr) {
        for (const auto& entry : registry->GetObject()) {
            check.EntryCheck(entry.name.GetString(), entry.value);
            // The tag engine's entry names a schema but is no protocol, so it stays out of the
            // count in the summary.
            entries += entry.name != SchemaPack::kTagEngineEntry ? 1 : 0;
        }
        check.ColumnsGather(*device, SchemaPack::RowLevel());
        // Every protocol's levels add their columns before any reference is
        // checked: a rule may name a column that another protocol defines.
        std::vector<std::pair<std::string, PackLevel>> levels;
        for (const auto& entry : registry->GetObject()) {
            PackProtocol protocol{entry.name.GetString(), -1, std::string()};
            const auto kind = entry.value.IsObject() ? entry.value.FindMember("type") : entry.value.MemberEnd();
            const auto file = entry.value.IsObject() ? entry.value.FindMember("path") : entry.value.MemberEnd();
            // An entry without an integer kind, such as the tag engine's, has no levels to gather.
            // The test on schemas_ drops files that are missing or did not parse, and the at()
            // calls below rely on it.
            if (kind == entry.value.MemberEnd() || !kind->value.IsInt() || file == entry.value.MemberEnd() ||
                !file->value.IsString() || check.schemas_.count(file->value.GetString()) == 0) {
                continue;
            }
            protocol.kind = kind->value.GetInt();
            protocol.file = file->value.GetString();
            for (const PackLevel& level : SchemaPack::Levels(protocol)) {
                check.ColumnsGather(check.schemas_.at(protocol.file), level);
                levels.emplace_back(protocol.file, level);
            }
        }
        std::set<std::string> checked;
        for (const auto& [file, level] : levels) {
            // Two registry entries may name the same schema file. The key joins file and level
            // path, as in "a.json#/properties/devices/items", so the same place is not walked
            // twice.
            if (checked.insert(file + "#" + level.path).second) {
                check.ReferencesCheck(file, check.schemas_.at(file), level);
            }
        }
    }
    for (const std::string& finding : check.findings_) {
        out << finding << '\n';
    }
    if (!check.findings_.empty()) {
        out << "Schema pack " << folder << ": " << check.findings_.size()
            << (check.findings_.size() == 1 ? " finding." : " findings.") << std::endl;
        return 1;
    }
    out << "Schema pack " << folder << ": " << entries << " protocols, " << check.schemas_.size()
        << " schema files, no findings." << std::endl;
    return 0;
}

void PackCheck::Add(const std::string& file, const std::string& pointer, const std::string& text) {
    // Without a pointer the finding concerns the file as a whole, and the pointer part is left
    // out: "folder/file: text" instead of "folder/file: /pointer: text".
    const std::string finding = folder_ + "/" + file + (pointer.empty() ? "" : ": " + pointer) + ": " + text;
    // The same text can arise twice, for example when two registry entries name one file that does
    // not parse. Dropping the repeat keeps the printed count right, and the vector keeps the
    // findings in the order they were made.
    for (const std::string& earlier : findings_) {
        if (earlier == finding) {
            return;
        }
    }
    findings_.push_back(finding);
}

// Reads, walks and compiles `file` once; the document when it parsed.
// `skipped` is the pointer of a member that holds no schema.
const rapidjson::Document* PackCheck::SchemaLoad(const std::string& file, const std::string& skipped) {
    const auto known = schemas_.find(file);
    if (known != schemas_.end()) {
        // A file already loaded is not walked again, so the `skipped` of the first call is the one
        // that counts. Run therefore loads the device schema, with its registry pointer, before
        // any entry can name a file.
        return &known->second;
    }
    rapidjson::Document schema;
    try {
        schema = Protocol::JSONRead(folder_ + "/" + file);
    } catch (const std::exception& failure) {
        Add(file, "", failure.what());
        // A file that fails to parse is not stored, so another entry naming it reads it again, and
        // Add drops the repeated finding.
        return nullptr;
    }
    // Runs before compiling so that unknown keywords are reported even if the schema does not
    // compile.
    KeywordsCheck(file, schema, "", skipped, 0);
    try {
        SchemaCompiler::Compile(schema);
    } catch (const std::exception& failure) {
        Add(file, "", failure.what());
    }
    // A schema that parsed but did not compile is stored as well, so its references are still
    // checked. The document is moved last, after both checks have used it.
    return &schemas_.emplace(file, std::move(schema)).first->second;
}

void PackCheck::KeywordsCheck(const std::string& file, const Value& schema, const std::string& pointer,
                              const std::string& skipped, int depth) {
    // Where a keyword takes either a schema or a plain value, as additionalProperties does with
    // false, the plain value ends the walk here. The registry ends it too: it stands where a
    // property's schema would, but its members are protocol names, not keywords. The root has
    // depth 0, so depth 1000 is still walked and 1001 is not.
    if (!schema.IsObject() || depth > kMaxDepth || (!skipped.empty() && pointer == skipped)) {
        return;
    }
    for (const auto& member : schema.GetObject()) {
        const char* name = member.name.GetString();
        const std::string place = pointer + Token(name);
        if (!KnownKeywords::IsKnown(name)) {
            Add(file, place, "unknown keyword " + Quoted(name) + NearestText(KnownKeywords::Nearest(name)));
            // What stands below an unknown keyword is not walked, as there is no telling whether
            // it holds a schema.
            continue;
        }
        const Value& value = member.value;
        // The names inside such a map are free, like the property names under "properties", so
        // only the values are walked as schemas; the names merely extend the pointer.
        if (NameIn(name, SchemaPlaces::kMaps) && value.IsObject()) {
            for (const auto& entry : value.GetObject()) {
                KeywordsCheck(file, entry.value, place + Token(entry.name.GetString()), skipped, depth + 1);
            }
        }
        if (NameIn(name, SchemaPlaces::kValues)) {
            KeywordsCheck(file, value, place, skipped, depth + 1);
        }
        // The tests are independent of each other, so a keyword in both kValues and kLists works
        // in either shape: an array given to the call above returns at once, and an object fails
        // IsArray here.
        if (NameIn(name, SchemaPlaces::kLists) && value.IsArray()) {
            for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
                KeywordsCheck(file, value[i], place + "/" + std::to_string(i), skipped, depth + 1);
            }
        }
    }
}

// Findings about members and kind do not end the check, so one run can report a bad kind and a
// missing file of the same entry. Only an entry that is no object, or that leads to no file,
// returns early.
void PackCheck::EntryCheck(const std::string& name, const Value& entry) {
    const std::string place = std::string(SchemaPack::kRegistryPointer) + Token(name);
    if (!entry.IsObject()) {
        Add(SchemaPack::kDeviceSchemaFile, place, "a registry entry is an object with \"type\" and \"path\"");
        return;
    }
    for (const auto& member : entry.GetObject()) {
        const std::string word = member.name.GetString();
        if (word != "type" && word != "path") {
            Add(SchemaPack::kDeviceSchemaFile, place + Token(word),
                "unknown member " + Quoted(word) + " of a registry entry" +
                    NearestText(KnownKeywords::Nearest(word, kEntryMembers)));
        }
    }
    const auto kind = entry.FindMember("type");
    const char* const kinds = "0 (devices), 1 (links and devices) or 2 (events log)";
    if (name == SchemaPack::kTagEngineEntry) {
        if (kind != entry.MemberEnd()) {
            Add(SchemaPack::kDeviceSchemaFile, place + "/type",
                "the tag engine's entry names a schema only and has no kind");
        }
    } else if (kind == entry.MemberEnd()) {
        Add(SchemaPack::kDeviceSchemaFile, place, std::string("the entry has no kind (\"type\"): ") + kinds);
    } else if (!kind->value.IsInt() || kind->value.GetInt() < 0 || kind->value.GetInt() > 2) {
        Add(SchemaPack::kDeviceSchemaFile, place + "/type",
            "kind " + JsonText(kind->value) + " is out of range: " + kinds);
    }
    const auto file = entry.FindMember("path");
    // Tested before the path is joined to the folder: an empty name would otherwise stand for the
    // folder itself.
    if (file == entry.MemberEnd() || !file->value.IsString() || file->value.GetStringLength() == 0) {
        Add(SchemaPack::kDeviceSchemaFile, place + "/path", "names no schema file");
        return;
    }
    const std::string path = file->value.GetString();
    boost::system::error_code error;
    // With the error code, a failing file system query does not throw; it counts as a file that
    // does not exist.
    if (!boost::filesystem::is_regular_file(folder_ + "/" + path, error)) {
        Add(SchemaPack::kDeviceSchemaFile, place + "/path", "the schema file " + path + " does not exist");
        return;
    }
    // No member is skipped here: a protocol's schema is walked whole. The result is not needed, as
    // Run finds the document in schemas_.
    SchemaLoad(path, std::string());
}

// The columns that rows of the level's sheet can carry: the level's member
// names (not those that hold the next level) and the columns the program
// reads itself, in any sheet: they mean the same wherever they stand (a data
// export names its sources as the Signals sheet does).
void PackCheck::ColumnsGather(const rapidjson::Document& schema, const PackLevel& level) {
    // Levels of different protocols that are fed by one sheet add to the same set. The set is
    // created here even if the schema lacks the level, so it holds at least the program's own
    // columns.
    std::set<std::string>& columns = sheet_columns_[level.sheet];
    for (const char* sheet : {"Devices", "Signals", "DataExport"}) {
        for (const ProgramColumn& column : ProgramColumns::OfSheet(sheet)) {
            columns.insert(column.name);
        }
    }
    // The row level has an empty path, which makes this "/properties", the top of the schema.
    const Value* properties = rapidjson::Pointer((level.path + "/properties").c_str()).Get(schema);
    if (properties == nullptr || !properties->IsObject()) {
        return;
    }
    for (const auto& member : properties->GetObject()) {
        const std::string name = member.name.GetString();
        // A member such as "devices" in a link holds the next level's objects and is no header, so
        // a reference to it must not pass.
        if (std::find(level.skipped.begin(), level.skipped.end(), name) == level.skipped.end()) {
            columns.insert(name);
        }
    }
}

void PackCheck::ReferencesCheck(const std::string& file, const rapidjson::Document& schema, const PackLevel& level) {
    // Built from the level's own pointer so that it serves for finding the properties and also as
    // the start of the places in the findings.
    const std::string path = level.path + "/properties";
    const Value* properties = rapidjson::Pointer(path.c_str()).Get(schema);
    if (properties == nullptr || !properties->IsObject()) {
        return;
    }
    for (const auto& member : properties->GetObject()) {
        if (!member.value.IsObject()) {
            continue;
        }
        const std::string place = path + Token(member.name.GetString());
        const auto alias = member.value.FindMember("alias");
        if (alias != member.value.MemberEnd() && alias->value.IsString()) {
            ReferenceCheck(file, place + "/alias", level.sheet, alias->value.GetString(), "alias");
        }
        const auto rules = member.value.FindMember("rules");
        if (rules != member.value.MemberEnd() && !rules->value.IsArray()) {
            Add(file, place + "/rules", "rules must be a list");
        }
        // A "default" that is no list is an ordinary value and passes without a finding, while
        // "rules" of another shape was reported above. List items that do not start with "#" are
        // not references and are passed over.
        for (const char* list : {"rules", "default"}) {
            const auto items = member.value.FindMember(list);
            if (items == member.value.MemberEnd() || !items->value.IsArray()) {
                continue;
            }
            for (rapidjson::SizeType i = 0; i < items->value.Size(); ++i) {
                const Value& item = items->value[i];
                // An empty string yields its terminating null here and so is no reference. For
                // "#device" as the third rule, "device" is looked up and a finding points to
                // ".../rules/2".
                if (item.IsString() && item.GetString()[0] == '#') {
                    ReferenceCheck(file, place + "/" + list + "/" + std::to_string(i), level.sheet,
                                   item.GetString() + 1, "reference");
                }
            }
        }
    }
}

// Relies on the sets that ColumnsGather filled for all levels. The match is exact, letter case
// included.
void PackCheck::ReferenceCheck(const std::string& file, const std::string& pointer, const std::string& sheet,
                               const std::string& column, const char* what) {
    const std::set<std::string>& columns = sheet_columns_[sheet];
    if (columns.count(column) > 0) {
        return;
    }
    Add(file, pointer,
        std::string(what) + " " + Quoted(column) + " names no column of the " + sheet + " sheet" +
            NearestText(KnownKeywords::Nearest(column, {columns.begin(), columns.end()})));
}
