#pragma once

#include <memory>
#include <ostream>
#include <string>

/// One output file written under a temporary name in its own folder and
/// renamed onto its path once complete, so that the path holds either its
/// older content or the whole new one, never a part: a run that fails or is
/// interrupted while writing leaves no truncated configuration. Every failure
/// is a std::runtime_error "Failed to write file - <path>." and leaves no
/// temporary file behind.
class AtomicFile {
public:
    /// Creates the temporary file beside `path` (beside the file a symbolic
    /// link at `path` points to). Throws when it cannot be created (missing
    /// or read-only folder, a file where a folder should be) and when `path`
    /// names something other than a regular file (a folder, a device).
    explicit AtomicFile(std::string path);
    /// Removes the temporary file unless Commit has put it in place.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Where the content goes. Unbuffered: callers hand it large blocks.
    std::ostream& Stream();
    /// Syncs the content to the disk and renames the temporary file onto the
    /// path, replacing an older file there and keeping that file's
    /// permissions. Throws when a write, the sync or the rename failed; an
    /// older file at the path is then untouched.
    void Commit();

private:
    class Output;

    [[noreturn]] void Fail();
    void Discard();

    std::string path_;
    std::string target_path_;
    std::string temporary_path_;
    int descriptor_ = -1;
    std::unique_ptr<Output> output_;
    std::ostream stream_;
    bool committed_ = false;
};
