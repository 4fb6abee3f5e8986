#include "excel/ZipArchive.h"

#include <libdeflate.h>
#include <zip.h>

#include <new>

#include "excel/ExcelReader.h"
#include "excel/ZipMember.h"

namespace {

// A part is held whole only up to kMaxWholeBytes and streams beyond, so a
// part that inflates without end (a zip bomb) costs time, not memory: these
// bounds keep the time linear in the file's size. Sheet XML compresses about ten to one, very repetitive
// shared strings a few hundred to one; deflate itself cannot pass about 1,030
// to one, which only filler of one repeated byte comes near. A higher ratio
// is another method's or a crafted member's.
constexpr zip_uint64_t kMaxPartBytes = zip_uint64_t{4} << 30;
constexpr zip_uint64_t kMaxRatio = 1000;
// Parts up to this size are not held to the ratio.
constexpr zip_uint64_t kRatioFreeBytes = zip_uint64_t{64} << 20;
// Parts up to this size are inflated whole; larger ones (which the bounds
// above still allow) stream, so that memory stays bounded whatever the part.
constexpr zip_uint64_t kMaxWholeBytes = zip_uint64_t{256} << 20;

PartReading g_part_reading = PartReading::Whole;

}  // namespace

ZipArchive::ZipArchive(const std::string& path) {
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        std::string text = "Cannot open " + path + ": " + zip_error_strerror(&details) + ".";
        zip_error_fini(&details);
        if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS || error == ZIP_ER_MULTIDISK) {
            throw DamagedWorkbookError(text);
        }
        throw std::runtime_error(text);
    }
    decompressor_ = libdeflate_alloc_decompressor();
    if (decompressor_ == nullptr) {
        zip_discard(archive_);
        throw std::bad_alloc();
    }
}

ZipArchive::~ZipArchive() {
    libdeflate_free_decompressor(decompressor_);
    zip_discard(archive_);
}

void ZipArchive::PartReadingSet(PartReading reading) {
    g_part_reading = reading;
}

bool ZipArchive::Contains(const std::string& name) const {
    return IndexFind(name) >= 0;
}

std::unique_ptr<ZipMember> ZipArchive::MemberOpen(const std::string& name) const {
    long long index = IndexFind(name);
    if (index < 0) {
        return nullptr;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) != (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) {
        throw DamagedWorkbookError("Cannot read " + name + ": " + zip_strerror(archive_) + ".");
    }
    if (stat.size > kMaxPartBytes) {
        throw DamagedWorkbookError("Cannot read " + name + ": it inflates to " + std::to_string(stat.size) +
                                   " bytes, more than " + std::to_string(kMaxPartBytes) + ".");
    }
    if (stat.size > kRatioFreeBytes && stat.size / kMaxRatio > stat.comp_size) {
        throw DamagedWorkbookError("Cannot read " + name + ": it inflates to " + std::to_string(stat.size) +
                                   " bytes, more than " + std::to_string(kMaxRatio) + " times its " +
                                   std::to_string(stat.comp_size) + " compressed bytes.");
    }
    std::string text;
    if (g_part_reading == PartReading::Whole && stat.size <= kMaxWholeBytes &&
        WholeRead(static_cast<zip_uint64_t>(index), stat, text)) {
        return std::make_unique<ZipMember>(name, std::move(text));
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        throw DamagedWorkbookError("Cannot read " + name + ": " + zip_strerror(archive_) + ".");
    }
    return std::make_unique<ZipMember>(file, name, stat.size);
}

long long ZipArchive::IndexFind(const std::string& name) const {
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) {
        index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    }
    return index;
}

// Inflates the member whole into `text` when it is stored or deflated, not
// encrypted, and inflates to exactly its declared size and checksum; false
// for anything else, which then streams and tells its damage as streaming does.
bool ZipArchive::WholeRead(std::uint64_t index, const zip_stat_t& stat, std::string& text) const {
    constexpr zip_uint64_t kNeeded = ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & kNeeded) != kNeeded || stat.encryption_method != ZIP_EM_NONE ||
        (stat.comp_method != ZIP_CM_DEFLATE && stat.comp_method != ZIP_CM_STORE)) {
        return false;
    }
    zip_file_t* raw = zip_fopen_index(archive_, index, ZIP_FL_COMPRESSED);
    if (raw == nullptr) {
        return false;
    }
    compressed_.resize(stat.comp_size);
    zip_int64_t count = zip_fread(raw, compressed_.data(), compressed_.size());
    zip_fclose(raw);
    if (count < 0 || static_cast<zip_uint64_t>(count) != stat.comp_size) {
        return false;
    }
    if (stat.comp_method == ZIP_CM_STORE) {
        if (stat.comp_size != stat.size) {
            return false;
        }
        text.assign(compressed_);
    } else {
        text.resize(stat.size);
        std::size_t consumed = 0;
        std::size_t produced = 0;
        if (libdeflate_deflate_decompress_ex(decompressor_, compressed_.data(), compressed_.size(), text.data(),
                                             text.size(), &consumed, &produced) != LIBDEFLATE_SUCCESS ||
            consumed != compressed_.size() || produced != text.size()) {
            return false;
        }
    }
    return libdeflate_crc32(0, text.data(), text.size()) == stat.crc;
}
