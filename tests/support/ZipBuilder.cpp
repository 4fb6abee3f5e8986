/*
 * Packs named byte strings into a zip archive with libzip, in the given order, and turns a failure
 * to open, add or write into an exception.
 */
#include "support/ZipBuilder.h"

#include <stdexcept>

#include <zip.h>

namespace support {

void WriteZip(const std::string& path, const ZipMembers& members, ZipCompression compression) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("Cannot create zip " + path + ".");
    }
    for (const auto& [name, content] : members) {
        // The last argument 0 leaves the bytes with members; libzip reads them at zip_close, so
        // members must live until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index >= 0 && compression == ZipCompression::Store) {
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        if (index < 0) {
            // The text is taken before zip_discard, which frees the archive that zip_strerror
            // reads. The source is freed here because only a successful zip_file_add takes it
            // over.
            std::string failure = "Cannot add " + name + " to " + path + ": " + zip_strerror(archive) + ".";
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error(failure);
        }
    }
    if (zip_close(archive) != 0) {
        std::string failure = "Cannot write zip " + path + ": " + zip_strerror(archive) + ".";
        zip_discard(archive);
        throw std::runtime_error(failure);
    }
}

}  // namespace support
