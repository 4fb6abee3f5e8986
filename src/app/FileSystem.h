#pragma once

#include <string>

/// Folder creation and file copying under one root folder. File-system
/// failures are thrown as boost::filesystem::filesystem_error, a
/// std::runtime_error carrying the library's message.
class FileSystem {
public:
    /// Keeps `root` and creates that folder with its missing parents; an
    /// existing folder is fine.
    explicit FileSystem(std::string root);

    /// Creates root + "/" + `name` with its missing parents (existing is fine)
    /// and returns that path with "/" appended.
    std::string CreateDirectory(const std::string& name) const;
    /// The last component of `path` ("dir/book.xlsx" gives "book.xlsx").
    static std::string GetBaseName(const std::string& path);
    /// Copies the file `source` to root + "/" + `destination`, replacing a file
    /// of the same name whole or not at all (AtomicFile). A destination that
    /// does not exist is created as a folder; into a folder the file keeps its
    /// base name. Throws std::runtime_error "Failed to read file - <source>."
    /// or "Failed to write file - <target>." when the copy fails.
    void CopyFile(const std::string& source, std::string destination) const;

private:
    std::string root_path_;
};
