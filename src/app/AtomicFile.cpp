#include "app/AtomicFile.h"

#include <cerrno>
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
// Temporary names tried before giving up (another process may hold one).
constexpr int kMaxAttempts = 100;

// The file a write to `path` reaches: `path` with any symbolic links at its
// end followed, so that the new file replaces the link's target, not the link.
bool WriteTargetFind(const std::string& path, bfs::path& target) {
    target = path;
    boost::system::error_code error;
    for (int links = 0; bfs::is_symlink(bfs::symlink_status(target, error)); ++links) {
        const bfs::path link = bfs::read_symlink(target, error);
        if (error || links == kMaxLinks) {
            return false;
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return true;
}

// Creates a new file under a hidden name of this process in the folder of
// `target`, with the permissions a new file gets; returns its descriptor and
// sets `path`, or returns -1 with `path` empty.
int TemporaryCreate(const bfs::path& target, std::string& path) {
    const bfs::path folder = target.parent_path().empty() ? bfs::path(".") : target.parent_path();
    const std::string prefix =
        folder.string() + "/." + target.filename().string() + "." + std::to_string(::getpid()) + ".";
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        path = prefix + std::to_string(counter++) + ".tmp";
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            return descriptor;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    path.clear();
    return -1;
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

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), stream_(nullptr) {
    bfs::path target;
    if (!WriteTargetFind(path_, target)) {
        Fail();
    }
    boost::system::error_code ignored;
    const bfs::file_status status = bfs::status(target, ignored);
    const bool replacing = bfs::exists(status);
    if (replacing && !bfs::is_regular_file(status)) {
        Fail();
    }
    descriptor_ = TemporaryCreate(target, temporary_path_);
    if (descriptor_ < 0) {
        Fail();
    }
    // The new file keeps the permissions of the one it replaces.
    if (replacing && ::fchmod(descriptor_, static_cast<mode_t>(status.permissions() & bfs::perms_mask)) != 0) {
        Fail();
    }
    target_path_ = target.string();
    output_ = std::make_unique<Output>(descriptor_);
    stream_.rdbuf(output_.get());
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        Discard();
    }
}

std::ostream& AtomicFile::Stream() {
    return stream_;
}

void AtomicFile::Commit() {
    stream_.flush();
    if (!stream_ || ::fsync(descriptor_) != 0) {
        Fail();
    }
    const int descriptor = std::exchange(descriptor_, -1);
    if (::close(descriptor) != 0 || ::rename(temporary_path_.c_str(), target_path_.c_str()) != 0) {
        Fail();
    }
    committed_ = true;
}

void AtomicFile::Fail() {
    Discard();
    throw std::runtime_error("Failed to write file - " + path_ + ".");
}

void AtomicFile::Discard() {
    if (descriptor_ >= 0) {
        ::close(std::exchange(descriptor_, -1));
    }
    if (!temporary_path_.empty()) {
        ::unlink(temporary_path_.c_str());
        temporary_path_.clear();
    }
}
