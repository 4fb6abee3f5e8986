#include "app/FileSystem.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/AtomicFile.h"

namespace bfs = boost::filesystem;

FileSystem::FileSystem(std::string root) : root_path_(std::move(root)) {
    bfs::create_directories(root_path_);
}

std::string FileSystem::CreateDirectory(const std::string& name) const {
    const std::string path = root_path_ + "/" + name;
    bfs::create_directories(path);
    return path + "/";
}

std::string FileSystem::GetBaseName(const std::string& path) {
    const bfs::path p(path);
    return p.stem().string() + p.extension().string();
}

void FileSystem::CopyFile(const std::string& source, std::string destination) const {
    std::string target = root_path_ + "/" + destination;
    boost::system::error_code statusError;
    const bfs::file_status status = bfs::status(target, statusError);
    if (statusError || !bfs::exists(status)) {
        bfs::create_directories(target);
    }
    if (bfs::is_directory(target)) {
        target += "/" + GetBaseName(source);
    }
    // Copying a file onto itself would truncate it before failing: the source
    // (say a workbook taken from an earlier run's copy) is already in place.
    boost::system::error_code sameError;
    if (bfs::equivalent(source, target, sameError)) {
        return;
    }
    AtomicFile copy(target);
    std::ifstream in(source, std::ios::binary);
    std::vector<char> block(1 << 16);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        copy.Stream().write(block.data(), in.gcount());
    }
    if (!in.eof() || in.bad()) {
        throw std::runtime_error("Failed to read file - " + source + ".");
    }
    copy.Commit();
}
