/*
 * Hashes JSON values and compares them under one shared notion of equality, so that a hash can
 * narrow the candidates and the comparison settles them. Numbers on both sides pass through the
 * same integer key, which is what keeps 1 and 1.0 together. Hashing recurses to a fixed depth,
 * while comparison keeps its own stack of pending pairs and has no depth limit. Equal hashes
 * therefore never prove equality. Any change to what counts as equal has to be made on both sides.
 */
#include "validation/SchemaValueHash.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Below this depth a value's hash covers only its type and size; equality
// still compares everything, so deep values hash in bounded stack.
constexpr int kHashDepth = 32;

// The result depends on the order of the calls, so [1,2] and [2,1] normally hash differently;
// members of an object need the separate sum in HashBounded for that reason. Overflow wraps, since
// the arithmetic is unsigned.
std::size_t Mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A number as an exact integer when it is one: the double 3.0 and the integer
// 3 give the same key. Returns false for doubles without an exact integer.
bool IntegerKey(const rapidjson::Value& v, bool& negative, std::uint64_t& magnitude) {
    // Tested first because it takes every non-negative integer, including those above the signed
    // 64-bit range; what reaches the signed test below is negative.
    if (v.IsUint64()) {
        negative = false;
        magnitude = v.GetUint64();
        return true;
    }
    if (v.IsInt64()) {
        const std::int64_t i = v.GetInt64();
        negative = i < 0;
        // Negates in unsigned arithmetic because the smallest int64 has no positive counterpart:
        // -5 gives 5, and -2^63 gives 2^63 without signed overflow.
        magnitude = negative ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
        return true;
    }
    const double d = v.GetDouble();
    // The floor test turns away 2.5 and NaN. The bound is 2^64, the first value that the cast to
    // uint64 below could not hold.
    if (std::floor(d) != d || std::fabs(d) >= 18446744073709551616.0) {
        return false;
    }
    negative = d < 0;
    magnitude = static_cast<std::uint64_t>(std::fabs(d));
    return true;
}

bool NumbersEqual(const rapidjson::Value& a, const rapidjson::Value& b) {
    bool negA = false;
    bool negB = false;
    std::uint64_t magA = 0;
    std::uint64_t magB = 0;
    const bool intA = IntegerKey(a, negA, magA);
    const bool intB = IntegerKey(b, negB, magB);
    if (intA && intB) {
        return magA == magB && (negA == negB || magA == 0);
    }
    // An exact integer never equals a number without an integer key. Falling through to doubles
    // would round: 18446744073709551615 becomes 2^64 and would match the double 2^64.
    if (intA || intB) {
        return false;
    }
    return a.GetDouble() == b.GetDouble();
}

std::size_t StringHash(const rapidjson::Value& v) {
    return std::hash<std::string_view>()(std::string_view(v.GetString(), v.GetStringLength()));
}

}  // namespace

std::size_t SchemaValueHash::Hash(const rapidjson::Value& value) {
    return HashBounded(value, 0);
}

std::size_t SchemaValueHash::HashBounded(const rapidjson::Value& value, int depth) {
    // True and false are separate RapidJSON types; both start from the same seed here and are told
    // apart by the 1 or 0 mixed in below.
    std::size_t h =
        static_cast<std::size_t>(value.GetType() == rapidjson::kTrueType ? rapidjson::kFalseType : value.GetType());
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return h;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return Mix(h, value.IsTrue() ? 1 : 0);
    case rapidjson::kNumberType: {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (IntegerKey(value, negative, magnitude)) {
            return Mix(Mix(h, magnitude), negative && magnitude != 0 ? 1 : 0);
        }
        const double d = value.GetDouble();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof(bits));
        // The final 2 separates raw double bits from integer keys, which end in 0 or 1. Zero has
        // an integer key, so 0.0 and -0.0 do not reach this point with their different bits.
        return Mix(Mix(h, bits), 2);
    }
    case rapidjson::kStringType:
        return Mix(h, StringHash(value));
    case rapidjson::kArrayType:
        h = Mix(h, value.Size());
        if (depth < kHashDepth) {
            for (const auto& element : value.GetArray()) {
                h = Mix(h, HashBounded(element, depth + 1));
            }
        }
        return h;
    case rapidjson::kObjectType: {
        h = Mix(h, value.MemberCount());
        if (depth < kHashDepth) {
            // A sum does not depend on the members' order.
            std::size_t sum = 0;
            for (const auto& member : value.GetObject()) {
                // Name and value are mixed as a pair before summing, so {"a":1,"b":2} and
                // {"a":2,"b":1} normally differ.
                sum += Mix(StringHash(member.name), HashBounded(member.value, depth + 1));
            }
            h = Mix(h, sum);
        }
        return h;
    }
    }
    return h;
}

bool SchemaValueHash::Equal(const rapidjson::Value& a, const rapidjson::Value& b) {
    // Iterative, so that deeply nested values cannot exhaust the stack.
    std::vector<std::pair<const rapidjson::Value*, const rapidjson::Value*>> pending{{&a, &b}};
    while (!pending.empty()) {
        // The references bind to the JSON values, not to the stack entry, so they survive the pop
        // below.
        const rapidjson::Value& x = *pending.back().first;
        const rapidjson::Value& y = *pending.back().second;
        pending.pop_back();
        if (x.IsNumber() && y.IsNumber()) {
            if (!NumbersEqual(x, y)) {
                return false;
            }
            continue;
        }
        if (x.GetType() != y.GetType()) {
            return false;
        }
        switch (x.GetType()) {
        case rapidjson::kStringType:
            // The lengths are compared first so that memcmp stays inside both strings; text after
            // an embedded null character counts too.
            if (x.GetStringLength() != y.GetStringLength() ||
                std::memcmp(x.GetString(), y.GetString(), x.GetStringLength()) != 0) {
                return false;
            }
            break;
        case rapidjson::kArrayType:
            if (x.Size() != y.Size()) {
                return false;
            }
            for (rapidjson::SizeType i = 0; i < x.Size(); ++i) {
                pending.emplace_back(&x[i], &y[i]);
            }
            break;
        case rapidjson::kObjectType:
            if (x.MemberCount() != y.MemberCount()) {
                return false;
            }
            for (const auto& member : x.GetObject()) {
                // With equal member counts and unique names, finding every name of x in y is
                // enough; y needs no walk of its own.
                const auto found = y.FindMember(member.name);
                if (found == y.MemberEnd()) {
                    return false;
                }
                pending.emplace_back(&member.value, &found->value);
            }
            break;
        default:
            break;  // null, false and true: equal types are equal values
        }
    }
    return true;
}
