/*
 * Walks a JSON value and a compiled schema together, depth first, and returns the code of the
 * failure that ends the walk, or 0. Run resets the state and calls Check, which picks the checks
 * for the value's type; those call Check again for members and items, and the combining keywords
 * come last. A null report asks for the code alone, which lets branches be tried cheaply and run
 * again with a report once they matter. path_, values_, seen_ and depth_ act as stacks shared by
 * the nested calls, so a method that returns must leave them as it found them.
 */
#include "validation/SchemaRun.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "validation/ModbusRequest.h"
#include "validation/SchemaPointer.h"
#include "validation/SchemaValidator.h"
#include "validation/SchemaValueHash.h"

namespace {

// Nested checks (one per value and one per branch) beyond this many end
// validation with an error instead of exhausting the stack.
constexpr int kMaxDepth = 1000;

// How patternProperties combine with the property's other schema.
enum PatternMode { kPatternOnly, kPatternWithProperty, kPatternWithAdditional };

int Code(ValidateErrorCode code) {
    return static_cast<int>(code);
}

// True for -1 and 7, false for 7.0, which RapidJSON keeps as a double.
bool IsInteger(const rapidjson::Value& value) {
    return value.IsInt64() || value.IsUint64();
}

// -1, 0 or 1 as a is below, equal to or above b; exact when both are integers.
int Compare(const rapidjson::Value& a, const rapidjson::Value& b) {
    // With a double on either side both are compared as doubles, so large integers are rounded
    // first: 9007199254740993 compares equal to 9007199254740992.0.
    if (!IsInteger(a) || !IsInteger(b)) {
        const double x = a.GetDouble();
        const double y = b.GetDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.IsInt64() && b.IsInt64()) {
        return a.GetInt64() < b.GetInt64() ? -1 : (a.GetInt64() > b.GetInt64() ? 1 : 0);
    }
    // IsInt64 holds for every integer that fits the signed range, so two values failing it both
    // lie above 2^63 - 1 and can be read as unsigned.
    if (!a.IsInt64() && !b.IsInt64()) {
        return a.GetUint64() < b.GetUint64() ? -1 : (a.GetUint64() > b.GetUint64() ? 1 : 0);
    }
    return a.IsInt64() ? -1 : 1;  // the other one lies above the signed range
}

std::uint64_t Magnitude(const rapidjson::Value& integer) {
    if (integer.IsUint64()) {
        return integer.GetUint64();
    }
    const std::int64_t i = integer.GetInt64();
    // Unsigned subtraction wraps modulo 2^64: -5 is cast to 2^64 - 5, and 0 minus that is 5.
    // Negating the signed number instead would overflow at -2^63.
    return 0 - static_cast<std::uint64_t>(i);  // exact for the most negative value too
}

// Decimal texts such as 19.99 and 0.01 are not exact doubles, so their
// quotient lies up to about one rounding step (relative) off the integer it
// stands for; within two steps it counts as that integer.
bool IsMultiple(double value, double divisor) {
    const double quotient = std::fabs(value) / std::fabs(divisor);
    // A divisor of 0 gives infinity, or NaN for 0 / 0; neither counts as a multiple.
    if (!std::isfinite(quotient)) {
        return false;
    }
    // The tolerance grows with the quotient because rounding errors are relative: for 19.99 and
    // 0.01 it is about 2 * 2.2e-16 * 1999, or 9e-13. By contrast 0.5 / 0.2 gives 2.5, which is 0.5
    // away from an integer and fails. The lower bound of 1.0 keeps the tolerance from shrinking to
    // nothing for quotients near 0.
    return std::fabs(quotient - std::nearbyint(quotient)) <= 2 * DBL_EPSILON * std::max(1.0, quotient);
}

std::size_t CodePoints(const rapidjson::Value& text) {
    std::size_t count = 0;
    const char* s = text.GetString();
    for (rapidjson::SizeType i = 0; i < text.GetStringLength(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing. "é" is 0xC3 0xA9:
        // the first byte adds 1, the second 0, so its length is 1.
        count += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    }
    return count;
}

const char* TypeName(const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return "boolean";
    case rapidjson::kObjectType:
        return "object";
    case rapidjson::kArrayType:
        return "array";
    case rapidjson::kStringType:
        return "string";
    case rapidjson::kNumberType:
        // The same split as in CheckType: 5 is an "integer", 5.0 a "number".
        return value.IsDouble() ? "number" : "integer";
    }
    return "null";
}

// The naming members of the documents: a tag's workbook row is found by them.
const rapidjson::Value kDeviceAlias(rapidjson::StringRef("device_alias"));
const rapidjson::Value kSignalAlias(rapidjson::StringRef("signal_alias"));

// The text must be a string value. The view borrows its characters, so it must not outlive the
// value; the explicit length keeps embedded zero characters.
std::string_view ViewOf(const rapidjson::Value& text) {
    return std::string_view(text.GetString(), text.GetStringLength());
}

// The string member `name` of `object`, or null.
const rapidjson::Value* StringMember(const rapidjson::Value& object, const rapidjson::Value& name) {
    // RapidJSON looks up members in objects only, so callers must pass an object.
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsString() ? &found->value : nullptr;
}

// The values of the group's members in `item`; false when it lacks one.
bool GroupValues(const rapidjson::Value& item, const SchemaMemberGroup& group,
                 std::vector<const rapidjson::Value*>& values) {
    // The caller reuses one vector for all items. On success it runs parallel to the group,
    // values[k] belonging to group[k]; after a false return it may hold only part of the values
    // and must not be used.
    values.clear();
    if (!item.IsObject()) {
        return false;
    }
    for (const rapidjson::Value* name : group) {
        const auto found = item.FindMember(*name);
        if (found == item.MemberEnd()) {
            return false;
        }
        values.push_back(&found->value);
    }
    return true;
}

// The item must have every member of the group, because the lookup result is used without a test.
// CheckUniqueMembers meets this by recording only items that GroupValues accepted.
bool GroupEqual(const rapidjson::Value& item, const SchemaMemberGroup& group,
                const std::vector<const rapidjson::Value*>& values) {
    for (std::size_t k = 0; k < group.size(); ++k) {
        if (!SchemaValueHash::Equal(item.FindMember(*group[k])->value, *values[k])) {
            return false;
        }
    }
    return true;
}

// member <compare> other * numerator / denominator, exact for integers.
bool RelationHolds(const SchemaRelation& relation, const rapidjson::Value& member, const rapidjson::Value& other) {
    int order = 0;
    if (member.IsInt64() && other.IsInt64()) {
        // Both sides are multiplied out instead of dividing, so nothing is rounded, and a product
        // of two 64-bit numbers fits 128 bits. With a factor of 1/2 and kLessEqual, member 5
        // against other 10 compares 10 with 10 and holds; member 6 compares 12 with 10 and fails.
        // This keeps the order only for a positive denominator.
        const __int128 left = static_cast<__int128>(member.GetInt64()) * relation.denominator;
        const __int128 right = static_cast<__int128>(other.GetInt64()) * relation.numerator;
        order = left < right ? -1 : (left > right ? 1 : 0);
    } else {
        // Reached when a side is a double, but also for an integer above the signed 64-bit range,
        // which GetDouble may round.
        const long double left = static_cast<long double>(member.GetDouble()) * relation.denominator;
        const long double right = static_cast<long double>(other.GetDouble()) * relation.numerator;
        order = left < right ? -1 : (left > right ? 1 : 0);
    }
    switch (relation.compare) {
    case SchemaCompare::kLess:
        return order < 0;
    case SchemaCompare::kLessEqual:
        return order <= 0;
    case SchemaCompare::kGreater:
        return order > 0;
    case SchemaCompare::kGreaterEqual:
        return order >= 0;
    }
    return true;
}

}  // namespace

// The match data and the JIT stack are scratch space that is reused by each search, so a run
// serves one thread at a time. `cells` may be null; CheckModbusTag then leaves out its test of the
// selected bit.
SchemaRun::SchemaRun(const CompiledSchemaData& data, const SchemaRowCells* cells)
    : data_(data),
      match_(pcre2_match_data_create(1, nullptr)),
      jitStack_(pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr)),
      matchContext_(pcre2_match_context_create(nullptr)),
      cells_(cells) {
    if (match_ == nullptr || matchContext_ == nullptr) {
        throw std::bad_alloc();
    }
    // A missing JIT stack is tolerated: PCRE2 then uses its small default stack, and
    // SchemaRegex::Search turns to the interpreter when that runs out. With a null callback, PCRE2
    // takes the last argument itself as the stack.
    if (jitStack_ != nullptr) {
        pcre2_jit_stack_assign(matchContext_.get(), nullptr, jitStack_.get());
    }
}

SchemaRun::~SchemaRun() = default;

// The report must already be an object, since failures are added to it as members. With a sink,
// item errors are handed over and removed, so a result of 0 does not mean that every item passed.
int SchemaRun::Run(const Value& document, rapidjson::Document& report, const ItemErrorSink* itemSink) {
    // An earlier run that ended with an exception left its stacks partly filled, so they are
    // emptied here and not at the end.
    path_.clear();
    values_.clear();
    seen_.clear();
    depth_ = 0;
    // Entries are built with the report's own allocator, because RapidJSON moves values into their
    // parent without copying their memory.
    allocator_ = &report.GetAllocator();
    item_sink_ = itemSink;
    root_report_ = &report;
    return Check(data_.Root(), document, &report);
}

int SchemaRun::Check(int schema, const Value& value, Value* report) {
    // An absent schema accepts every value. CheckElement and CheckMember rely on this and pass
    // kNoSchema on without a test of their own.
    if (schema == kNoSchema) {
        return 0;
    }
    const SchemaNode& node = data_.Node(schema);
    // Tested only when the node is reached, so a loop in a part of the schema that no value leads
    // to does not disturb the run.
    if (node.loops) {
        throw std::runtime_error("Schema reference loop at " + node.location +
                                 ": its references never reach a schema that tests the value.");
    }
    // Branches of a combination count here although they add no step to path_, so the limit can be
    // met at a short path. The path is cut to 200 characters to keep the message readable for deep
    // documents.
    if (++depth_ > kMaxDepth) {
        const std::string where = InstanceRef();
        throw std::runtime_error("Validation stopped at " + where.substr(0, 200) + (where.size() > 200 ? "..." : "") +
                                 ": nesting deeper than " + std::to_string(kMaxDepth) + " levels.");
    }
    // Lets Enclosing look from a value to the objects around it. The entry is popped on return,
    // after the combinations have run.
    values_.push_back(&value);
    int code = 0;
    switch (value.GetType()) {
    case rapidjson::kNumberType:
        code = CheckNumber(node, value, report);
        break;
    case rapidjson::kStringType:
        code = CheckString(node, value, report);
        break;
    case rapidjson::kArrayType:
        code = CheckArray(node, value, report);
        break;
    case rapidjson::kObjectType:
        code = CheckObject(node, value, report);
        break;
    default:
        // Null and booleans have no keywords of their own beyond "type".
        code = CheckType(node, value, report);
        break;
    }
    // Combinations are tried only on a value that passed its own checks, so a value of the wrong
    // type is not reported for its "enum" as well.
    if (code == 0) {
        code = CheckCombinations(node, value, report);
    }
    values_.pop_back();
    --depth_;
    return code;
}

int SchemaRun::CheckType(const SchemaNode& node, const Value& value, Value* report) {
    unsigned allowed = 0;
    switch (value.GetType()) {
    case rapidjson::kNullType:
        allowed = kSchemaNull;
        break;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        allowed = kSchemaBoolean;
        break;
    case rapidjson::kObjectType:
        allowed = kSchemaObject;
        break;
    case rapidjson::kArrayType:
        allowed = kSchemaArray;
        break;
    case rapidjson::kStringType:
        allowed = kSchemaString;
        break;
    case rapidjson::kNumberType:
        // An integer satisfies both names, a double only "number": 5 passes a schema of type
        // "integer", while 5.0 does not.
        allowed = value.IsDouble() ? kSchemaNumber : kSchemaNumber | kSchemaInteger;
        break;
    }
    if ((node.types & allowed) != 0) {
        return 0;
    }
    // Leaving before the entry is built matters for trial runs: the report's pool allocator does
    // not give memory back piece by piece.
    if (report == nullptr) {
        return Code(ValidateErrorCode::kType);
    }
    static const std::pair<unsigned, const char*> kOrder[] = {
        {kSchemaNull, "null"},   {kSchemaBoolean, "boolean"}, {kSchemaObject, "object"},
        {kSchemaArray, "array"}, {kSchemaString, "string"},
    };
    Value expected(rapidjson::kArrayType);
    for (const auto& entry : kOrder) {
        if (node.types & entry.first) {
            expected.PushBack(rapidjson::StringRef(entry.second), *allocator_);
        }
    }
    // "number" already covers integers, so a schema that allows both lists only "number".
    if (node.types & kSchemaNumber) {
        expected.PushBack("number", *allocator_);
    } else if (node.types & kSchemaInteger) {
        expected.PushBack("integer", *allocator_);
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("expected", expected, *allocator_);
    entry.AddMember("actual", rapidjson::StringRef(TypeName(value)), *allocator_);
    return Fail(node, Code(ValidateErrorCode::kType), entry, report);
}

// Integers: type, minimum, maximum, multipleOf, modular. Floats: the same
// without modular.
int SchemaRun::CheckNumber(const SchemaNode& node, const Value& value, Value* report) {
    // Every later test asks for code == 0, so the first failure is kept and a number adds at most
    // one entry of its own.
    int code = CheckType(node, value, report);
    if (code == 0 && node.minimum != nullptr) {
        code = CheckLimit(node, value, true, report);
    }
    if (code == 0 && node.maximum != nullptr) {
        code = CheckLimit(node, value, false, report);
    }
    if (code == 0 && node.multipleOf != nullptr) {
        code = CheckMultipleOf(node, value, report);
    }
    // CheckModular reads the value as an integer, so a double must not get there, not even 4.0.
    if (code == 0 && node.modular != nullptr && !value.IsDouble()) {
        code = CheckModular(node, value, report);
    }
    return code;
}

int SchemaRun::CheckLimit(const SchemaNode& node, const Value& value, bool isMinimum, Value* report) {
    const Value& limit = isMinimum ? *node.minimum : *node.maximum;
    const bool exclusive = isMinimum ? node.exclusiveMinimum : node.exclusiveMaximum;
    // The sign is flipped for a maximum, so that a positive order means "within the limit" in both
    // cases. For a maximum of 10, the value 12 compares as 1, becomes -1 and fails; 10 gives 0 and
    // fails only when the limit is exclusive.
    const int order = Compare(value, limit) * (isMinimum ? 1 : -1);
    if (order > 0 || (order == 0 && !exclusive)) {
        return 0;
    }
    const int code = isMinimum ? Code(exclusive ? ValidateErrorCode::kExclusiveMinimum : ValidateErrorCode::kMinimum)
                               : Code(exclusive ? ValidateErrorCode::kExclusiveMaximum : ValidateErrorCode::kMaximum);
    if (report == nullptr) {
        return code;
    }
    Value entry(rapidjson::kObjectType);
    // Against a floating-point limit an integer is compared, and shown, as a double.
    entry.AddMember("actual", limit.IsDouble() ? Value(value.GetDouble()) : Copy(value), *allocator_);
    entry.AddMember("expected", Copy(limit), *allocator_);
    if (exclusive) {
        entry.AddMember(rapidjson::StringRef(isMinimum ? "exclusiveMinimum" : "exclusiveMaximum"), true, *allocator_);
    }
    return Fail(node, code, entry, report);
}

int SchemaRun::CheckMultipleOf(const SchemaNode& node, const Value& value, Value* report) {
    const Value& divisor = *node.multipleOf;
    // Integers take the remainder of magnitudes, as the sign has no say in it: -15 is a multiple
    // of 5, and -12 leaves 2. The divisor must not be 0 here. A negative integer divisor is not a
    // Uint64 and goes through IsMultiple as a double.
    const bool exact = IsInteger(value) && divisor.IsUint64();
    if (exact ? Magnitude(value) % divisor.GetUint64() == 0 : IsMultiple(value.GetDouble(), divisor.GetDouble())) {
        return 0;
    }
    if (report == nullptr) {
        return Code(ValidateErrorCode::kMultipleOf);
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("actual", exact ? Copy(value) : Value(value.GetDouble()), *allocator_);
    entry.AddMember("expected", Copy(divisor), *allocator_);
    return Fail(node, Code(ValidateErrorCode::kMultipleOf), entry, report);
}

// The instance must divide the schema's number; 0 divides nothing.
int SchemaRun::CheckModular(const SchemaNode& node, const Value& value, Value* report) {
    // With 12 in the schema, 4 and -4 pass, while 5 fails because 12 % 5 is 2. The test for 0 has
    // to come first, since a remainder by 0 is undefined.
    const std::uint64_t divisor = Magnitude(value);
    if (divisor != 0 && node.modular->GetUint64() % divisor == 0) {
        return 0;
    }
    if (report == nullptr) {
        return Code(ValidateErrorCode::kModular);
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("actual", Copy(value), *allocator_);
    entry.AddMember("expected", Copy(*node.modular), *allocator_);
    return Fail(node, Code(ValidateErrorCode::kModular), entry, report);
}

int SchemaRun::CheckString(const SchemaNode& node, const Value& value, Value* report) {
    int code = CheckType(node, value, report);
    if (code != 0) {
        return code;
    }
    // CodePoints reads the whole text, so it is called only when there is a limit to compare with.
    if (node.minLength.present || node.maxLength.present) {
        code = CheckCount(node, CodePoints(value), &value, node.minLength, ValidateErrorCode::kMinLength,
                          node.maxLength, ValidateErrorCode::kMaxLength, report);
        if (code != 0) {
            return code;
        }
    }
    // Search answers false for malformed UTF-8 too, so such a text fails every pattern, even one
    // that would match everything.
    if (node.pattern &&
        !node.pattern->Search(value.GetString(), value.GetStringLength(), match_.get(), matchContext_.get())) {
        if (report == nullptr) {
            return Code(ValidateErrorCode::kPattern);
        }
        Value entry(rapidjson::kObjectType);
        entry.AddMember("actual", Copy(value), *allocator_);
        return Fail(node, Code(ValidateErrorCode::kPattern), entry, report);
    }
    return 0;
}

// Type first; then each element (additionalItems before it, uniqueItems
// after it); then minItems and maxItems.
int SchemaRun::CheckArray(const SchemaNode& node, const Value& value, Value* report) {
    int code = CheckType(node, value, report);
    // Maps the hash of each accepted item to its index; a multimap, because different values may
    // share a hash. It stays empty unless "uniqueItems" is set.
    std::unordered_multimap<std::size_t, rapidjson::SizeType> hashes;
    for (rapidjson::SizeType i = 0; code == 0 && i < value.Size(); ++i) {
        code = CheckElement(node, value, i, report);
        // Only the run's own report takes item errors: inside a branch of a
        // combination the item's outcome decides the branch.
        if (code != 0 && item_sink_ != nullptr && report == root_report_ && report->MemberCount() != 0) {
            (*item_sink_)(code, *report);
            // Emptying the report lets the next item start afresh, and clearing the code keeps the
            // loop and the later count checks going. The failed item skips CheckUnique, so it is
            // never recorded or named as a duplicate. The report pointer passes unchanged through
            // members and items, so the innermost array around an error hands it over.
            report->RemoveAllMembers();
            code = 0;
            continue;
        }
        // A duplicate found here ends this array's loop without going to the sink at this level;
        // only an enclosing array, for which this one lies inside an item, may still hand it over.
        if (code == 0 && node.uniqueItems) {
            code = CheckUnique(node, value, i, hashes, report);
        }
    }
    if (code != 0) {
        return code;
    }
    // All items count, including those whose errors went to the sink.
    code = CheckCount(node, value.Size(), nullptr, node.minItems, ValidateErrorCode::kMinItems, node.maxItems,
                      ValidateErrorCode::kMaxItems, report);
    if (code == 0 && !node.uniqueMembers.empty()) {
        code = CheckUniqueMembers(node, value, report);
    }
    return code;
}

// Per group: the items holding every member of it, compared by those
// members' values (as "enum" compares); the first repeated item fails.
int SchemaRun::CheckUniqueMembers(const SchemaNode& node, const Value& array, Value* report) {
    std::vector<const Value*> values;
    for (const SchemaMemberGroup& group : node.uniqueMembers) {
        // A fresh table per group: items may repeat the values of one group as long as they differ
        // in each other group taken by itself.
        std::unordered_multimap<std::size_t, rapidjson::SizeType> hashes;
        hashes.reserve(array.Size());
        for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
            // An item that is no object or lacks a member is left out, so two items that both lack
            // it do not clash.
            if (!GroupValues(array[i], group, values)) {
                continue;
            }
            std::size_t hash = 0;
            for (const Value* value : values) {
                // The multiplication makes the order of members count: for values a and b the
                // result is H(a) * 1000003 ^ H(b), so swapped values normally land elsewhere. A
                // chance collision does no harm, as GroupEqual decides.
                hash = hash * 1000003u ^ SchemaValueHash::Hash(*value);
            }
            const auto range = hashes.equal_range(hash);
            for (auto it = range.first; it != range.second; ++it) {
                if (!GroupEqual(array[it->second], group, values)) {
                    continue;
                }
                if (report == nullptr) {
                    return Code(ValidateErrorCode::kUniqueMembers);
                }
                Value duplicates(rapidjson::kArrayType);
                // The earlier index comes first: if item 5 repeats item 2, the report shows [2,
                // 5].
                duplicates.PushBack(it->second, *allocator_).PushBack(i, *allocator_);
                Value members(rapidjson::kArrayType);
                for (const Value* name : group) {
                    members.PushBack(Copy(*name), *allocator_);
                }
                Value entry(rapidjson::kObjectType);
                entry.AddMember("duplicates", duplicates, *allocator_);
                entry.AddMember("members", members, *allocator_);
                return Fail(node, Code(ValidateErrorCode::kUniqueMembers), entry, report);
            }
            hashes.emplace(hash, i);
        }
    }
    return 0;
}

// Element `index` against the earlier ones, which are pairwise distinct.
int SchemaRun::CheckUnique(const SchemaNode& node, const Value& array, rapidjson::SizeType index,
                           std::unordered_multimap<std::size_t, rapidjson::SizeType>& hashes, Value* report) {
    // Must be called with rising indices and one table per array. Only candidates of equal hash
    // are compared in full, which spares comparing each item with all earlier ones.
    const std::size_t hash = SchemaValueHash::Hash(array[index]);
    const auto range = hashes.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (!SchemaValueHash::Equal(array[it->second], array[index])) {
            continue;
        }
        if (report == nullptr) {
            return Code(ValidateErrorCode::kUniqueItems);
        }
        Value duplicates(rapidjson::kArrayType);
        duplicates.PushBack(it->second, *allocator_).PushBack(index, *allocator_);
        Value entry(rapidjson::kObjectType);
        entry.AddMember("duplicates", duplicates, *allocator_);
        return Fail(node, Code(ValidateErrorCode::kUniqueItems), entry, report);
    }
    // Recorded only after no equal item was found, which keeps the table's items pairwise
    // distinct.
    hashes.emplace(hash, index);
    return 0;
}

// A length or count against its lower, then its upper limit; "actual" is
// `text` (for string lengths) or the count.
int SchemaRun::CheckCount(const SchemaNode& node, std::uint64_t count, const Value* text, const SchemaCount& minimum,
                          ValidateErrorCode tooFew, const SchemaCount& maximum, ValidateErrorCode tooMany,
                          Value* report) {
    // Both limits are inclusive. With 2 and 4, a count of 1 gives `tooFew` with 2 as "expected",
    // and 5 gives `tooMany` with 4. If the limits contradict each other, the lower one is
    // reported.
    const bool below = minimum.present && count < minimum.value;
    if (!below && !(maximum.present && count > maximum.value)) {
        return 0;
    }
    const int code = Code(below ? tooFew : tooMany);
    if (report == nullptr) {
        return code;
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("actual", text != nullptr ? Copy(*text) : Value(count), *allocator_);
    entry.AddMember("expected", Value(below ? minimum.value : maximum.value), *allocator_);
    return Fail(node, code, entry, report);
}

int SchemaRun::CheckElement(const SchemaNode& node, const Value& array, rapidjson::SizeType index, Value* report) {
    int schema = node.items;
    // With a tuple of two schemas, items 0 and 1 use their own, and items from 2 on fall under
    // "additionalItems": its schema if there is one, else a refusal when they are not allowed.
    if (!node.itemsTuple.empty()) {
        if (index < node.itemsTuple.size()) {
            schema = node.itemsTuple[index];
        } else if (node.additionalItems != kNoSchema) {
            schema = node.additionalItems;
        } else if (!node.additionalItemsAllowed) {
            if (report == nullptr) {
                return Code(ValidateErrorCode::kAdditionalItems);
            }
            Value entry(rapidjson::kObjectType);
            // No step has been pushed for the item yet, so "instanceRef" names the array and
            // "disallowed" holds the index.
            entry.AddMember("disallowed", index, *allocator_);
            return Fail(node, Code(ValidateErrorCode::kAdditionalItems), entry, report);
        }
    }
    // The null key marks the step as an index; InstanceRef tells the two kinds of step apart by
    // it.
    path_.push_back(PathStep{nullptr, 0, index});
    const int code = Check(schema, array[index], report);
    path_.pop_back();
    return code;
}

// Type first; then each member (its name against additionalProperties before
// its value); then required, minProperties, maxProperties, dependencies.
int SchemaRun::CheckObject(const SchemaNode& node, const Value& value, Value* report) {
    int code = CheckType(node, value, report);
    if (code != 0) {
        return code;
    }
    // Each object being checked owns one stretch of flags in seen_, one per known property,
    // starting at this offset: an outer object with 3 properties may hold 0 to 2, and an object
    // nested in it then starts at 3. The offset is passed on, not a pointer, because nested
    // objects resize the vector and may move it.
    const std::size_t seen = seen_.size();
    seen_.resize(seen + node.properties.size(), 0);
    for (const auto& member : value.GetObject()) {
        code = CheckMember(node, member, seen, report);
        if (code != 0) {
            // Leaves the loop instead of returning, so that the flags are still given back below.
            break;
        }
    }
    if (code == 0 && node.hasRequired) {
        code = CheckRequired(node, seen, report);
    }
    if (code == 0) {
        // A name that occurs twice in the document counts twice, as RapidJSON keeps both members.
        code = CheckCount(node, value.MemberCount(), nullptr, node.minProperties, ValidateErrorCode::kMinProperties,
                          node.maxProperties, ValidateErrorCode::kMaxProperties, report);
    }
    if (code == 0 && node.hasDependencies) {
        code = CheckDependencies(node, value, seen, report);
    }
    // Every result passes through here, failures included; otherwise the enclosing object would
    // keep stray flags above its own. What follows no longer needs them.
    seen_.resize(seen);
    if (code == 0 && !node.relations.empty()) {
        code = CheckRelations(node, value, report);
    }
    if (code == 0 && node.modbusTag) {
        code = CheckModbusTag(node, value, report);
    }
    return code;
}

int SchemaRun::CheckMember(const SchemaNode& node, const Value::Member& member, std::size_t seen, Value* report) {
    const std::string_view name(member.name.GetString(), member.name.GetStringLength());
    const auto known = node.propertyIndex.find(name);
    if (known != node.propertyIndex.end()) {
        // Set whether or not the value turns out valid, since "required" and "dependencies" ask
        // only for presence.
        seen_[seen + known->second] = 1;
    }
    // A name may match several patterns, and each one's schema applies: "a1" matches both "^a" and
    // "1$".
    std::vector<int> patterns;
    for (const SchemaPatternProperty& pattern : node.patternProperties) {
        if (pattern.regex->Search(name.data(), name.size(), match_.get(), matchContext_.get())) {
            patterns.push_back(pattern.schema);
        }
    }
    int schema = kNoSchema;
    int mode = kPatternOnly;
    // Names that appear only in "required" or "dependencies" are known as well. They have no
    // schema, so their value passes here and "additionalProperties" is not consulted.
    if (known != node.propertyIndex.end()) {
        schema = node.properties[known->second].schema;
        mode = kPatternWithProperty;
    } else if (node.additionalPropertiesSchema) {
        schema = node.additionalProperties;
        mode = kPatternWithAdditional;
    } else if (!node.additionalPropertiesAllowed && patterns.empty()) {
        if (report == nullptr) {
            return Code(ValidateErrorCode::kAdditionalProperties);
        }
        Value entry(rapidjson::kObjectType);
        entry.AddMember("disallowed", Copy(member.name), *allocator_);
        return Fail(node, Code(ValidateErrorCode::kAdditionalProperties), entry, report);
    }
    path_.push_back(PathStep{member.name.GetString(), member.name.GetStringLength(), 0});
    const int code = patterns.empty() ? Check(schema, member.value, report)
                                      : CheckPatternMember(member.value, patterns, schema, mode, report);
    path_.pop_back();
    return code;
}

// A member whose name matches patternProperties is validated by those
// schemas and by its property or additionalProperties schema. It fails when
// a pattern schema fails (and, with a property, when the property's schema
// fails); with an additionalProperties schema only when both kinds fail.
// The report merges the failing schemas' reports.
int SchemaRun::CheckPatternMember(const Value& value, const std::vector<int>& schemas, int other, int mode,
                                  Value* report) {
    // First a trial without reports; the schemas run again for their reports only when the member
    // fails.
    const bool patternsValid =
        std::all_of(schemas.begin(), schemas.end(), [&](int schema) { return Valid(schema, value); });
    const bool otherValid = mode == kPatternOnly || Valid(other, value);
    // If a pattern schema fails and the other one passes, the member is accepted when the other is
    // the additionalProperties schema, but refused when it belongs to the property.
    const bool fails = mode == kPatternWithAdditional ? !patternsValid && !otherValid : !patternsValid || !otherValid;
    if (!fails) {
        return 0;
    }
    if (report != nullptr) {
        for (int schema : schemas) {
            // A schema that passes yields an empty report and merges nothing, so the failing ones
            // need not be picked out first.
            Value branch = BranchReport(schema, value);
            Merge(*report, branch);
        }
        if (mode != kPatternOnly) {
            Value branch = BranchReport(other, value);
            Merge(*report, branch);
        }
    }
    // The report gets no entry for this code itself: it holds the merged keyword entries of the
    // schemas that failed.
    return Code(ValidateErrorCode::kPatternProperties);
}

// Missing names in the schema's property order; a property whose schema has
// a non-empty string "default" is not missing.
int SchemaRun::CheckRequired(const SchemaNode& node, std::size_t seen, Value* report) {
    Value missing(rapidjson::kArrayType);
    bool any = false;
    for (std::size_t i = 0; i < node.properties.size(); ++i) {
        const SchemaProperty& property = node.properties[i];
        // The test for kNoSchema must stand before Node, which would otherwise index with -1.
        if (!property.required || seen_[seen + i] != 0 ||
            (property.schema != kNoSchema && data_.Node(property.schema).stringDefault)) {
            continue;
        }
        any = true;
        // One missing name settles the code, so the rest are gathered only for a report.
        if (report == nullptr) {
            break;
        }
        missing.PushBack(Copy(*property.name), *allocator_);
    }
    if (!any || report == nullptr) {
        return any ? Code(ValidateErrorCode::kRequired) : 0;
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("missing", missing, *allocator_);
    return Fail(node, Code(ValidateErrorCode::kRequired), entry, report);
}

// Every dependency of a present property is tested; the report's "errors"
// holds one entry per failed one, keyed by the property's name.
int SchemaRun::CheckDependencies(const SchemaNode& node, const Value& value, std::size_t seen, Value* report) {
    Value errors(rapidjson::kObjectType);
    bool failed = false;
    for (std::size_t i = 0; i < node.properties.size(); ++i) {
        const SchemaProperty& property = node.properties[i];
        // An absent property demands nothing, whatever it lists.
        if (seen_[seen + i] == 0) {
            continue;
        }
        Value missing(rapidjson::kArrayType);
        if (property.hasDependencies) {
            // If "a" depends on "b" and "c", the object {"a": 1, "b": 2} gives "missing": ["c"].
            // The targets are property indices, so presence is read from the flags without a
            // lookup by name.
            for (std::size_t target : property.dependencies) {
                if (seen_[seen + target] == 0) {
                    failed = true;
                    if (report == nullptr) {
                        return Code(ValidateErrorCode::kDependencies);
                    }
                    missing.PushBack(Copy(*node.properties[target].name), *allocator_);
                }
            }
        }
        if (!missing.Empty()) {
            // Points at the entry of the keyword, such as "#/dependencies/a". Fail would write the
            // location of the whole node, so this inner entry is completed by hand.
            std::string location = node.location + "/dependencies";
            SchemaPointer::AppendToken(location, property.name->GetString(), property.name->GetStringLength());
            Value required(rapidjson::kObjectType);
            required.AddMember("missing", missing, *allocator_);
            required.AddMember("errorCode", Code(ValidateErrorCode::kRequired), *allocator_);
            required.AddMember("instanceRef", Text(InstanceRef()), *allocator_);
            required.AddMember("schemaRef", Text(location), *allocator_);
            Value entry(rapidjson::kObjectType);
            entry.AddMember("required", required, *allocator_);
            errors.AddMember(Copy(*property.name), entry, *allocator_);
        }
        // The schema form tests the whole object, not the property's value. Flags of the nested
        // check are stacked above this object's, so its own stay intact.
        if (property.dependencySchema != kNoSchema && !Valid(property.dependencySchema, value)) {
            failed = true;
            if (report == nullptr) {
                return Code(ValidateErrorCode::kDependencies);
            }
            errors.AddMember(Copy(*property.name), BranchReport(property.dependencySchema, value), *allocator_);
        }
    }
    if (!failed) {
        return 0;
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("errors", errors, *allocator_);
    return Fail(node, Code(ValidateErrorCode::kDependencies), entry, report);
}

// Each relation whose two members are numbers; the report names the member
// on the left, and the relation by its index in the schema's list.
int SchemaRun::CheckRelations(const SchemaNode& node, const Value& object, Value* report) {
    for (std::size_t i = 0; i < node.relations.size(); ++i) {
        const SchemaRelation& relation = node.relations[i];
        // An entry without a member is passed over but keeps its place, so "relation" in the
        // report still counts along the schema's list.
        if (relation.member == nullptr) {
            continue;
        }
        const auto member = object.FindMember(*relation.member);
        const auto other = object.FindMember(*relation.other);
        // Absent members and values that are not numbers are left to other keywords such as
        // "required" and "type"; the relation then counts as met.
        if (member == object.MemberEnd() || other == object.MemberEnd() || !member->value.IsNumber() ||
            !other->value.IsNumber() || RelationHolds(relation, member->value, other->value)) {
            continue;
        }
        if (report == nullptr) {
            return Code(ValidateErrorCode::kMemberRelations);
        }
        Value entry(rapidjson::kObjectType);
        entry.AddMember("actual", Copy(member->value), *allocator_);
        entry.AddMember("other", Copy(*relation.other), *allocator_);
        entry.AddMember("otherValue", Copy(other->value), *allocator_);
        entry.AddMember("relation", static_cast<std::uint64_t>(i), *allocator_);
        // The step is pushed only for the report, so that "instanceRef" names the left member and
        // not the object, and popped again before returning.
        path_.push_back(PathStep{member->name.GetString(), member->name.GetStringLength(), 0});
        const int code = Fail(node, Code(ValidateErrorCode::kMemberRelations), entry, report);
        path_.pop_back();
        return code;
    }
    return 0;
}

// A tag's request against its job's (same function, units inside), its value
// type's width against the request's quantity, and the bit it selects (a cell
// of its workbook row) against that width, in this order.
int SchemaRun::CheckModbusTag(const SchemaNode& node, const Value& tag, Value* report) {
    const SchemaModbusTag& rule = *node.modbusTag;
    std::size_t jobDepth = 0;
    const Value* job = Enclosing(*rule.jobRequest, jobDepth);
    const Value* tagText = StringMember(tag, *rule.request);
    const Value* jobText = job == nullptr ? nullptr : StringMember(*job, *rule.jobRequest);
    ModbusRequest request;
    ModbusRequest jobRequest;
    // The null tests stand before the texts are read. If one is missing or does not parse, the
    // tests that need the request are skipped, but the selected bit is still tested below.
    const bool parsed = tagText != nullptr && jobText != nullptr && ModbusRequest::Parse(ViewOf(*tagText), request) &&
                        ModbusRequest::Parse(ViewOf(*jobText), jobRequest);
    if (parsed && (request.function != jobRequest.function || !request.LiesInside(jobRequest))) {
        if (report == nullptr) {
            return Code(ValidateErrorCode::kModbusTag);
        }
        std::string jobRef = InstanceRef(jobDepth);
        SchemaPointer::AppendToken(jobRef, rule.jobRequest->GetString(), rule.jobRequest->GetStringLength());
        Value entry(rapidjson::kObjectType);
        entry.AddMember("actual", Copy(*tagText), *allocator_);
        entry.AddMember("expected", Copy(*jobText), *allocator_);
        entry.AddMember("jobRef", Text(jobRef), *allocator_);
        const char* fault = request.function != jobRequest.function ? "function" : "outside";
        return ModbusTagFail(node, fault, rule.request, entry, report);
    }
    const Value* type = StringMember(tag, *rule.valueType);
    // A value type that the table does not list, or lists without an unsigned width, has nothing
    // to be measured against, so both remaining tests are dropped.
    const auto bits = type == nullptr ? rule.valueBits->MemberEnd() : rule.valueBits->FindMember(*type);
    if (bits == rule.valueBits->MemberEnd() || !bits->value.IsUint64()) {
        return 0;
    }
    const std::uint64_t width = bits->value.GetUint64();
    // If nothing was parsed this looks at a default request, which does no harm: unitBits is used
    // only where `parsed` holds.
    const bool countsBits =
        std::find(rule.bitFunctions.begin(), rule.bitFunctions.end(), request.function) != rule.bitFunctions.end();
    const std::uint64_t unitBits = countsBits ? 1 : rule.registerBits;
    // With 16-bit units, a 32-bit type needs a quantity of 2; a quantity of 1 yields 16 and fails.
    // For a function that counts bits, a 1-bit type needs a quantity of 1.
    if (parsed && width != request.quantity * unitBits) {
        if (report == nullptr) {
            return Code(ValidateErrorCode::kModbusTag);
        }
        Value entry(rapidjson::kObjectType);
        entry.AddMember("actual", Copy(*type), *allocator_);
        entry.AddMember("valueBits", width, *allocator_);
        entry.AddMember("quantity", request.quantity, *allocator_);
        entry.AddMember("unitBits", unitBits, *allocator_);
        return ModbusTagFail(node, "quantity", rule.valueType, entry, report);
    }
    if (rule.bitSelect == nullptr || cells_ == nullptr) {
        return 0;
    }
    std::size_t deviceDepth = 0;
    const Value* device = Enclosing(kDeviceAlias, deviceDepth);
    const Value* deviceAlias = device == nullptr ? nullptr : StringMember(*device, kDeviceAlias);
    const Value* signalAlias = StringMember(tag, kSignalAlias);
    if (deviceAlias == nullptr || signalAlias == nullptr) {
        return 0;
    }
    const std::string column(ViewOf(*rule.bitSelect));
    const std::optional<std::string_view> cell =
        cells_->SignalCell(ViewOf(*deviceAlias), ViewOf(*signalAlias), column);
    // Bits are counted from 0, so for a width of 16 the cells "0" to "15" pass and "16" fails. The
    // order protects std::stoull, which throws on text that is not a number or is too large: only
    // one to nine decimal digits reach it. Other cells are not judged here.
    if (!cell || cell->empty() || cell->size() > 9 ||
        cell->find_first_not_of("0123456789") != std::string_view::npos || std::stoull(std::string(*cell)) < width) {
        return 0;
    }
    if (report == nullptr) {
        return Code(ValidateErrorCode::kModbusTag);
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("actual", Text(*cell), *allocator_);
    entry.AddMember("column", Copy(*rule.bitSelect), *allocator_);
    entry.AddMember("valueType", Copy(*type), *allocator_);
    entry.AddMember("valueBits", width, *allocator_);
    // The cell belongs to the workbook row and not to the document, so the report names the tag as
    // a whole.
    return ModbusTagFail(node, "bit_select", nullptr, entry, report);
}

// Adds the fault's name to `entry` and reports it at `member` of the tag (or
// at the tag itself).
int SchemaRun::ModbusTagFail(const SchemaNode& node, const char* fault, const Value* member, Value& entry,
                             Value* report) {
    // StringRef stores only the pointer, so `fault` must outlive the report; the callers pass
    // literals.
    entry.AddMember("fault", rapidjson::StringRef(fault), *allocator_);
    if (member != nullptr) {
        path_.push_back(PathStep{member->GetString(), member->GetStringLength(), 0});
    }
    const int code = Fail(node, Code(ValidateErrorCode::kModbusTag), entry, report);
    if (member != nullptr) {
        path_.pop_back();
    }
    return code;
}

// After a value's own checks: enum, allOf, anyOf, oneOf, not.
int SchemaRun::CheckCombinations(const SchemaNode& node, const Value& value, Value* report) {
    if (node.enumValues != nullptr) {
        const std::size_t hash = SchemaValueHash::Hash(value);
        // enumByHash is sorted by hash, so the search lands on the first entry with this hash, and
        // the loop then compares each one sharing it. An empty list finds nothing and fails the
        // value.
        auto it = std::lower_bound(node.enumByHash.begin(), node.enumByHash.end(), hash,
                                   [](const auto& entry, std::size_t h) { return entry.first < h; });
        bool found = false;
        for (; !found && it != node.enumByHash.end() && it->first == hash; ++it) {
            found = SchemaValueHash::Equal(*it->second, value);
        }
        if (!found) {
            Value entry(rapidjson::kObjectType);
            return Fail(node, Code(ValidateErrorCode::kEnum), entry, report);
        }
    }
    if (!node.allOf.empty() &&
        !std::all_of(node.allOf.begin(), node.allOf.end(), [&](int schema) { return Valid(schema, value); })) {
        // The branches passed or failed in the trial without reports; CheckBranches runs them
        // again to collect the details.
        return CheckBranches(node, value, node.allOf, Code(ValidateErrorCode::kAllOf), report);
    }
    if (!node.anyOf.empty() &&
        std::none_of(node.anyOf.begin(), node.anyOf.end(), [&](int schema) { return Valid(schema, value); })) {
        return CheckBranches(node, value, node.anyOf, Code(ValidateErrorCode::kAnyOf), report);
    }
    if (!node.oneOf.empty()) {
        int matches = 0;
        // Two matches already decide the failure, so the rest are not tried. No match and more
        // than one match carry different codes.
        for (auto it = node.oneOf.begin(); matches < 2 && it != node.oneOf.end(); ++it) {
            matches += Valid(*it, value) ? 1 : 0;
        }
        if (matches != 1) {
            const ValidateErrorCode code = matches == 0 ? ValidateErrorCode::kOneOf : ValidateErrorCode::kOneOfMatch;
            return CheckBranches(node, value, node.oneOf, Code(code), report);
        }
    }
    // The entry has no details from the branch, because here the inner schema passed and so has no
    // errors to show.
    if (node.notSchema != kNoSchema && Valid(node.notSchema, value)) {
        Value entry(rapidjson::kObjectType);
        return Fail(node, Code(ValidateErrorCode::kNot), entry, report);
    }
    return 0;
}

// The report of a failed allOf, anyOf or oneOf: one entry per branch in
// branch order, a matching branch as {}.
int SchemaRun::CheckBranches(const SchemaNode& node, const Value& value, const std::vector<int>& branches, int code,
                             Value* report) {
    if (report == nullptr) {
        return code;
    }
    Value errors(rapidjson::kArrayType);
    for (int schema : branches) {
        errors.PushBack(BranchReport(schema, value), *allocator_);
    }
    Value entry(rapidjson::kObjectType);
    entry.AddMember("errors", errors, *allocator_);
    return Fail(node, code, entry, report);
}

rapidjson::Value SchemaRun::BranchReport(int schema, const Value& value) {
    Value branch(rapidjson::kObjectType);
    // The code is dropped, as an empty report already means that the branch passed. Since this is
    // not the run's own report, item errors inside it stay here and never reach the sink. path_ is
    // kept, so references remain relative to the whole document.
    Check(schema, value, &branch);
    return branch;
}

rapidjson::Value SchemaRun::Copy(const Value& value) {
    // RapidJSON moves values when they are added or assigned; this form makes a copy with the
    // report's allocator and leaves the document or schema untouched.
    return Value(value, *allocator_);
}

rapidjson::Value SchemaRun::Text(std::string_view text) {
    // Copies the characters, which the callers need because they often pass strings that end with
    // the statement.
    return Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), *allocator_);
}

// Completes `entry` with "errorCode", "instanceRef" and "schemaRef" and adds
// it to the report under the keyword of `code`.
int SchemaRun::Fail(const SchemaNode& node, int code, Value& entry, Value* report) {
    if (report == nullptr) {
        return code;
    }
    entry.AddMember("errorCode", code, *allocator_);
    entry.AddMember("instanceRef", Text(InstanceRef()), *allocator_);
    entry.AddMember("schemaRef", Text(node.location), *allocator_);
    // Moves the entry into the report, after which it is null for the caller. The keyword is kept
    // by pointer only, so its text must live as long as the report.
    report->AddMember(rapidjson::StringRef(ValidateErrorKeyword(code)), entry, *allocator_);
    return code;
}

std::string SchemaRun::InstanceRef() const {
    return InstanceRef(path_.size());
}

std::string SchemaRun::InstanceRef(std::size_t steps) const {
    std::string pointer = "#";
    // Takes the first `steps` steps from the root, no more than path_ holds. For the steps "jobs",
    // 2, "name", a count of 3 gives "#/jobs/2/name", 2 gives "#/jobs/2" and 0 gives "#".
    for (auto it = path_.begin(); it != path_.begin() + static_cast<std::ptrdiff_t>(steps); ++it) {
        const PathStep& step = *it;
        if (step.key != nullptr) {
            SchemaPointer::AppendToken(pointer, step.key, step.length);
        } else {
            SchemaPointer::AppendIndex(pointer, step.index);
        }
    }
    return pointer;
}

// The nearest object enclosing the value being checked (not that value
// itself) that has a member `name`; `depth` is its place in values_.
const rapidjson::Value* SchemaRun::Enclosing(const Value& name, std::size_t& depth) const {
    // Starts just below the last entry, the value being checked: with four entries it visits 2, 1
    // and 0. values_ must not be empty, which holds inside Check. Without a match, `depth` keeps
    // its old value.
    for (std::size_t k = values_.size() - 1; k-- > 0;) {
        if (values_[k]->IsObject() && values_[k]->HasMember(name)) {
            depth = k;
            return values_[k];
        }
    }
    return nullptr;
}

// Adds the branch's keyword entries to the report; a keyword that is there
// already turns into an array of its entries.
void SchemaRun::Merge(Value& report, Value& branch) {
    for (auto& member : branch.GetObject()) {
        const auto existing = report.FindMember(member.name);
        if (existing == report.MemberEnd()) {
            // Moves name and value out of the branch, which is spent afterwards. Adding may also
            // invalidate `existing`, so the loop goes on at once.
            report.AddMember(member.name, member.value, *allocator_);
            continue;
        }
        // Entries made by Fail are objects, so an array here can only come from an earlier merge.
        // Two failures under "type" become a list of two, and a third is appended to it.
        if (!existing->value.IsArray()) {
            Value list(rapidjson::kArrayType);
            list.PushBack(existing->value, *allocator_);
            existing->value = list;
        }
        existing->value.PushBack(member.value, *allocator_);
    }
}
