/*
 * Turns a parsed schema document into a graph of nodes that refer to each other by index, so that
 * validation need not look up keywords or references again. Compile first indexes the declared
 * ids, then asks NodeFor for the root and drains a queue: NodeFor hands out an index and queues
 * the schema, and CompileNode later fills that node, asking NodeFor for its subschemas. Place
 * values carry location, base URI and depth along every step. The loop marking comes last because
 * it reads the finished edges. Nodes keep pointers into the schema document, which therefore must
 * neither change nor go away.
 */
#include "validation/SchemaCompiler.h"

#include <algorithm>
#include <stdexcept>

#include "validation/SchemaPlaces.h"
#include "validation/SchemaPointer.h"
#include "validation/SchemaUri.h"
#include "validation/SchemaValueHash.h"

namespace {

// Schema objects nested deeper than this are refused: their locations alone
// would cost time quadratic in the depth.
constexpr int kMaxSchemaDepth = 1000;

// Requires an object, since FindMember may not be called on any other kind of value; callers check
// that first. The pointer leads into the schema document itself, and several nodes keep it.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A value that is not stored as a non-negative integer is treated like a missing keyword: -1, "3"
// and 3.0 (parsed as a double) all leave the default SchemaCount.
SchemaCount Count(const rapidjson::Value& schema, const char* keyword) {
    SchemaCount count;
    const rapidjson::Value* value = Member(schema, keyword);
    if (value != nullptr && value->IsUint64()) {
        count.present = true;
        count.value = value->GetUint64();
    }
    return count;
}

// Only the JSON literal true counts; 1 or "true" reads as false, just like a missing keyword.
bool IsTrue(const rapidjson::Value& schema, const char* keyword) {
    const rapidjson::Value* value = Member(schema, keyword);
    return value != nullptr && value->IsTrue();
}

// Yields 0 for an unknown name or a non-string, so the caller can OR results together without
// checking them.
unsigned TypeBit(const rapidjson::Value& name) {
    static const std::pair<const char*, unsigned> kNames[] = {
        {"null", kSchemaNull},     {"boolean", kSchemaBoolean}, {"object", kSchemaObject},   {"array", kSchemaArray},
        {"string", kSchemaString}, {"number", kSchemaNumber},   {"integer", kSchemaInteger},
    };
    if (!name.IsString()) {
        return 0;
    }
    for (const auto& entry : kNames) {
        if (name == entry.first) {
            return entry.second;
        }
    }
    return 0;
}

// Accepts an array index as JSON Pointer writes it: digits only, no leading zero, below `size`.
// With size 3, "2" gives 2, while "3", "02", "-" and the empty token are refused and leave `index`
// untouched. The limit of 10 digits keeps std::stoull from throwing on an overlong number, since
// 9999999999 still fits its result type.
bool ParseIndex(const std::string& token, rapidjson::SizeType size, rapidjson::SizeType& index) {
    if (token.empty() || token.size() > 10 || (token.size() > 1 && token[0] == '0') ||
        !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const unsigned long long value = std::stoull(token);
    if (value >= size) {
        return false;
    }
    index = static_cast<rapidjson::SizeType>(value);
    return true;
}

// Decodes both escapes in one pass from left to right, which keeps decoded text from being decoded
// again: "~01" becomes "~1", not "/". A "~" that is followed by neither 0 nor 1 is copied as it
// stands.
std::string UnescapeToken(const std::string& token) {
    std::string text;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
            text += token[i + 1] == '0' ? '~' : '/';
            ++i;
        } else {
            text += token[i];
        }
    }
    return text;
}

}  // namespace

// Recursive schemas end because NodeFor records an index before the node is filled. For
// {"properties": {"child": {"$ref": "#"}}} the root becomes node 0 and is queued; compiling it
// asks for "child", whose reference leads back to the root, found in nodeOf_ as 0. Nothing new is
// queued and the loop stops. A schema that cannot be reached from the root gets no node, so its
// patterns are not compiled either.
std::unique_ptr<CompiledSchemaData> SchemaCompiler::Compile(const rapidjson::Value& root) {
    auto data = std::make_unique<CompiledSchemaData>();
    SchemaCompiler compiler(root, *data);
    compiler.CollectIds();
    data->root_ = compiler.NodeFor(compiler.rootPlace_);
    while (!compiler.pending_.empty()) {
        // The entry is moved out and popped before compiling, because CompileNode appends further
        // entries to the same queue.
        const auto next = std::move(compiler.pending_.front());
        compiler.pending_.pop_front();
        compiler.CompileNode(next.first, next.second);
    }
    compiler.MarkLoops();
    return data;
}

// The root starts from an empty parent Place, so it has depth 1 and its own "id", if any, as base.
// rootDocument_ is that base without its fragment and must be set before CollectIds uses it as a
// key.
SchemaCompiler::SchemaCompiler(const rapidjson::Value& root, CompiledSchemaData& data) : root_(root), data_(data) {
    rootPlace_ = Step(Place{}, root_, "#");
    std::string fragment;
    rootDocument_ = SchemaUri::SplitFragment(rootPlace_.base, fragment);
}

// Walks the schema positions of the document (iteratively: deep schemas must
// not exhaust the stack) and indexes every object that declares an "id".
void SchemaCompiler::CollectIds() {
    // Registered first and whether or not the root has an "id", so that pointer references into
    // the document find a starting point. As emplace keeps an existing entry, a subschema that
    // declares the same URI cannot displace the root.
    ids_.emplace(rootDocument_, rootPlace_);
    std::vector<Place> todo{rootPlace_};
    while (!todo.empty()) {
        const Place place = std::move(todo.back());
        todo.pop_back();
        // Only positions named in SchemaPlaces are walked, so a member called "id" inside, say, an
        // "enum" value is not taken for a declaration. "$ref" does not stop the walk: schemas
        // beside a reference are indexed as well.
        const rapidjson::Value& schema = *place.value;
        if (!schema.IsObject()) {
            continue;
        }
        const rapidjson::Value* id = Member(schema, "id");
        if (id != nullptr && id->IsString()) {
            std::string fragment;
            const std::string document = SchemaUri::SplitFragment(place.base, fragment);
            ids_.emplace(fragment.empty() ? document : place.base, place);
        }
        for (const char* keyword : SchemaPlaces::kMaps) {
            const rapidjson::Value* map = Member(schema, keyword);
            if (map != nullptr && map->IsObject()) {
                for (const auto& member : map->GetObject()) {
                    todo.push_back(Child(place, member.value, keyword, member.name));
                }
            }
        }
        for (const char* keyword : SchemaPlaces::kValues) {
            const rapidjson::Value* value = Member(schema, keyword);
            if (value != nullptr && value->IsObject()) {
                todo.push_back(Child(place, *value, keyword));
            }
        }
        for (const char* keyword : SchemaPlaces::kLists) {
            const rapidjson::Value* list = Member(schema, keyword);
            if (list != nullptr && list->IsArray()) {
                for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
                    todo.push_back(Child(place, (*list)[i], keyword, i));
                }
            }
        }
    }
}

// The node that validates like the schema at `place`: "$ref" chains are
// followed to their target (sibling keywords ignored); a reference that
// leaves the document or finds nothing is the empty schema (kNoSchema); a
// chain that comes back to itself becomes a node marked as looping.
int SchemaCompiler::NodeFor(const Place& place) {
    // Holds the "$ref" objects passed so far, both to notice a repeat and to give them all the
    // same result at the end.
    std::vector<const rapidjson::Value*> chain;
    Place current = place;
    int result = kNoSchema;
    while (true) {
        // The key is the address of the JSON value, so a schema reached by several paths or
        // references shares one node, which keeps the location of the first arrival.
        const auto cached = nodeOf_.find(current.value);
        if (cached != nodeOf_.end()) {
            result = cached->second;
            break;
        }
        if (!current.value->IsObject()) {
            break;
        }
        const rapidjson::Value* ref = Member(*current.value, "$ref");
        if (ref == nullptr || !ref->IsString()) {
            // Only the index and location are set here. Leaving the rest to the queue keeps nested
            // schemas from turning into deep recursion, and recording the index at once lets later
            // references find it.
            result = static_cast<int>(data_.nodes_.size());
            data_.nodes_.emplace_back();
            data_.nodes_.back().location = current.location;
            nodeOf_.emplace(current.value, result);
            pending_.emplace_back(result, current);
            break;
        }
        // For a -> b -> c -> b the chain holds a, b and c when b turns up again. One node with b's
        // location is made, and all three map to it, although a only leads into the cycle. This
        // node is not queued, so it stays without keywords or edges.
        if (std::find(chain.begin(), chain.end(), current.value) != chain.end()) {
            result = static_cast<int>(data_.nodes_.size());
            data_.nodes_.emplace_back();
            data_.nodes_.back().location = current.location;
            data_.nodes_.back().loops = true;
            break;
        }
        chain.push_back(current.value);
        Place target;
        if (!ResolveRef(current, ref->GetString(), target)) {
            break;
        }
        current = std::move(target);
    }
    // Caching the result for the whole chain means that later lookups of any holder end at once,
    // also when the result is kNoSchema. None of the holders can be in the map already, because
    // the lookup above would have ended the loop there.
    for (const rapidjson::Value* holder : chain) {
        nodeOf_.emplace(holder, result);
    }
    return result;
}

// Resolves against the base of the holder, which already includes an "id" written beside the
// "$ref". An exact match with a declared id is tried first; otherwise the URI is split and its
// fragment followed as a pointer from the schema registered for the document part, which can be a
// subschema with its own id and not just the root. `target` is assigned only on success.
bool SchemaCompiler::ResolveRef(const Place& holder, const std::string& ref, Place& target) const {
    const std::string uri = SchemaUri::Resolve(holder.base, ref);
    const auto exact = ids_.find(uri);
    if (exact != ids_.end()) {
        target = exact->second;
        return true;
    }
    std::string fragment;
    const auto document = ids_.find(SchemaUri::SplitFragment(uri, fragment));
    if (document == ids_.end()) {
        return false;  // another document: never fetched
    }
    // Decoding comes before the split at "/", so a percent-encoded slash separates tokens like a
    // plain one. A slash inside a member name has to be written as "~1", which is decoded per
    // token below.
    fragment = SchemaUri::PercentDecode(fragment);
    if (!fragment.empty() && fragment[0] != '/') {
        return false;  // a plain-name fragment that no "id" declares
    }
    Place current = document->second;
    // Position 0 is the leading "/", so tokens begin at 1. In "/definitions/a" (14 characters) the
    // first token spans 1 to 12, the second 13 to 14, and start = 15 ends the loop. The comparison
    // is <= so that a trailing "/" still yields its last, empty token, which names a member with
    // an empty key. An empty fragment skips the loop and selects the registered schema itself.
    std::size_t start = 1;
    while (start <= fragment.size() && !fragment.empty()) {
        const std::size_t end = std::min(fragment.find('/', start), fragment.size());
        const std::string token = UnescapeToken(fragment.substr(start, end - start));
        const rapidjson::Value& value = *current.value;
        if (value.IsObject()) {
            // StringRef does not copy, so `token` must live until the lookup is done; passing the
            // size also lets names with embedded zero characters match.
            const auto found = value.FindMember(rapidjson::StringRef(token.data(), token.size()));
            if (found == value.MemberEnd()) {
                return false;
            }
            std::string location = current.location;
            SchemaPointer::AppendToken(location, token.data(), token.size());
            // Going through Step for each token applies the "id" of every object on the way, so
            // the target ends up with the base URI that is in force at its position, not that of
            // the referring schema.
            current = Step(current, found->value, std::move(location));
        } else if (value.IsArray()) {
            rapidjson::SizeType index = 0;
            if (!ParseIndex(token, value.Size(), index)) {
                return false;
            }
            std::string location = current.location;
            SchemaPointer::AppendIndex(location, index);
            current = Step(current, value[index], std::move(location));
        } else {
            return false;
        }
        start = end + 1;
    }
    target = std::move(current);
    return true;
}

// The single place where depth grows and the base URI changes. The root has depth 1, so depth 1000
// passes and 1001 throws. An "id" is resolved against the parent's base; without one the base is
// inherited. Depth follows the position in the document: after a "$ref" it is that of the target,
// so recursive schemas do not add up.
SchemaCompiler::Place SchemaCompiler::Step(const Place& parent, const rapidjson::Value& value,
                                           std::string location) const {
    Place place{&value, std::move(location), parent.base, parent.depth + 1};
    if (place.depth > kMaxSchemaDepth) {
        throw std::runtime_error("Schema nested deeper than " + std::to_string(kMaxSchemaDepth) + " levels at " +
                                 place.location.substr(0, 200) + (place.location.size() > 200 ? "..." : "") + ".");
    }
    if (value.IsObject()) {
        const rapidjson::Value* id = Member(value, "id");
        if (id != nullptr && id->IsString()) {
            place.base = SchemaUri::Resolve(parent.base, id->GetString());
        }
    }
    return place;
}

// The keyword is appended without escaping, so it must be a plain name without "/" or "~".
SchemaCompiler::Place SchemaCompiler::Child(const Place& parent, const rapidjson::Value& value,
                                            const char* keyword) const {
    return Step(parent, value, parent.location + "/" + keyword);
}

// Builds a location such as "#/properties/a". Keyword and name together count as one level of
// depth, whereas ResolveRef counts each pointer token as a level of its own.
SchemaCompiler::Place SchemaCompiler::Child(const Place& parent, const rapidjson::Value& value, const char* keyword,
                                            const rapidjson::Value& name) const {
    std::string location = parent.location + "/" + keyword;
    SchemaPointer::AppendToken(location, name.GetString(), name.GetStringLength());
    return Step(parent, value, std::move(location));
}

SchemaCompiler::Place SchemaCompiler::Child(const Place& parent, const rapidjson::Value& value, const char* keyword,
                                            std::size_t index) const {
    std::string location = parent.location + "/" + keyword;
    SchemaPointer::AppendIndex(location, index);
    return Step(parent, value, std::move(location));
}

// Runs once per queued node. NodeFor has made sure that the value is an object without a string
// "$ref", so Member may be used on it freely.
void SchemaCompiler::CompileNode(int index, const Place& place) {
    // The reference stays in use while NodeFor appends further nodes, so the container behind
    // nodes_ must keep references to its elements valid when it grows at the end.
    SchemaNode& node = data_.nodes_[static_cast<std::size_t>(index)];
    const rapidjson::Value& schema = *place.value;
    const rapidjson::Value* type = Member(schema, "type");
    if (type != nullptr && type->IsString()) {
        node.types = TypeBit(*type);
    } else if (type != nullptr && type->IsArray()) {
        // Clears the default before collecting bits. Unknown names add nothing: ["string", "foo"]
        // gives kSchemaString alone, while an empty list or only unknown names gives 0. Without a
        // "type" keyword the default stays.
        node.types = 0;
        for (const auto& name : type->GetArray()) {
            node.types |= TypeBit(name);
        }
    }
    CompileNumbers(node, schema);
    CompileStrings(node, place);
    CompileArrays(node, place);
    CompileObjects(node, place);
    CompileCombinations(node, place);
    CompileUniqueMembers(node, schema);
    CompileRelations(node, schema);
    CompileModbusTag(node, schema);
    const rapidjson::Value* defaultValue = Member(schema, "default");
    // True only for a default that is a non-empty string; an empty string or a default of another
    // type counts as none.
    node.stringDefault = defaultValue != nullptr && defaultValue->IsString() && defaultValue->GetStringLength() > 0;
}

// Stores pointers to the JSON numbers instead of converting them, so integers too large for a
// double keep their exact value. The exclusive flags are read only beside a numeric limit, as they
// mean nothing without one, and a "multipleOf" of zero or below is left out.
void SchemaCompiler::CompileNumbers(SchemaNode& node, const rapidjson::Value& schema) {
    const rapidjson::Value* minimum = Member(schema, "minimum");
    if (minimum != nullptr && minimum->IsNumber()) {
        node.minimum = minimum;
        node.exclusiveMinimum = IsTrue(schema, "exclusiveMinimum");
    }
    const rapidjson::Value* maximum = Member(schema, "maximum");
    if (maximum != nullptr && maximum->IsNumber()) {
        node.maximum = maximum;
        node.exclusiveMaximum = IsTrue(schema, "exclusiveMaximum");
    }
    const rapidjson::Value* multipleOf = Member(schema, "multipleOf");
    if (multipleOf != nullptr && multipleOf->IsNumber() && multipleOf->GetDouble() > 0.0) {
        node.multipleOf = multipleOf;
    }
    // "modular" takes effect only as a non-negative integer; any other number
    // is accepted and never tested.
    const rapidjson::Value* modular = Member(schema, "modular");
    if (modular != nullptr && modular->IsUint64()) {
        node.modular = modular;
    }
}

void SchemaCompiler::CompileStrings(SchemaNode& node, const Place& place) {
    const rapidjson::Value& schema = *place.value;
    node.minLength = Count(schema, "minLength");
    node.maxLength = Count(schema, "maxLength");
    const rapidjson::Value* pattern = Member(schema, "pattern");
    if (pattern != nullptr && pattern->IsString()) {
        // The regular expression is built here, so a pattern that does not compile makes Compile
        // throw instead of failing during a later validation. The length is passed along because a
        // JSON string may contain zero characters.
        node.pattern = std::make_unique<SchemaRegex>(pattern->GetString(), pattern->GetStringLength(),
                                                     place.location + "/pattern");
    }
}

void SchemaCompiler::CompileArrays(SchemaNode& node, const Place& place) {
    const rapidjson::Value& schema = *place.value;
    const rapidjson::Value* items = Member(schema, "items");
    if (items != nullptr && items->IsObject()) {
        node.items = NodeFor(Child(place, *items, "items"));
    } else if (items != nullptr && items->IsArray()) {
        // An empty "items" array constrains nothing, "additionalItems" included.
        node.itemsTuple = CompileList(place, "items");
    }
    // Read whatever form "items" has. An object becomes a node and false forbids further elements;
    // true or any other value leaves the defaults.
    const rapidjson::Value* additional = Member(schema, "additionalItems");
    if (additional != nullptr && additional->IsObject()) {
        node.additionalItems = NodeFor(Child(place, *additional, "additionalItems"));
    } else if (additional != nullptr && additional->IsFalse()) {
        node.additionalItemsAllowed = false;
    }
    node.minItems = Count(schema, "minItems");
    node.maxItems = Count(schema, "maxItems");
    node.uniqueItems = IsTrue(schema, "uniqueItems");
}

// Known names come from "properties" (file order), then "required", then
// "dependencies"; this order is the order of the "missing" lists.
void SchemaCompiler::CompileObjects(SchemaNode& node, const Place& place) {
    const rapidjson::Value& schema = *place.value;
    const rapidjson::Value* properties = Member(schema, "properties");
    if (properties != nullptr && properties->IsObject()) {
        for (const auto& member : properties->GetObject()) {
            // The name is registered even if its value is not an object, so it still counts as a
            // known property. If "properties" repeats a name, PropertyAdd returns the same index
            // and the later object schema replaces the earlier one.
            const std::size_t index = PropertyAdd(node, member.name);
            if (member.value.IsObject()) {
                node.properties[index].schema = NodeFor(Child(place, member.value, "properties", member.name));
            }
        }
    }
    const rapidjson::Value* required = Member(schema, "required");
    if (required != nullptr && required->IsArray()) {
        for (const auto& name : required->GetArray()) {
            if (name.IsString()) {
                node.properties[PropertyAdd(node, name)].required = true;
                node.hasRequired = true;
            }
        }
    }
    const rapidjson::Value* dependencies = Member(schema, "dependencies");
    if (dependencies != nullptr && dependencies->IsObject()) {
        for (const auto& member : dependencies->GetObject()) {
            // Kept as an index, not a reference, because adding the target names below can make
            // node.properties grow and move.
            const std::size_t source = PropertyAdd(node, member.name);
            if (member.value.IsArray()) {
                std::vector<std::size_t> targets;
                for (const auto& name : member.value.GetArray()) {
                    if (name.IsString()) {
                        targets.push_back(PropertyAdd(node, name));
                    }
                }
                // Sorting by index puts the targets in the order of the known names and brings
                // duplicates together for removal. With known names a, b, c, the entry "a": ["c",
                // "b", "c"] collects 2, 1, 2 and ends as 1, 2.
                std::sort(targets.begin(), targets.end());
                targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
                // Set for an empty list too, so the flag says that a list was given, not that it
                // has targets.
                node.properties[source].hasDependencies = true;
                node.properties[source].dependencies = std::move(targets);
                node.hasDependencies = true;
            } else if (member.value.IsObject()) {
                node.properties[source].dependencySchema =
                    NodeFor(Child(place, member.value, "dependencies", member.name));
                node.hasDependencies = true;
            }
        }
    }
    const rapidjson::Value* patterns = Member(schema, "patternProperties");
    if (patterns != nullptr && patterns->IsObject()) {
        for (const auto& member : patterns->GetObject()) {
            std::string location = place.location + "/patternProperties";
            SchemaPointer::AppendToken(location, member.name.GetString(), member.name.GetStringLength());
            SchemaPatternProperty entry;
            entry.regex =
                std::make_unique<SchemaRegex>(member.name.GetString(), member.name.GetStringLength(), location);
            // A value that is not an object still leaves an entry with its regular expression, so
            // names matching it can be recognized although no subschema applies.
            if (member.value.IsObject()) {
                entry.schema = NodeFor(Child(place, member.value, "patternProperties", member.name));
            }
            node.patternProperties.push_back(std::move(entry));
        }
    }
    const rapidjson::Value* additional = Member(schema, "additionalProperties");
    if (additional != nullptr && additional->IsObject()) {
        node.additionalProperties = NodeFor(Child(place, *additional, "additionalProperties"));
        // Recorded separately because NodeFor may return kNoSchema, for example for an unresolved
        // "$ref"; the index alone could not tell that case from a missing keyword.
        node.additionalPropertiesSchema = true;
    } else if (additional != nullptr && additional->IsFalse()) {
        node.additionalPropertiesAllowed = false;
    }
    node.minProperties = Count(schema, "minProperties");
    node.maxProperties = Count(schema, "maxProperties");
}

void SchemaCompiler::CompileCombinations(SchemaNode& node, const Place& place) {
    const rapidjson::Value& schema = *place.value;
    const rapidjson::Value* values = Member(schema, "enum");
    if (values != nullptr && values->IsArray()) {
        // Set for an empty list as well, which tells "enum": [] apart from no "enum" at all.
        node.enumValues = values;
        for (const auto& value : values->GetArray()) {
            // Pairs each hash with the address of its value and sorts by hash, so candidates can
            // be found by binary search. Different values may share a hash and the order among
            // equals is unspecified, so a hit must still be confirmed by comparing the values.
            node.enumByHash.emplace_back(SchemaValueHash::Hash(value), &value);
        }
        std::sort(node.enumByHash.begin(), node.enumByHash.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The three lists are compiled in this fixed order, which also decides the order in which new
    // nodes get their indexes.
    node.allOf = CompileList(place, "allOf");
    node.anyOf = CompileList(place, "anyOf");
    node.oneOf = CompileList(place, "oneOf");
    const rapidjson::Value* notSchema = Member(schema, "not");
    if (notSchema != nullptr && notSchema->IsObject()) {
        node.notSchema = NodeFor(Child(place, *notSchema, "not"));
    }
}

// "unique_members": a list of member names is one group; a list of such
// lists is one group per entry. A malformed entry constrains nothing.
void SchemaCompiler::CompileUniqueMembers(SchemaNode& node, const rapidjson::Value& schema) {
    const rapidjson::Value* unique = Member(schema, "unique_members");
    if (unique == nullptr || !unique->IsArray() || unique->Empty()) {
        return;
    }
    auto group = [](const rapidjson::Value& names) {
        SchemaMemberGroup members;
        for (const auto& name : names.GetArray()) {
            if (!name.IsString()) {
                // One name that is not a string voids its whole group, since checking the
                // remaining names would be a different, stricter rule.
                return SchemaMemberGroup();
            }
            members.push_back(&name);
        }
        return members;
    };
    // The first entry alone decides the form. ["a", ["b"]] is read as one flat group and dropped
    // because of its second entry; [["a", "b"], "c"] is read as a list of groups, of which the
    // first remains.
    if ((*unique)[0].IsString()) {
        node.uniqueMembers.push_back(group(*unique));
    } else {
        for (const auto& entry : unique->GetArray()) {
            node.uniqueMembers.push_back(entry.IsArray() ? group(entry) : SchemaMemberGroup());
        }
    }
    // Removing empty groups shifts the later ones: in [[1], ["a"]] the group of "a" ends at index
    // 0. Unlike in the compiled relations, an index here is therefore not the position in the
    // schema.
    node.uniqueMembers.erase(std::remove_if(node.uniqueMembers.begin(), node.uniqueMembers.end(),
                                            [](const SchemaMemberGroup& members) { return members.empty(); }),
                             node.uniqueMembers.end());
}

// "member_relations": entries {"member", "compare", "other", "factor"}, the
// factor an optional [numerator, denominator] of positive integers. An entry
// that is malformed is left out (it would test nothing sound).
void SchemaCompiler::CompileRelations(SchemaNode& node, const rapidjson::Value& schema) {
    const rapidjson::Value* relations = Member(schema, "member_relations");
    if (relations == nullptr || !relations->IsArray()) {
        return;
    }
    static const std::pair<const char*, SchemaCompare> kCompares[] = {
        {"<", SchemaCompare::kLess},
        {"<=", SchemaCompare::kLessEqual},
        {">", SchemaCompare::kGreater},
        {">=", SchemaCompare::kGreaterEqual},
    };
    for (const auto& entry : relations->GetArray()) {
        SchemaRelation relation;
        // Member needs an object, so an entry of another kind gets null for each part and falls
        // into the malformed branch below. A missing and an unknown operator such as "==" both end
        // up as std::end(kCompares).
        const rapidjson::Value* compare = entry.IsObject() ? Member(entry, "compare") : nullptr;
        const auto known = compare == nullptr ? std::end(kCompares)
                                              : std::find_if(std::begin(kCompares), std::end(kCompares),
                                                             [&](const auto& c) { return *compare == c.first; });
        relation.member = entry.IsObject() ? Member(entry, "member") : nullptr;
        relation.other = entry.IsObject() ? Member(entry, "other") : nullptr;
        const rapidjson::Value* factor = entry.IsObject() ? Member(entry, "factor") : nullptr;
        // A missing factor is valid and leaves the defaults of SchemaRelation. A given one must
        // have two entries from 1 to 4294967295, the range of IsUint without zero; [0, 1], [1] or
        // [1.5, 2] spoils the entry.
        const bool factorValid =
            factor == nullptr || (factor->IsArray() && factor->Size() == 2 && (*factor)[0].IsUint() &&
                                  (*factor)[1].IsUint() && (*factor)[0].GetUint() > 0 && (*factor)[1].GetUint() > 0);
        if (known == std::end(kCompares) || relation.member == nullptr || !relation.member->IsString() ||
            relation.other == nullptr || !relation.other->IsString() || !factorValid) {
            // A null member is the mark of a left-out entry. `other` may still be set and
            // `compare` holds its default, so `member` must be tested before the rest is used.
            relation.member = nullptr;
        } else {
            relation.compare = known->second;
            if (factor != nullptr) {
                relation.numerator = (*factor)[0].GetUint();
                relation.denominator = (*factor)[1].GetUint();
            }
        }
        // A left-out entry keeps its place, so that an entry's index in the
        // compiled list is its index in the schema.
        node.relations.push_back(relation);
    }
}

// "modbus_tag": {"request", "job_request", "value_type", "value_bits",
// "bit_functions", "register_bits", optional "bit_select"}. Without its
// three member names and the width table it constrains nothing.
void SchemaCompiler::CompileModbusTag(SchemaNode& node, const rapidjson::Value& schema) {
    const rapidjson::Value* tag = Member(schema, "modbus_tag");
    if (tag == nullptr || !tag->IsObject()) {
        return;
    }
    // Gives null both for a missing part and for one that is not a string, so the check below
    // covers the two cases at once.
    auto text = [tag](const char* name) {
        const rapidjson::Value* value = Member(*tag, name);
        return value != nullptr && value->IsString() ? value : nullptr;
    };
    auto rule = std::make_unique<SchemaModbusTag>();
    rule->request = text("request");
    rule->jobRequest = text("job_request");
    rule->valueType = text("value_type");
    rule->bitSelect = text("bit_select");
    rule->valueBits = Member(*tag, "value_bits");
    // Returning here leaves node.modbusTag unset, so a half-filled rule never reaches the node.
    // "bit_select" may be null in a finished rule. The width table is only checked to be an
    // object; its entries are not looked at.
    if (rule->request == nullptr || rule->jobRequest == nullptr || rule->valueType == nullptr ||
        rule->valueBits == nullptr || !rule->valueBits->IsObject()) {
        return;
    }
    const rapidjson::Value* functions = Member(*tag, "bit_functions");
    if (functions != nullptr && functions->IsArray()) {
        for (const auto& function : functions->GetArray()) {
            // Entries that are not non-negative integers are skipped one by one; the others still
            // take effect.
            if (function.IsUint64()) {
                rule->bitFunctions.push_back(function.GetUint64());
            }
        }
    }
    const rapidjson::Value* registerBits = Member(*tag, "register_bits");
    // Zero, a missing keyword or another type keeps the default width of SchemaModbusTag.
    if (registerBits != nullptr && registerBits->IsUint64() && registerBits->GetUint64() > 0) {
        rule->registerBits = registerBits->GetUint64();
    }
    node.modbusTag = std::move(rule);
}

// Entries that are not objects stay in the list as kNoSchema, so a position in the result equals
// the position in the schema. A missing keyword or one that is not an array gives an empty list.
std::vector<int> SchemaCompiler::CompileList(const Place& place, const char* keyword) {
    std::vector<int> list;
    const rapidjson::Value* schemas = Member(*place.value, keyword);
    if (schemas != nullptr && schemas->IsArray()) {
        for (rapidjson::SizeType i = 0; i < schemas->Size(); ++i) {
            list.push_back(NodeFor(Child(place, (*schemas)[i], keyword, i)));
        }
    }
    return list;
}

// Returns the index of the name, adding it at the end if it is new, so the order of first calls
// fixes the order of the properties. The map key is a view and `name` is stored by address: both
// point into the schema document, so `name` must be a value of that document and not a temporary.
std::size_t SchemaCompiler::PropertyAdd(SchemaNode& node, const rapidjson::Value& name) {
    const std::string_view key(name.GetString(), name.GetStringLength());
    const auto found = node.propertyIndex.find(key);
    if (found != node.propertyIndex.end()) {
        return found->second;
    }
    node.properties.emplace_back();
    node.properties.back().name = &name;
    node.propertyIndex.emplace(key, node.properties.size() - 1);
    return node.properties.size() - 1;
}

// A node that can reach itself without moving to a member or element (through
// allOf, anyOf, oneOf, not or a dependency schema) would be validated against
// the same value for ever: Tarjan's algorithm finds those cycles, iteratively.
void SchemaCompiler::MarkLoops() {
    // The queue must be drained before this runs: a node that is not yet filled would show no
    // edges, and its cycles would be missed.
    const std::size_t count = data_.nodes_.size();
    std::vector<std::vector<int>> edges(count);
    for (std::size_t i = 0; i < count; ++i) {
        const SchemaNode& node = data_.nodes_[i];
        auto add = [&](int target) {
            if (target != kNoSchema) {
                edges[i].push_back(target);
            }
        };
        for (const auto* list : {&node.allOf, &node.anyOf, &node.oneOf}) {
            std::for_each(list->begin(), list->end(), add);
        }
        // Nodes for properties, items and the "additional" and pattern schemas are not added,
        // since they apply to a member or an element and the recursion ends with the data.
        add(node.notSchema);
        for (const SchemaProperty& property : node.properties) {
            add(property.dependencySchema);
        }
    }
    // An order of -1 means not visited. `low` is the smallest visit number known to be reachable
    // within the open component, and `stack` holds the nodes whose component is still open.
    std::vector<int> order(count, -1);
    std::vector<int> low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<int> stack;
    // Replaces the call stack of a recursive search: each entry is a node and the position of its
    // next edge to follow.
    std::vector<std::pair<int, std::size_t>> calls;
    int counter = 0;
    for (std::size_t start = 0; start < count; ++start) {
        if (order[start] >= 0) {
            continue;
        }
        calls.emplace_back(static_cast<int>(start), 0);
        while (!calls.empty()) {
            const int v = calls.back().first;
            // Refers into `calls`, so it must not be used after the emplace_back below, which can
            // move the entries. That is why the position is advanced before the push and the loop
            // then starts over.
            std::size_t& next = calls.back().second;
            if (next == 0 && order[v] < 0) {
                order[v] = low[v] = counter++;
                stack.push_back(v);
                onStack[v] = true;
            }
            if (next < edges[v].size()) {
                const int w = edges[v][next++];
                if (order[w] < 0) {
                    calls.emplace_back(w, 0);
                } else if (onStack[w]) {
                    // A visited node that is no longer on the stack belongs to a closed component
                    // and cannot lead back to v, so it must not lower low[v].
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            // Equality means that v is the first visited node of its component. If A has B in
            // "allOf" and B has A in "not", A gets number 0 and B 1; the edge back lowers low[B]
            // to 0, so B closes nothing. Back at A, 0 equals 0, and B and A are popped together
            // and marked.
            if (low[v] == order[v]) {
                std::vector<int> component;
                int w = -1;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = false;
                    component.push_back(w);
                } while (w != v);
                // A component of one node is a cycle only if the node has an edge to itself, as
                // with {"allOf": [{"$ref": "#"}]} at the root. A node that merely leads into a
                // cycle forms its own component and stays unmarked.
                const bool selfLoop = std::find(edges[v].begin(), edges[v].end(), v) != edges[v].end();
                if (component.size() > 1 || selfLoop) {
                    for (int member : component) {
                        // Flags are only ever set here, so the marks that NodeFor gave to circular
                        // "$ref" chains remain.
                        data_.nodes_[static_cast<std::size_t>(member)].loops = true;
                    }
                }
            }
            calls.pop_back();
            if (!calls.empty()) {
                const int parent = calls.back().first;
                // The step that a recursive version takes after its call returns: what v can
                // reach, its parent can reach too.
                low[parent] = std::min(low[parent], low[v]);
            }
        }
    }
}
