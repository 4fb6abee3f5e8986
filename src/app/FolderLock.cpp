/*
 * Holds a folder's lock through one open descriptor: a successful Take stores it, and the
 * destructor closes it, which gives up the lock.
 */
#include "app/FolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::~FolderLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

FolderLock::Status FolderLock::Take(const std::string& folder) {
    const int descriptor = ::open(PathForm(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return Status::Unavailable;
    }
    int result = 0;
    // A signal can interrupt the call before it decides anything, so only that error is retried.
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read errno before close, which may overwrite it.
        const bool held = errno == EWOULDBLOCK;
        ::close(descriptor);
        return held ? Status::HeldByOther : Status::Unavailable;
    }
    descriptor_ = descriptor;
    return Status::Taken;
}

bool FolderLock::IsTaken() const {
    return descriptor_ >= 0;
}

std::string FolderLock::PathForm(const std::string& folder) {
    return folder + ".tarvel-lock";
}
