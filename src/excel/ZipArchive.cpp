#include "excel/ZipArchive.h"

#include <zip.h>

#include "excel/ExcelReader.h"
#include "excel/ZipMember.h"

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
}

ZipArchive::~ZipArchive() {
    zip_discard(archive_);
}

bool ZipArchive::Contains(const std::string& name) const {
    return IndexFind(name) >= 0;
}

std::unique_ptr<ZipMember> ZipArchive::MemberOpen(const std::string& name) const {
    long long index = IndexFind(name);
    if (index < 0) {
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        throw DamagedWorkbookError("Cannot read " + name + ": " + zip_strerror(archive_) + ".");
    }
    return std::make_unique<ZipMember>(file, name);
}

long long ZipArchive::IndexFind(const std::string& name) const {
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) {
        index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    }
    return index;
}
