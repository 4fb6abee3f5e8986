/*
 * Turns a journal into one run of NUL-terminated fields and back. Save builds the whole text in
 * memory, writes it to a sibling file and renames that into place, so a reader of the path finds
 * the old journal or the new one. Load checks that the text is whole before it touches the
 * members. Both must agree on the layout: the phase name, then records of a kind and its paths,
 * then a closing marker.
 */
#include "app/OutputJournal.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

namespace {

// Indexed by the value of Phase: Save picks the name by it and Load turns the position found back
// into the phase, so the order must match the enum.
const char* const kPhaseNames[] = {"staging", "renaming", "written"};
const std::string kEnd = "end";

void FieldAppend(std::string& text, const std::string& field) {
    text += field;
    text += '\0';
}

bool WholeWrite(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // One call may take only part of the text, so the loop goes on from `done`. A count of
        // zero fails below rather than looping forever.
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool Sync(const std::string& path, int flags) {
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}

}  // namespace

void OutputJournal::Save(const std::string& path) const {
    std::string text;
    FieldAppend(text, kPhaseNames[static_cast<int>(phase)]);
    for (const std::string& folder : folders) {
        FieldAppend(text, "folder");
        FieldAppend(text, folder);
    }
    for (const auto& [temporary, target] : renames) {
        FieldAppend(text, "rename");
        FieldAppend(text, temporary);
        FieldAppend(text, target);
    }
    for (const std::string& file : removals) {
        FieldAppend(text, "remove");
        FieldAppend(text, file);
    }
    for (const std::string& file : written) {
        FieldAppend(text, "written");
        FieldAppend(text, file);
    }
    // Lets Load tell a journal cut off exactly between two fields from a whole one.
    FieldAppend(text, kEnd);

    const std::string fresh = path + ".new";
    const int descriptor = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // Content is synced before the rename, so the final name does not reach the disk ahead of its
    // data; syncing the folder afterwards makes the rename itself last.
    bool saved = descriptor >= 0 && WholeWrite(descriptor, text) && ::fsync(descriptor) == 0;
    if (descriptor >= 0) {
        // close stands first so that it runs even when writing failed.
        saved = ::close(descriptor) == 0 && saved;
    }
    const std::string folder = boost::filesystem::path(path).parent_path().string();
    if (!saved || ::rename(fresh.c_str(), path.c_str()) != 0 ||
        !Sync(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY)) {
        ::unlink(fresh.c_str());
        throw std::runtime_error("Failed to write file - " + path + ".");
    }
}

bool OutputJournal::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            fields.clear();  // a field without its end: not a whole journal
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto damaged = [&path] { return std::runtime_error("Damaged record of an earlier run - " + path + "."); };
    if (in.bad() || fields.size() < 2 || fields.back() != kEnd) {
        throw damaged();
    }
    *this = OutputJournal();
    const auto phaseName = std::find(std::begin(kPhaseNames), std::end(kPhaseNames), fields.front());
    if (phaseName == std::end(kPhaseNames)) {
        throw damaged();
    }
    phase = static_cast<Phase>(phaseName - std::begin(kPhaseNames));
    // Index of the closing marker; records lie between the phase and it. Fields "written",
    // "written", "a", "end" give 3, so the loop reads fields 1 and 2.
    const std::size_t last = fields.size() - 1;
    std::size_t next = 1;
    // Each record: its kind, then its one or two paths.
    const auto field = [&]() -> const std::string& {
        // Keeps a record cut short from taking the closing marker as its path: "rename", "a",
        // "end" throws on the second path.
        if (next >= last) {
            throw damaged();
        }
        return fields[next++];
    };
    while (next < last) {
        const std::string& kind = field();
        if (kind == "folder") {
            folders.push_back(field());
        } else if (kind == "rename") {
            // Read in a statement of its own because the order in which call arguments are
            // evaluated is not fixed.
            const std::string temporary = field();
            renames.emplace_back(temporary, field());
        } else if (kind == "remove") {
            removals.push_back(field());
        } else if (kind == "written") {
            written.push_back(field());
        } else {
            throw damaged();
        }
    }
    return true;
}
