/*
 * Serves an archive member's bytes through one Read call, from either of two sources. A null file_
 * selects the text held in whole_; otherwise each call inflates more from the open libzip file,
 * which the destructor closes. Both paths advance inflated_, so reading only moves forward.
 */
#include "excel/ZipMember.h"

#include <algorithm>
#include <cstring>

#include <zip.h>

#include "excel/ExcelReader.h"

ZipMember::ZipMember(zip_file_t* file, std::string name, std::uint64_t declaredSize)
    : file_(file), name_(std::move(name)), declared_size_(declaredSize) {}

ZipMember::ZipMember(std::string name, std::string text)
    : name_(std::move(name)), declared_size_(text.size()), whole_(std::move(text)) {}

ZipMember::~ZipMember() {
    if (file_ != nullptr) {
        zip_fclose(file_);
    }
}

std::size_t ZipMember::Read(char* buffer, std::size_t size) {
    if (file_ == nullptr) {
        // A 10-byte text read with an 8-byte buffer gives 8, then 2, then 0, which marks the end.
        std::size_t count = std::min<std::size_t>(size, whole_.size() - inflated_);
        std::memcpy(buffer, whole_.data() + inflated_, count);
        inflated_ += count;
        return count;
    }
    zip_int64_t count = zip_fread(file_, buffer, size);
    if (count < 0) {
        throw DamagedWorkbookError("Cannot read " + name_ + ": " + zip_file_strerror(file_) + ".");
    }
    // The archive's own reader trusts the compressed stream rather than the
    // declared size, which the limits of ZipArchive::MemberOpen were checked on.
    inflated_ += static_cast<std::uint64_t>(count);
    // The running total is tested, not this piece: with 10 bytes declared, reads of 8 and 4 throw
    // at the second.
    if (inflated_ > declared_size_) {
        throw DamagedWorkbookError("Cannot read " + name_ + ": it inflates beyond its declared size of " +
                                   std::to_string(declared_size_) + " bytes.");
    }
    return static_cast<std::size_t>(count);
}

const std::string& ZipMember::NameGet() const {
    return name_;
}

const std::string* ZipMember::WholeGet() const {
    return file_ == nullptr ? &whole_ : nullptr;
}
