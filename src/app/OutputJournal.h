#pragma once

#include <string>
#include <utility>
#include <vector>

/// What a run records in its output folder about its own files: the journal
/// of a write in progress (".tarvel-journal") and the list of the files the
/// last complete run wrote (".tarvel-written"). Paths are relative to the
/// output folder, or absolute for a file reached through an absolute
/// symbolic link. Stored as NUL-terminated fields, so that any file name fits.
struct OutputJournal {
    enum class Phase {
        Staging,   ///< temporaries being written: a killed run's are removed
        Renaming,  ///< all temporaries complete: a killed run's renames are completed
        Written    ///< the list of the files a complete run wrote
    };

    /// Writes the journal to `path` + ".new", syncs it, renames it onto `path`
    /// and syncs its folder. Throws std::runtime_error "Failed to write file - <path>.".
    void Save(const std::string& path) const;
    /// Reads `path`; false when there is no such file. Throws
    /// std::runtime_error "Damaged record of an earlier run - <path>." when
    /// it cannot be read or is not a whole journal.
    bool Load(const std::string& path);

    Phase phase = Phase::Staging;
    /// folders the run creates, parents first
    std::vector<std::string> folders;
    /// temporary file -> the file it replaces, in writing order
    std::vector<std::pair<std::string, std::string>> renames;
    /// files an earlier run wrote that this run does not write
    std::vector<std::string> removals;
    /// files this run writes in the output folder
    std::vector<std::string> written;
};
