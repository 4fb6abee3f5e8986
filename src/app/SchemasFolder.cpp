#include "app/SchemasFolder.h"

#include <boost/filesystem.hpp>

#include <stdexcept>
#include <utility>

namespace fs = boost::filesystem;

namespace {

/// The installed pack's folder beside the running executable, symbolic links
/// resolved; empty when the executable's path cannot be read.
std::string InstalledPathGet() {
    boost::system::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return "";
    }
    return (program.parent_path() / TARVEL_PACK_FROM_PROGRAM).lexically_normal().string();
}

/// Whether nothing is at `path`; anything there, even what cannot be
/// examined, is left for the run to read and report as it always has.
bool Absent(const std::string& path) {
    boost::system::error_code error;
    return fs::status(path, error).type() == fs::file_not_found;
}

}  // namespace

SchemasFolder::SchemasFolder(std::string named, bool given) : path_(std::move(named)) {
    if (given || !Absent(path_)) {
        return;
    }
    installed_path_ = InstalledPathGet();
    boost::system::error_code error;
    if (!installed_path_.empty() && fs::is_directory(installed_path_, error)) {
        path_ = installed_path_;
    } else {
        found_ = false;
    }
}

const std::string& SchemasFolder::PathGet() const {
    return path_;
}

void SchemasFolder::CheckFound() const {
    if (!found_) {
        const std::string installed =
            installed_path_.empty() ? std::string(TARVEL_PACK_FROM_PROGRAM) + " beside the program" : installed_path_;
        throw std::runtime_error("Failed to find schemas - neither " + path_ + " nor " + installed + " exists.");
    }
}
