#pragma once

#include <cstddef>

#include <rapidjson/document.h>

#include "app/TextBuffer.h"

/// The pretty JSON text of values, byte for byte as RapidJSON's PrettyWriter
/// writes it with an indent of four spaces: every member and element on a
/// line of its own, empty objects and arrays as "{}" and "[]". A value's text
/// depends only on the value and its nesting level, so that the text of one
/// document can be made in parts, each with these operations.
class JsonText {
public:
    /// Appends the text of `value` nested `level` deep (0 for the root).
    /// Throws std::runtime_error for a number that is not finite, which has
    /// no JSON text.
    static void ValueAppend(TextBuffer& text, const rapidjson::Value& value, std::size_t level);
    /// Appends members or elements `begin` to `end` - 1 of the object or
    /// array `container` nested `level` deep, each on its own line, as they
    /// stand inside the container's text.
    static void ItemsAppend(TextBuffer& text, const rapidjson::Value& container, rapidjson::SizeType begin,
                            rapidjson::SizeType end, std::size_t level);
    /// Appends what comes before element or member `index` of a container
    /// nested `level` deep: the comma after the one before, the line break
    /// and the indent.
    static void ItemOpenAppend(TextBuffer& text, rapidjson::SizeType index, std::size_t level);
    /// Appends the name of a member and the ": " after it.
    static void NameAppend(TextBuffer& text, const rapidjson::Value& name);
    /// Appends the end of a non-empty container nested `level` deep: the line
    /// break, the indent and `bracket`.
    static void CloseAppend(TextBuffer& text, char bracket, std::size_t level);
    /// Appends `value` as a JSON string: between quotes, with RapidJSON's
    /// escapes for the quote, the backslash and the control characters.
    static void StringAppend(TextBuffer& text, const char* value, std::size_t length);
    /// About the length of the text of `value` nested `level` deep, found
    /// without making it: numbers and literals are counted at a typical
    /// length, and of a long array only the first few elements are measured.
    static std::size_t SizeEstimate(const rapidjson::Value& value, std::size_t level);
    /// How many members or elements the object or array `container` has.
    static rapidjson::SizeType ItemCount(const rapidjson::Value& container);
};
