#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Helpers shared by the fuzz targets. Every file they make lives in one
// folder of this process under the temp folder, removed when the process ends.
namespace fuzz {

/// The process's scratch folder, created on first use; no trailing "/".
const std::string& ScratchFolderGet();
/// Replaces the scratch file `name` by `size` bytes of `data`; returns its path.
std::string ScratchFileWrite(const std::string& name, const std::uint8_t* data, std::size_t size);
/// Writes a workbook given as text sections into a zip of stored (not
/// deflated) members at `path`, so that mutations reach the XML itself. A
/// section is a line "--- <member name>" followed by the member's content up
/// to the next such line; text before the first section is ignored. Returns
/// false when the archive could not be written (no member, say).
bool WorkbookPack(std::string_view text, const std::string& path);

}  // namespace fuzz
