/*
 * Turns fuzz input into files inside a scratch folder named after the process id, so targets
 * running side by side do not collide. Input is either written byte for byte or split at its
 * section marks and packed into a zip. The split yields views into the caller's text rather than
 * copies, and libzip reads them only when the archive is closed, so that text must stay alive
 * until packing returns.
 */
#include "FuzzSupport.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>
#include <zip.h>

#include <boost/filesystem.hpp>

namespace fuzz {
namespace {

constexpr std::string_view kSectionMark = "--- ";

// The name is an owned string because libzip wants it NUL-terminated; the content carries its own
// length and can stay a view.
struct Member {
    std::string name;
    std::string_view content;
};

// Where the next "--- " that begins a line starts, at or after `from`.
std::size_t MarkFind(std::string_view text, std::size_t from) {
    if (from == 0 && text.substr(0, kSectionMark.size()) == kSectionMark) {
        return 0;
    }
    // The search starts one character early so that the line feed ending a name line can also open
    // the next mark. In "--- a\n--- b" the content of "a" starts at 6, the search at 5, and the
    // result is 6.
    const std::size_t found = text.find("\n--- ", from == 0 ? 0 : from - 1);
    return found == std::string_view::npos ? found : found + 1;
}

// Sections in text order; a member's content ends before the line feed that
// precedes the next mark.
std::vector<Member> SectionsSplit(std::string_view text) {
    std::vector<Member> members;
    for (std::size_t mark = MarkFind(text, 0); mark != std::string_view::npos;) {
        const std::size_t nameStart = mark + kSectionMark.size();
        const std::size_t lineEnd = text.find('\n', nameStart);
        const std::size_t nameEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        const std::size_t contentStart = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        const std::size_t next = MarkFind(text, contentStart);
        const std::size_t contentEnd = next == std::string_view::npos ? text.size() : next - 1;
        // For an empty section followed at once by another, contentEnd is one less than
        // contentStart; the comparison gives length 0 where the unsigned subtraction would wrap
        // around.
        members.push_back(
            Member{std::string(text.substr(nameStart, nameEnd - nameStart)),
                   text.substr(contentStart, contentEnd > contentStart ? contentEnd - contentStart : 0)});
        mark = next;
    }
    return members;
}

}  // namespace

const std::string& ScratchFolderGet() {
    // Made on first use and removed with everything in it when the process ends.
    static const struct ScratchFolder {
        ScratchFolder()
            : path((boost::filesystem::temp_directory_path() / ("tarvel-fuzz-" + std::to_string(::getpid())))
                       .string()) {
            boost::filesystem::create_directories(path);
        }
        ~ScratchFolder() {
            // The overload with an error code keeps a failed removal from throwing out of the
            // destructor.
            boost::system::error_code ignored;
            boost::filesystem::remove_all(path, ignored);
        }
        std::string path;
    } folder;
    return folder.path;
}

std::string ScratchFileWrite(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolderGet() + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the test after it also sees errors of the last write.
    file.close();
    if (file.fail()) {
        throw std::runtime_error("cannot write the scratch file " + path);
    }
    return path;
}

bool WorkbookPack(std::string_view text, const std::string& path) {
    boost::system::error_code ignored;
    boost::filesystem::remove(path, ignored);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    bool added = false;
    for (const Member& member : SectionsSplit(text)) {
        // The final 0 tells libzip not to free the buffer, which belongs to the caller.
        zip_source_t* source = zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
        if (source == nullptr) {
            continue;
        }
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier member instead of failing.
        // The archive owns the source only after a successful add, hence the explicit free on
        // failure.
        const zip_int64_t index =
            zip_file_add(archive, member.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        added = true;
    }
    // A failed zip_close leaves the archive open, so it has to be discarded to release it.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return added;
}

}  // namespace fuzz
