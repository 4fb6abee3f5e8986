// Preloaded into the program by the output-integrity tests. Numbers the calls
// that change files (a write to a file, fsync, rename, unlink, mkdir, rmdir)
// and, at the one numbered TARVEL_FAULT_AT, kills the process
// (TARVEL_FAULT=kill) or fails that call as a full disk would
// (TARVEL_FAULT=fail). With TARVEL_FAULT_COUNT naming a file, the number of
// such calls is written to it when the process ends normally. A sync only
// counts: what a killed process wrote stays in the page cache, so syncing to
// the device would only cost the tests time.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<long> calls{0};
long fault_at = -1;
bool kill_at_fault = false;

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

ssize_t RealWrite(int descriptor, const void* data, std::size_t size) {
    static const auto real = Real<ssize_t (*)(int, const void*, std::size_t)>("write");
    return real(descriptor, data, size);
}

__attribute__((constructor)) void FaultRead() {
    const char* at = std::getenv("TARVEL_FAULT_AT");
    const char* kind = std::getenv("TARVEL_FAULT");
    if (at != nullptr && kind != nullptr) {
        fault_at = std::atol(at);
        kill_at_fault = std::strcmp(kind, "kill") == 0;
    }
}

__attribute__((destructor)) void CountWrite() {
    const char* path = std::getenv("TARVEL_FAULT_COUNT");
    if (path == nullptr) {
        return;
    }
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor >= 0) {
        const std::string text = std::to_string(calls.load());
        RealWrite(descriptor, text.data(), text.size());
        ::close(descriptor);
    }
}

/// Counts one call; true when it is the one to fail (after setting errno).
bool Faulted(int error) {
    if (++calls != fault_at) {
        return false;
    }
    if (kill_at_fault) {
        ::kill(::getpid(), SIGKILL);
    }
    errno = error;
    return true;
}

}  // namespace

extern "C" ssize_t write(int descriptor, const void* data, std::size_t size) {
    // Standard output and error are no files of the conversion.
    if (descriptor > STDERR_FILENO && Faulted(ENOSPC)) {
        return -1;
    }
    return RealWrite(descriptor, data, size);
}

extern "C" int fsync(int) {
    return Faulted(EIO) ? -1 : 0;
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return Faulted(ENOSPC) ? -1 : real(from, to);
}

extern "C" int unlink(const char* path) {
    static const auto real = Real<int (*)(const char*)>("unlink");
    return Faulted(EIO) ? -1 : real(path);
}

extern "C" int mkdir(const char* path, mode_t mode) {
    static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    return Faulted(ENOSPC) ? -1 : real(path, mode);
}

extern "C" int rmdir(const char* path) {
    static const auto real = Real<int (*)(const char*)>("rmdir");
    return Faulted(EIO) ? -1 : real(path);
}
