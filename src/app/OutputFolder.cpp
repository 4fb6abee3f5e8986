#include "app/OutputFolder.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "app/AtomicFile.h"
#include "app/IndexedTasks.h"
#include "app/OutputJournal.h"

namespace bfs = boost::filesystem;

namespace {

/// The path with every run of "/" reduced to one, so that two spellings of
/// one file compare equal.
std::string SeparatorsCollapse(const std::string& path) {
    std::string result;
    for (const char c : path) {
        if (c != '/' || result.empty() || result.back() != '/') {
            result += c;
        }
    }
    return result;
}

/// Whether a recorded path stays inside the output folder: relative and
/// without "..". Only such files are listed as written or ever removed.
bool IsInside(const std::string& recorded) {
    if (recorded.empty() || recorded.front() == '/') {
        return false;
    }
    for (const bfs::path& part : bfs::path(recorded)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

/// Whether `temporary` is the name this program stages `target` under: a
/// journal may only move a hidden file of ours onto the file beside it.
bool IsTemporaryOf(const std::string& temporary, const std::string& target) {
    return SeparatorsCollapse(temporary) == SeparatorsCollapse(AtomicFile::TemporaryPathForm(target));
}

/// Syncs the folder at `path` so that the renames and removals in it last;
/// a folder that is gone has nothing left to sync, and a file system that
/// cannot sync folders is taken as it is.
void FolderSync(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            return;
        }
        throw std::runtime_error("Failed to write file - " + path + ".");
    }
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    ::close(descriptor);
    if (!synced) {
        throw std::runtime_error("Failed to write file - " + path + ".");
    }
}

std::runtime_error Damaged(const std::string& path) {
    return std::runtime_error("Damaged record of an earlier run - " + path + ".");
}

}  // namespace

OutputFolder::OutputFolder(std::string path) : root_(std::move(path)) {}

OutputFolder::~OutputFolder() = default;

std::string OutputFolder::JournalPathForm(const std::string& folder) {
    return folder + ".tarvel-journal";
}

std::string OutputFolder::WrittenPathForm(const std::string& folder) {
    return folder + ".tarvel-written";
}

void OutputFolder::Open() {
    boost::system::error_code ignored;
    if (bfs::is_directory(root_, ignored)) {
        LockTake(false);
    }
}

void OutputFolder::LockTake(bool required) {
    if (lock_.IsTaken()) {
        return;
    }
    switch (lock_.Take(root_)) {
    case FolderLock::Status::Taken:
        Recover();
        return;
    case FolderLock::Status::HeldByOther:
        throw std::runtime_error("Output folder in use by another run - " + root_ + ".");
    case FolderLock::Status::Unavailable:
        if (required) {
            throw std::runtime_error("Failed to write file - " + FolderLock::PathForm(root_) + ".");
        }
        return;
    }
}

// Leaves the folder as a complete run left it: a journal in its renaming
// phase is carried out to its end, one still staging is undone.
void OutputFolder::Recover() {
    const std::string journalPath = JournalPathForm(root_);
    OutputJournal journal;
    if (journal.Load(journalPath)) {
        if (journal.phase == OutputJournal::Phase::Renaming) {
            Apply(journal, true);
        } else if (journal.phase == OutputJournal::Phase::Staging) {
            for (const auto& [temporary, target] : journal.renames) {
                if (IsTemporaryOf(Located(temporary), Located(target))) {
                    ::unlink(Located(temporary).c_str());
                }
            }
            FoldersRemove(journal.folders);
            ::unlink(journalPath.c_str());
        } else {
            throw Damaged(journalPath);
        }
    }
    ::unlink((journalPath + ".new").c_str());
    ::unlink((WrittenPathForm(root_) + ".new").c_str());
}

void OutputFolder::FileAdd(const std::string& path, std::string announced, Content content, std::size_t weight) {
    PathClaim(path);
    files_.push_back(File{path, std::move(announced), std::move(content), weight});
}

void OutputFolder::FileKeep(const std::string& path) {
    PathClaim(path);
    kept_.push_back(path);
}

void OutputFolder::PathClaim(const std::string& path) {
    const std::string file = SeparatorsCollapse(path);
    if (!paths_.insert(file).second) {
        throw std::runtime_error("Duplicate output file - " + file + ".");
    }
}

void OutputFolder::Write() {
    LockTake(true);
    std::vector<std::string> folders;
    OutputJournal journal = StagingJournalForm(folders);
    const std::string journalPath = JournalPathForm(root_);
    journal.Save(journalPath);
    std::vector<std::unique_ptr<AtomicFile>> staged(files_.size());
    try {
        for (const std::string& folder : folders) {
            bfs::create_directory(folder);
        }
        StagedWrite(staged);
        journal.phase = OutputJournal::Phase::Renaming;
        journal.removals = RemovalsFind(journal.written);
    } catch (...) {
        staged.clear();
        FoldersRemove(journal.folders);
        ::unlink(journalPath.c_str());
        throw;
    }
    // From here the journal owns the temporaries: whether the next save
    // lands or not, the next run finds them listed in one phase or the other.
    for (const auto& file : staged) {
        file->Release();
    }
    journal.Save(journalPath);
    Apply(journal, false);
}

// The files are serialised and synced on several threads, the heaviest
// begun first; each writes only its own temporary, and the failure reported
// is the one of the first file in naming order that failed, as when they are
// written one after another.
void OutputFolder::StagedWrite(std::vector<std::unique_ptr<AtomicFile>>& staged) const {
    IndexedTasks::Run(HeaviestFirstOrder(), IndexedTasks::FileThreadsCount(), [&](std::size_t index) {
        staged[index] = std::make_unique<AtomicFile>(files_[index].path);
        files_[index].content(staged[index]->Stream());
        staged[index]->Complete();
    });
}

// Files of equal weight keep their naming order.
std::vector<std::size_t> OutputFolder::HeaviestFirstOrder() const {
    std::vector<std::size_t> order(files_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return files_[a].weight > files_[b].weight; });
    return order;
}

OutputJournal OutputFolder::StagingJournalForm(std::vector<std::string>& folders) const {
    OutputJournal journal;
    std::unordered_set<std::string> missing;
    std::unordered_set<std::string> temporaries;
    boost::system::error_code ignored;
    for (const File& file : files_) {
        std::vector<std::string> chain;
        for (bfs::path folder = bfs::path(file.path).parent_path();
             !folder.empty() && !bfs::is_directory(folder, ignored); folder = folder.parent_path()) {
            chain.push_back(folder.string());
        }
        for (auto folder = chain.rbegin(); folder != chain.rend(); ++folder) {
            if (missing.insert(SeparatorsCollapse(*folder)).second) {
                folders.push_back(*folder);
                journal.folders.push_back(Recorded(*folder));
            }
        }
        // Two names that reach one file through a symbolic link share its temporary.
        const std::string target = AtomicFile::TargetPathFind(file.path);
        const std::string temporary = AtomicFile::TemporaryPathForm(target);
        if (!temporaries.insert(SeparatorsCollapse(temporary)).second) {
            throw std::runtime_error("Duplicate output file - " + SeparatorsCollapse(file.path) + ".");
        }
        journal.renames.emplace_back(Recorded(temporary), Recorded(target));
    }
    for (const File& file : files_) {
        if (IsInside(Recorded(file.path))) {
            journal.written.push_back(Recorded(file.path));
        }
    }
    for (const std::string& path : kept_) {
        if (IsInside(Recorded(path))) {
            journal.written.push_back(Recorded(path));
        }
    }
    return journal;
}

std::vector<std::string> OutputFolder::RemovalsFind(const std::vector<std::string>& written) const {
    const std::string listPath = WrittenPathForm(root_);
    OutputJournal previous;
    if (!previous.Load(listPath)) {
        return {};
    }
    if (previous.phase != OutputJournal::Phase::Written) {
        throw Damaged(listPath);
    }
    const std::unordered_set<std::string> now(written.begin(), written.end());
    std::vector<std::string> removals;
    for (const std::string& file : previous.written) {
        if (IsInside(file) && now.count(file) == 0) {
            removals.push_back(file);
        }
    }
    return removals;
}

// Renames every temporary onto its file (announcing it during a run), removes
// the files no longer written, syncs, then records what is written and drops
// the journal. Each step can be repeated: a run killed anywhere in here is
// completed by the next.
void OutputFolder::Apply(const OutputJournal& journal, bool recovering) {
    for (std::size_t i = 0; i < journal.renames.size(); ++i) {
        const auto& [temporary, target] = journal.renames[i];
        RenameApply(Located(temporary), Located(target), recovering, recovering ? Located(target) : files_[i].path);
        if (!recovering && !files_[i].announced.empty()) {
            std::cout << "Generated " << files_[i].announced << " file." << std::endl;
        }
    }
    for (const std::string& file : journal.removals) {
        FileRemove(file);
    }
    FoldersSync(journal);
    OutputJournal written;
    written.phase = OutputJournal::Phase::Written;
    written.written = journal.written;
    written.Save(WrittenPathForm(root_));
    const std::string journalPath = JournalPathForm(root_);
    if (::unlink(journalPath.c_str()) != 0 && errno != ENOENT) {
        throw std::runtime_error("Failed to write file - " + journalPath + ".");
    }
}

void OutputFolder::RenameApply(const std::string& temporary, const std::string& target, bool recovering,
                               const std::string& reported) const {
    if (!IsTemporaryOf(temporary, target)) {
        throw Damaged(JournalPathForm(root_));
    }
    if (::rename(temporary.c_str(), target.c_str()) == 0) {
        return;
    }
    // Recovering, a temporary that is gone was renamed before the kill.
    if (recovering && errno == ENOENT) {
        return;
    }
    throw std::runtime_error("Failed to write file - " + reported + ".");
}

void OutputFolder::FoldersRemove(const std::vector<std::string>& folders) const {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (IsInside(*folder)) {
            ::rmdir(Located(*folder).c_str());  // only when empty: anything else in it stays
        }
    }
}

// Removes a file an earlier run wrote, if it is still a plain file, and the
// folders that this leaves empty.
void OutputFolder::FileRemove(const std::string& recorded) const {
    if (!IsInside(recorded)) {
        return;
    }
    const std::string path = Located(recorded);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw std::runtime_error("Failed to remove file - " + path + ".");
    }
    for (bfs::path folder = bfs::path(recorded).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (::rmdir(Located(folder.string()).c_str()) != 0) {
            break;
        }
    }
}

void OutputFolder::FoldersSync(const OutputJournal& journal) const {
    std::unordered_set<std::string> folders;
    const auto parentAdd = [&](const std::string& recorded) {
        const std::string folder = bfs::path(Located(recorded)).parent_path().string();
        folders.insert(SeparatorsCollapse(folder.empty() ? "." : folder));
    };
    for (const auto& rename : journal.renames) {
        parentAdd(rename.second);
    }
    for (const std::string& file : journal.removals) {
        parentAdd(file);
    }
    for (const std::string& folder : journal.folders) {
        parentAdd(folder);
    }
    folders.insert(SeparatorsCollapse(root_));
    for (const std::string& folder : folders) {
        FolderSync(folder);
    }
}

std::string OutputFolder::Recorded(const std::string& path) const {
    std::string recorded = SeparatorsCollapse(path);
    const std::string root = SeparatorsCollapse(root_);
    if (recorded.compare(0, root.size(), root) == 0) {
        recorded.erase(0, root.size());
    }
    return recorded;
}

std::string OutputFolder::Located(const std::string& recorded) const {
    return !recorded.empty() && recorded.front() == '/' ? recorded : root_ + recorded;
}
