#pragma once

#include <memory>
#include <ostream>
#include <string>

/// One output file staged under a hidden temporary name beside its target, so
/// that the target keeps its older content until the caller renames the
/// completed temporary onto it. The temporary is named after the target
/// (TemporaryPathForm): the caller holds the output folder's lock, so no other
/// writer uses that name, and a leftover of a killed run is replaced. Every
/// failure is a std::runtime_error "Failed to write file - <path>." and leaves
/// no temporary file behind.
class AtomicFile {
public:
    /// Creates the temporary file beside `path` (beside the file a symbolic
    /// link at `path` points to). Throws when it cannot be created (missing
    /// or read-only folder, a file where a folder should be) and when `path`
    /// names something other than a regular file (a folder, a device).
    explicit AtomicFile(std::string path);
    /// Removes the temporary file unless it has been released.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Where the content goes. Unbuffered: callers hand it large blocks.
    std::ostream& Stream();
    /// Syncs the content to the disk and closes the temporary file, which
    /// keeps the permissions of an older file at the target. Throws when a
    /// write or the sync failed.
    void Complete();
    /// Leaves the completed temporary file to the caller: it is no longer
    /// removed when this object goes.
    void Release();
    /// Completes the file and renames it onto its target, for a file written
    /// on its own rather than as part of the output folder; throws as Complete
    /// and when the rename fails, leaving the target as it was.
    void Commit();
    /// The file the content is meant for: `path` with symbolic links followed.
    const std::string& TargetPathGet() const;
    /// The temporary file holding the content.
    const std::string& TemporaryPathGet() const;

    /// The temporary file's name for `target`: hidden, "." + "tarvel-" + the
    /// target's name + ".tmp", in the target's folder.
    static std::string TemporaryPathForm(const std::string& target);
    /// `path` with symbolic links at its end followed; throws "Failed to
    /// write file - <path>." for a loop of links.
    static std::string TargetPathFind(const std::string& path);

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
};
