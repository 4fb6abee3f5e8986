#include "excel/ZipMember.h"

#include <zip.h>

#include "excel/ExcelReader.h"

ZipMember::ZipMember(zip_file_t* file, std::string name) : file_(file), name_(std::move(name)) {}

ZipMember::~ZipMember() {
    zip_fclose(file_);
}

std::size_t ZipMember::Read(char* buffer, std::size_t size) {
    zip_int64_t count = zip_fread(file_, buffer, size);
    if (count < 0) {
        throw DamagedWorkbookError("Cannot read " + name_ + ": " + zip_file_strerror(file_) + ".");
    }
    return static_cast<std::size_t>(count);
}

const std::string& ZipMember::NameGet() const {
    return name_;
}
