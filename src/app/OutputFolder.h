#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/FolderLock.h"

class AtomicFile;
struct OutputJournal;

/// The output folder of one run, written as a whole: every file is named
/// first, then written under a hidden temporary name beside its target, and
/// only when all are complete are they renamed into place, announced and the
/// folder synced. A journal of the pending renames lets the next run complete
/// them after a kill; the list of what a run wrote lets the next run remove
/// what it no longer writes, and nothing else. The folder's lock keeps a
/// second run out while one runs. Failures are std::runtime_error with the
/// complete user message.
class OutputFolder {
public:
    /// Writes a file's content to the stream it is given. Writers run on
    /// several threads at once, so one may only read what others share.
    using Content = std::function<void(std::ostream&)>;

    /// Takes the output folder's path, ending in "/". Touches nothing.
    explicit OutputFolder(std::string path);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    /// When the folder exists: takes its lock, completes the renames of a run
    /// killed while making them and removes the temporary files of a run
    /// killed before. Throws "Output folder in use by another run - <path>."
    /// while another run holds the lock. A folder whose lock file cannot be
    /// made (read-only) is left to Write to report.
    void Open();
    /// Names the file at `path` (under the folder) with the writer of its
    /// content, announced as "Generated <announced> file." once in place (no
    /// line when empty). `weight` estimates the file's size in bytes: the
    /// heaviest files are begun first, so that a large file does not start
    /// late and keep the others waiting. Throws "Duplicate output file -
    /// <path>." for a path named before, with doubled separators removed.
    void FileAdd(const std::string& path, std::string announced, Content content, std::size_t weight = 0);
    /// Names a file this run produces but leaves as it is (the workbook copy
    /// when the workbook is that copy).
    void FileKeep(const std::string& path);
    /// Writes every named file (several at once, the heaviest first), puts them in place in
    /// naming order, removes the files the previous run wrote that this one
    /// does not, and syncs. The folder must exist. A failure before the
    /// renames leaves the folder as it was and throws the failure of the
    /// first file in naming order that failed ("Failed to write file -
    /// <path>.", the file system's message for a folder that cannot be made,
    /// a content writer's failure).
    void Write();

    /// The journal's path in `folder`.
    static std::string JournalPathForm(const std::string& folder);
    /// The path of the list of written files in `folder`.
    static std::string WrittenPathForm(const std::string& folder);

private:
    struct File {
        std::string path;
        std::string announced;
        Content content;
        std::size_t weight;
    };

    void LockTake(bool required);
    void Recover();
    void PathClaim(const std::string& path);
    void StagedWrite(std::vector<std::unique_ptr<AtomicFile>>& staged) const;
    std::vector<std::size_t> HeaviestFirstOrder() const;
    OutputJournal StagingJournalForm(std::vector<std::string>& folders) const;
    std::vector<std::string> RemovalsFind(const std::vector<std::string>& written) const;
    void Apply(const OutputJournal& journal, bool recovering);
    void RenameApply(const std::string& temporary, const std::string& target, bool recovering,
                     const std::string& reported) const;
    void FoldersRemove(const std::vector<std::string>& folders) const;
    void FileRemove(const std::string& recorded) const;
    void FoldersSync(const OutputJournal& journal) const;
    std::string Recorded(const std::string& path) const;
    std::string Located(const std::string& recorded) const;

    std::string root_;
    FolderLock lock_;
    std::vector<File> files_;
    std::vector<std::string> kept_;
    /// every named path, doubled separators removed
    std::unordered_set<std::string> paths_;
};
