#pragma once

#include <map>
#include <string>
#include <vector>

// A reader of UCI configuration text as strict as UCI's own file parser, so
// that tests can read back what the program wrote the way the gateway does:
//
//     const std::vector<support::UciSection> sections = support::UciRead(support::ReadFile(path));
//     EXPECT_EQ(sections.at(1).options.at("name"), "Main");
namespace support {

/// One section as a UCI reader holds it after reading the whole file.
struct UciSection {
    std::string type;
    std::string name;  ///< empty for an anonymous section
    std::map<std::string, std::string> options;
    std::map<std::string, std::vector<std::string>> lists;
};

/// The sections of `text` in the order they first appear. As in UCI, a
/// section opened again by name continues the first one, and an option given
/// again replaces the earlier value.
///
/// Statements are "package <name>", "config <type> [<name>]",
/// "option <name> <value>" and "list <name> <value>", one per line; every word
/// is quoted like a shell word (a '...' part taken literally, a "..." part and
/// an unquoted part with backslash escapes, parts written together joined into
/// one word, quoted parts may span lines); "#" outside quotes comments out the
/// rest of the line. Names are made of ASCII letters, digits and "_", types
/// may hold "-" too, and neither may be empty.
/// Throws std::runtime_error "line <n>: <what>" for anything else: an unknown
/// statement, a word too many or too few, an invalid name, an unterminated
/// quote, an option outside a section.
std::vector<UciSection> UciRead(const std::string& text);

}  // namespace support
