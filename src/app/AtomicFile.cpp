/*
 * Writes a file under a hidden temporary name and renames it over the target, so the target holds
 * either its old content or the complete new one. The constructor opens the temporary file and the
 * caller fills it through the stream. Commit then finishes and renames it; alternatively a caller
 * uses Complete, renames by the two paths itself and calls Release. Whatever was not released is
 * deleted by the destructor.
 */
#include "app/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <streambuf>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

namespace bfs = boost::filesystem;

namespace {

// Symbolic links followed at most, as the system itself does.
constexpr int kMaxLinks = 40;

[[noreturn]] void WriteFailure(const std::string& path) {
    throw std::runtime_error("Failed to write file - " + path + ".");
}

}  // namespace

// Writes straight to the file descriptor; a failed write leaves the stream bad.
class AtomicFile::Output : public std::streambuf {
public:
    explicit Output(int descriptor) : descriptor_(descriptor) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        std::streamsize written = 0;
        while (written < size) {
            // One write may take fewer bytes than asked, so the loop goes on with the rest and
            // repeats a call that a signal interrupted.
            const ssize_t count = ::write(descriptor_, data + written, static_cast<std::size_t>(size - written));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            written += count;
        }
        return written;
    }
    // No buffer is ever set, so a character put singly arrives here and costs one system call. An
    // eof argument carries no character and counts as success.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    int descriptor_;
};

// Links are followed because a rename onto a link would replace the link, not the file behind it.
// A relative link counts from its own folder: "/a/cur" pointing to "b/x" gives "/a/b/x". A link to
// a missing file yields that file's path.
std::string AtomicFile::TargetPathFind(const std::string& path) {
    bfs::path target = path;
    boost::system::error_code error;
    for (int links = 0; bfs::is_symlink(bfs::symlink_status(target, error)); ++links) {
        const bfs::path link = bfs::read_symlink(target, error);
        if (error || links == kMaxLinks) {
            WriteFailure(path);
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target.string();
}

// Staying in the target's folder keeps the rename within one directory: "out/zrk" becomes
// "out/.tarvel-zrk.tmp", and a bare "zrk" becomes "./.tarvel-zrk.tmp".
std::string AtomicFile::TemporaryPathForm(const std::string& target) {
    const bfs::path path(target);
    const std::string folder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    return folder + "/.tarvel-" + path.filename().string() + ".tmp";
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), stream_(nullptr) {
    target_path_ = TargetPathFind(path_);
    boost::system::error_code ignored;
    const bfs::file_status status = bfs::status(target_path_, ignored);
    const bool replacing = bfs::exists(status);
    if (replacing && !bfs::is_regular_file(status)) {
        Fail();
    }
    temporary_path_ = TemporaryPathForm(target_path_);
    ::unlink(temporary_path_.c_str());  // a killed run's leftover
    descriptor_ = ::open(temporary_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        // Nothing was created, so the path is forgotten before Fail could unlink a file that is
        // not this object's.
        temporary_path_.clear();
        Fail();
    }
    // The new file keeps the permissions of the one it replaces.
    if (replacing && ::fchmod(descriptor_, static_cast<mode_t>(status.permissions() & bfs::perms_mask)) != 0) {
        Fail();
    }
    output_ = std::make_unique<Output>(descriptor_);
    // Built on a null buffer, the stream starts out bad; setting the buffer also clears that
    // state.
    stream_.rdbuf(output_.get());
}

AtomicFile::~AtomicFile() {
    Discard();
}

std::ostream& AtomicFile::Stream() {
    return stream_;
}

void AtomicFile::Complete() {
    stream_.flush();
    // Data must reach the disk before a rename makes it visible. The descriptor is set to -1
    // before the result of close is known, so Discard cannot close it twice.
    if (!stream_ || ::fsync(descriptor_) != 0 || ::close(std::exchange(descriptor_, -1)) != 0) {
        Fail();
    }
}

void AtomicFile::Release() {
    // An empty path means there is no temporary file left for Discard to delete.
    temporary_path_.clear();
}

void AtomicFile::Commit() {
    Complete();
    if (std::rename(temporary_path_.c_str(), target_path_.c_str()) != 0) {
        Fail();
    }
    Release();
}

const std::string& AtomicFile::TargetPathGet() const {
    return target_path_;
}

const std::string& AtomicFile::TemporaryPathGet() const {
    return temporary_path_;
}

// Cleans up before throwing, since the destructor does not run when the constructor throws.
void AtomicFile::Fail() {
    Discard();
    WriteFailure(path_);
}

// Resets both members as it goes, so repeated calls do nothing more.
void AtomicFile::Discard() {
    if (descriptor_ >= 0) {
        ::close(std::exchange(descriptor_, -1));
    }
    if (!temporary_path_.empty()) {
        ::unlink(temporary_path_.c_str());
        temporary_path_.clear();
    }
}
