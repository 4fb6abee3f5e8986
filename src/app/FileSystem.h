#pragma once

#include <cstddef>
#include <ostream>
#include <string>

/// Folder creation and file copying under one root folder. File-system
/// failures are thrown as boost::filesystem::filesystem_error, a
/// std::runtime_error carrying the library's message.
class FileSystem {
public:
    /// Keeps `root` and creates that folder with its missing parents; an
    /// existing folder is fine.
    explicit FileSystem(std::string root);

    /// The path root + "/" + `name` + "/" of a folder under the root; creates nothing.
    std::string FolderPathGet(const std::string& name) const;
    /// The last component of `path` ("dir/book.xlsx" gives "book.xlsx").
    static std::string GetBaseName(const std::string& path);
    /// Where a copy of the file `source` to root + "/" + `destination` goes:
    /// into that folder under the source's base name when it is a folder or
    /// does not exist yet, onto it when it is a file. Creates nothing.
    std::string CopyTargetGet(const std::string& source, const std::string& destination) const;
    /// Copies the content of the file `source` to `out`; throws
    /// std::runtime_error "Failed to read file - <source>." when it cannot be read.
    static void ContentCopy(const std::string& source, std::ostream& out);
    /// Whether both paths name one existing file (a copy onto itself would
    /// truncate its source).
    static bool IsSameFile(const std::string& first, const std::string& second);
    /// The size in bytes of the file `path`, 0 when it cannot be told.
    static std::size_t SizeGet(const std::string& path);

private:
    std::string root_path_;
};
