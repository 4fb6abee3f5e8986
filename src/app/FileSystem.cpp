/*
 * Joins names onto a root folder that the constructor has made sure exists, looks at the disk to
 * settle a copy's target, and streams file bytes in blocks.
 */
#include "app/FileSystem.h"

#include <boost/filesystem.hpp>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bfs = boost::filesystem;

FileSystem::FileSystem(std::string root) : root_path_(std::move(root)) {
    bfs::create_directories(root_path_);
}

std::string FileSystem::FolderPathGet(const std::string& name) const {
    return root_path_ + "/" + name + "/";
}

std::string FileSystem::GetBaseName(const std::string& path) {
    const bfs::path p(path);
    return p.stem().string() + p.extension().string();
}

std::string FileSystem::CopyTargetGet(const std::string& source, const std::string& destination) const {
    const std::string target = root_path_ + "/" + destination;
    boost::system::error_code statusError;
    const bfs::file_status status = bfs::status(target, statusError);
    // A status that cannot be read counts as a folder too: with root "out" and destination "new",
    // copying "dir/book.xlsx" gives "out/new/book.xlsx" unless "out/new" is an existing file.
    if (statusError || !bfs::exists(status) || bfs::is_directory(status)) {
        return target + "/" + GetBaseName(source);
    }
    return target;
}

void FileSystem::ContentCopy(const std::string& source, std::ostream& out) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> block(1 << 16);
    // The last, short read sets the fail bit, so gcount keeps its bytes from being lost: 70000
    // bytes go out as 65536 and then 4464.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        out.write(block.data(), in.gcount());
    }
    // A file that never opened has failed without reaching its end, so it throws here, while an
    // empty file passes.
    if (!in.eof() || in.bad()) {
        throw std::runtime_error("Failed to read file - " + source + ".");
    }
}

bool FileSystem::IsSameFile(const std::string& first, const std::string& second) {
    boost::system::error_code sameError;
    return bfs::equivalent(first, second, sameError);
}

std::size_t FileSystem::SizeGet(const std::string& path) {
    boost::system::error_code sizeError;
    const std::uintmax_t size = bfs::file_size(path, sizeError);
    return sizeError ? 0 : static_cast<std::size_t>(size);
}
