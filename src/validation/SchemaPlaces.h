#pragma once

/// The draft-4 keywords whose values hold further schemas, by the shape that
/// holds them: an object whose member values are schemas, one schema, or an
/// array of schemas ("items" is either).
struct SchemaPlaces {
    static constexpr const char* kMaps[] = {"properties", "patternProperties", "definitions", "dependencies"};
    static constexpr const char* kValues[] = {"additionalItems", "additionalProperties", "not", "items"};
    static constexpr const char* kLists[] = {"items", "allOf", "anyOf", "oneOf"};
};
