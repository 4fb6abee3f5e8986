#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct zip_file zip_file_t;

/// One member of a ZipArchive: either inflated piece by piece as it is read,
/// or already inflated whole, in which case its text can be scanned in place.
class ZipMember {
public:
    /// Takes ownership of the open libzip file `file`, which the archive says
    /// inflates to `declaredSize` bytes; `name` is used in damage texts.
    ZipMember(zip_file_t* file, std::string name, std::uint64_t declaredSize);
    /// A member already inflated whole into `text`.
    ZipMember(std::string name, std::string text);
    ~ZipMember();
    ZipMember(const ZipMember&) = delete;
    ZipMember& operator=(const ZipMember&) = delete;

    /// Inflates (or copies) up to `size` bytes into `buffer`; returns how
    /// many, 0 at the end. Throws DamagedWorkbookError when the data is
    /// corrupt (bad compressed data, checksum mismatch) or inflates beyond its
    /// declared size.
    std::size_t Read(char* buffer, std::size_t size);
    /// The member's name in the archive.
    const std::string& NameGet() const;
    /// The whole inflated text when the member was inflated at once; null
    /// when it streams.
    const std::string* WholeGet() const;

private:
    zip_file_t* file_ = nullptr;
    std::string name_;
    std::uint64_t declared_size_ = 0;
    std::uint64_t inflated_ = 0;
    std::string whole_;
};
