#pragma once

#include <string>

/// The lock of one output folder: an exclusive lock on its hidden file
/// ".tarvel-lock", held until this object goes (or the process ends, however
/// it ends). The file itself stays: removing it would let a later run lock a
/// new file while an earlier one still holds the old.
class FolderLock {
public:
    enum class Status { Taken, HeldByOther, Unavailable };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Tries once, without waiting, to lock `folder` (ending in "/"):
    /// Unavailable when the lock file cannot be opened or created (a
    /// read-only folder), HeldByOther when another process holds the lock.
    Status Take(const std::string& folder);
    /// Whether Take has succeeded.
    bool IsTaken() const;

    /// The lock file's path in `folder`.
    static std::string PathForm(const std::string& folder);

private:
    int descriptor_ = -1;
};
