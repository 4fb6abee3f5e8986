#pragma once

#include <string>
#include <utility>
#include <vector>

// Hand-written archives for layouts that spreadsheet writers differ on
// (inline strings, namespace prefixes, unusual part names, damaged XML):
//
//     support::WriteZip(folder.Path() + "/book.xlsx", {
//         {"[Content_Types].xml", "<Types>...</Types>"},
//         {"xl/workbook.xml", "<workbook>...</workbook>"},
//     });
namespace support {

/// Archive members as (member name, content) in archive order.
using ZipMembers = std::vector<std::pair<std::string, std::string>>;

/// How members are stored: deflated as usual, or as plain bytes (so a test
/// can find and damage them in the file).
enum class ZipCompression { Deflate, Store };

/// Writes a zip archive at `path` holding `members`, replacing an existing
/// file. Throws std::runtime_error when it cannot be written.
void WriteZip(const std::string& path, const ZipMembers& members,
              ZipCompression compression = ZipCompression::Deflate);

}  // namespace support
