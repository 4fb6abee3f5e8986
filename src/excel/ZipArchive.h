#pragma once

#include <memory>
#include <string>

typedef struct zip zip_t;
class ZipMember;

/// A zip archive opened for reading. Members are found by name, exact match
/// first, then ignoring ASCII case (package part names are case-insensitive).
class ZipArchive {
public:
    /// Opens the archive at `path`. Throws std::runtime_error when the file
    /// cannot be read and DamagedWorkbookError when it is not a zip archive.
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// True when the archive has a member named `name`.
    bool Contains(const std::string& name) const;
    /// Opens the member `name` for streaming; null when there is none. Throws
    /// DamagedWorkbookError when the member exists but cannot be opened.
    std::unique_ptr<ZipMember> MemberOpen(const std::string& name) const;

private:
    long long IndexFind(const std::string& name) const;

    zip_t* archive_;
};
