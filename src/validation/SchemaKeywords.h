#pragma once

#include <array>
#include <string_view>

/// Where a keyword of our own sits and what it is.
enum class OwnKeywordKind {
    kCheck,       // a check of the validated document, reported with its own error kind
    kPackCheck,   // a check over the documents of a whole run, declared once in Device_schema.json
    kAnnotation,  // text or weight for a message; never affects validity
};

/// One keyword that a schema of this system may use beside draft 4's.
struct OwnKeyword {
    std::string_view name;
    OwnKeywordKind kind;
};

/// The keywords and message annotations of our own that the schema engine and
/// the messages read; everything else a schema holds beyond draft 4 is unknown.
inline constexpr std::array<OwnKeyword, 12> kOwnKeywords = {{
    {"modular", OwnKeywordKind::kCheck},
    {"unique_members", OwnKeywordKind::kCheck},
    {"member_relations", OwnKeywordKind::kCheck},
    {"modbus_tag", OwnKeywordKind::kCheck},
    {"listening_devices", OwnKeywordKind::kPackCheck},
    {"priority", OwnKeywordKind::kAnnotation},
    {"pattern_examples", OwnKeywordKind::kAnnotation},
    {"pattern_description", OwnKeywordKind::kAnnotation},
    {"description_enum", OwnKeywordKind::kAnnotation},
    {"modular_description", OwnKeywordKind::kAnnotation},
    {"multiple_oneOf_description", OwnKeywordKind::kAnnotation},
    {"unique_description", OwnKeywordKind::kAnnotation},
}};
