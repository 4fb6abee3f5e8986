/*
 * Renders JSON values as indented text into a TextBuffer and estimates how long that text will be.
 * ValueAppend and ItemsAppend call each other down the tree, while the smaller steps for
 * separators, names and closing brackets can also be called singly, so that a container written in
 * parts gives the same bytes as one written whole. `level` is the depth of the value or container
 * itself; its items are indented one step further.
 */
#include "protocol/JsonText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <rapidjson/internal/dtoa.h>
#include <rapidjson/internal/itoa.h>

namespace {

constexpr std::size_t kIndent = 4;

// The integer checks run from the narrowest type to the widest, because a small number satisfies
// several of them; what is left at the end fits only an unsigned 64-bit value. The conversion
// routines write no terminating zero, so the length comes from the returned end pointer.
void NumberAppend(TextBuffer& text, const rapidjson::Value& value) {
    char digits[32];
    char* end = digits;
    if (value.IsDouble()) {
        // Infinity and NaN have no JSON form. Text appended before the throw stays in the buffer.
        if (!std::isfinite(value.GetDouble())) {
            throw std::runtime_error("A number that is not finite has no JSON text");
        }
        end = rapidjson::internal::dtoa(value.GetDouble(), digits);
    } else if (value.IsInt()) {
        end = rapidjson::internal::i32toa(value.GetInt(), digits);
    } else if (value.IsUint()) {
        end = rapidjson::internal::u32toa(value.GetUint(), digits);
    } else if (value.IsInt64()) {
        end = rapidjson::internal::i64toa(value.GetInt64(), digits);
    } else {
        end = rapidjson::internal::u64toa(value.GetUint64(), digits);
    }
    text.Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

void JsonText::ValueAppend(TextBuffer& text, const rapidjson::Value& value, std::size_t level) {
    switch (value.GetType()) {
    case rapidjson::kNullType:
        text.Append("null");
        return;
    case rapidjson::kFalseType:
        text.Append("false");
        return;
    case rapidjson::kTrueType:
        text.Append("true");
        return;
    case rapidjson::kStringType:
        StringAppend(text, value.GetString(), value.GetStringLength());
        return;
    case rapidjson::kNumberType:
        NumberAppend(text, value);
        return;
    case rapidjson::kArrayType:
    case rapidjson::kObjectType: {
        const bool array = value.IsArray();
        const char close = array ? ']' : '}';
        text.Put(array ? '[' : '{');
        const rapidjson::SizeType count = ItemCount(value);
        // An empty container is written as two adjacent brackets, without the line break and
        // indent that CloseAppend would add.
        if (count > 0) {
            ItemsAppend(text, value, 0, count, level);
            CloseAppend(text, close, level);
        } else {
            text.Put(close);
        }
        return;
    }
    }
}

void JsonText::ItemsAppend(TextBuffer& text, const rapidjson::Value& container, rapidjson::SizeType begin,
                           rapidjson::SizeType end, std::size_t level) {
    if (container.IsArray()) {
        for (rapidjson::SizeType index = begin; index < end; ++index) {
            ItemOpenAppend(text, index, level);
            ValueAppend(text, container[index], level + 1);
        }
        return;
    }
    for (auto member = container.MemberBegin() + begin; member != container.MemberBegin() + end; ++member) {
        // `begin` doubles as the running item index; the loop bounds do not suffer, as the start
        // was taken before the first increment and the end depends on `end` alone.
        ItemOpenAppend(text, begin++, level);
        NameAppend(text, member->name);
        ValueAppend(text, member->value, level + 1);
    }
}

// `index` counts from the start of the container, not of the run, so a run beginning at item 5
// starts with the comma that separates it from item 4. Item 2 of a container at level 1 gets a
// comma, a line break and eight spaces.
void JsonText::ItemOpenAppend(TextBuffer& text, rapidjson::SizeType index, std::size_t level) {
    if (index > 0) {
        text.Put(',');
    }
    text.Put('\n');
    text.Put(' ', kIndent * (level + 1));
}

void JsonText::NameAppend(TextBuffer& text, const rapidjson::Value& name) {
    StringAppend(text, name.GetString(), name.GetStringLength());
    text.Append(": ");
}

void JsonText::CloseAppend(TextBuffer& text, char bracket, std::size_t level) {
    text.Put('\n');
    text.Put(' ', kIndent * level);
    text.Put(bracket);
}

// The bytes between two characters that need escaping are copied at once,
// into room made for the longest escaped form.
void JsonText::StringAppend(TextBuffer& text, const char* value, std::size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    text.Reserve(2 + 6 * length);
    text.PutReserved('"');
    const char* run = value;
    const char* const end = value + length;
    for (const char* p = value; p != end; ++p) {
        // Without the unsigned cast, bytes of multi-byte UTF-8 characters could be negative where
        // char is signed and be taken for control characters; as it is, they are copied unchanged.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        text.AppendReserved(run, static_cast<std::size_t>(p - run));
        // The next run starts after the escaped character, which is written in its escaped form
        // instead.
        run = p + 1;
        text.PutReserved('\\');
        switch (c) {
        case '"':
        case '\\':
            text.PutReserved(static_cast<char>(c));
            break;
        case '\b':
            text.PutReserved('b');
            break;
        case '\f':
            text.PutReserved('f');
            break;
        case '\n':
            text.PutReserved('n');
            break;
        case '\r':
            text.PutReserved('r');
            break;
        case '\t':
            text.PutReserved('t');
            break;
        default:
            // Only control characters below 0x20 get here, so two hex digits after "u00" are
            // enough: 0x1F gives 1 and F.
            text.AppendReserved("u00", 3);
            text.PutReserved(kHex[c >> 4]);
            text.PutReserved(kHex[c & 0xF]);
            break;
        }
    }
    // Copies what follows the last escape, or the whole string when nothing needed one.
    text.AppendReserved(run, static_cast<std::size_t>(end - run));
    text.PutReserved('"');
}

std::size_t JsonText::SizeEstimate(const rapidjson::Value& value, std::size_t level) {
    constexpr std::size_t kScalarBytes = 6;
    constexpr rapidjson::SizeType kArraySample = 8;
    // both brackets, and the line break and indent before the closing one
    const std::size_t closing = 3 + kIndent * level;
    // the comma, line break and indent before a member or element
    const std::size_t line = 2 + kIndent * (level + 1);
    switch (value.GetType()) {
    case rapidjson::kObjectType: {
        std::size_t size = closing;
        for (const auto& member : value.GetObject()) {
            // The 4 stands for the two quotes around the name, the colon and the space. An object
            // at level 0 with one member "ab" holding true counts 3 + 6 + 2 + 4 + 6 = 21.
            size += line + member.name.GetStringLength() + 4 + SizeEstimate(member.value, level + 1);
        }
        return size;
    }
    case rapidjson::kArrayType: {
        // Long arrays hold elements of one kind: the first few stand for all.
        const rapidjson::SizeType count = value.Size();
        const rapidjson::SizeType sampled = std::min(count, kArraySample);
        std::size_t sample = 0;
        for (rapidjson::SizeType i = 0; i < sampled; ++i) {
            sample += line + SizeEstimate(value[i], level + 1);
        }
        // For 1000 numbers at level 0, eight samples of 6 + 6 bytes sum to 96, the average is 12
        // and the result 12003. The check for zero samples avoids a division by zero for an empty
        // array.
        return closing + (sampled == 0 ? 0 : sample / sampled * count);
    }
    case rapidjson::kStringType:
        // Counts the quotes but not the escapes, so a string full of control characters comes out
        // longer than estimated.
        return value.GetStringLength() + 2;
    default:
        return kScalarBytes;
    }
}

// The value must be an array or an object; callers test the type first.
rapidjson::SizeType JsonText::ItemCount(const rapidjson::Value& container) {
    return container.IsArray() ? container.Size() : container.MemberCount();
}
