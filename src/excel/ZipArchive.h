#pragma once

#include <cstdint>
#include <memory>
#include <string>

typedef struct zip zip_t;
typedef struct zip_stat zip_stat_t;
struct libdeflate_decompressor;
class ZipMember;

/// How members are read: Whole inflates a member at once with libdeflate
/// (falling back to Streaming for anything it does not take, so that every
/// damage is told as Streaming tells it), and its XML is then scanned in
/// place; Streaming inflates it piece by piece with libzip into expat.
enum class PartReading { Whole, Streaming };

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

    /// Sets how the archives of this process read their members (Whole unless
    /// set); both give the same texts and the same damage.
    static void PartReadingSet(PartReading reading);

private:
    long long IndexFind(const std::string& name) const;
    bool WholeRead(std::uint64_t index, const zip_stat_t& stat, std::string& text) const;

    zip_t* archive_;
    libdeflate_decompressor* decompressor_ = nullptr;
    // The compressed bytes of the member read last, kept for the next one.
    mutable std::string compressed_;
};
