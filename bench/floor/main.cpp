// The least work any reader of a workbook must do: inflate every worksheet
// part and the shared-strings part with libzip and tokenise them with expat.
// The handlers only count, so the time measured is inflating and tokenising.
// With --inflate-only, the physical limit instead: the same parts inflated
// whole with libdeflate into one reused buffer, and nothing else.
//
// Usage: tarvel-bench-floor [--inflate-only] WORKBOOK.xlsx
// Prints the parts read, the inflated bytes, the elements and the text bytes
// (no elements nor text with --inflate-only).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <expat.h>
#include <libdeflate.h>
#include <zip.h>

namespace {

constexpr std::size_t kChunkSize = 256 * 1024;

struct Counts {
    unsigned long long parts = 0;
    unsigned long long bytes = 0;
    unsigned long long elements = 0;
    unsigned long long textBytes = 0;
};

bool IsCellPart(const char* name) {
    const std::string text(name);
    auto endsWith = [&text](const char* suffix) {
        std::size_t length = std::strlen(suffix);
        return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
    };
    return (text.rfind("xl/worksheets/", 0) == 0 && endsWith(".xml")) || text == "xl/sharedStrings.xml";
}

void OnStart(void* data, const char*, const char**) {
    ++static_cast<Counts*>(data)->elements;
}

void OnEnd(void*, const char*) {}

void OnText(void* data, const char*, int length) {
    static_cast<Counts*>(data)->textBytes += static_cast<unsigned long long>(length);
}

bool PartRead(zip_t* archive, zip_uint64_t index, Counts& counts) {
    zip_file_t* part = zip_fopen_index(archive, index, 0);
    if (part == nullptr) {
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    bool good = true;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, static_cast<int>(kChunkSize));
        zip_int64_t count = zip_fread(part, buffer, kChunkSize);
        if (count < 0) {
            good = false;
            break;
        }
        counts.bytes += static_cast<unsigned long long>(count);
        if (XML_ParseBuffer(parser, static_cast<int>(count), count == 0) != XML_STATUS_OK) {
            good = false;
            break;
        }
        if (count == 0) {
            break;
        }
    }
    XML_ParserFree(parser);
    zip_fclose(part);
    ++counts.parts;
    return good;
}

// Inflates a deflated or stored part whole into `buffer`, which keeps its
// memory from part to part.
bool PartInflate(zip_t* archive, zip_uint64_t index, libdeflate_decompressor* decompressor,
                 std::vector<char>& compressed, std::vector<char>& buffer, Counts& counts) {
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        return false;
    }
    zip_file_t* part = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (part == nullptr) {
        return false;
    }
    compressed.resize(stat.comp_size);
    const zip_int64_t count = zip_fread(part, compressed.data(), compressed.size());
    zip_fclose(part);
    if (count < 0 || static_cast<zip_uint64_t>(count) != stat.comp_size) {
        return false;
    }
    buffer.resize(stat.size);
    if (stat.comp_method == ZIP_CM_STORE) {
        std::memcpy(buffer.data(), compressed.data(), compressed.size());
    } else if (stat.comp_method != ZIP_CM_DEFLATE ||
               libdeflate_deflate_decompress(decompressor, compressed.data(), compressed.size(), buffer.data(),
                                             buffer.size(), nullptr) != LIBDEFLATE_SUCCESS) {
        return false;
    }
    counts.bytes += stat.size;
    ++counts.parts;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool inflateOnly = argc == 3 && std::strcmp(argv[1], "--inflate-only") == 0;
    if (argc != 2 && !inflateOnly) {
        std::fprintf(stderr, "usage: %s [--inflate-only] WORKBOOK.xlsx\n", argv[0]);
        return 2;
    }
    const char* book = argv[argc - 1];
    int error = 0;
    zip_t* archive = zip_open(book, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", book);
        return 1;
    }
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::vector<char> compressed;
    std::vector<char> buffer;
    Counts counts;
    zip_int64_t members = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < members; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr || !IsCellPart(name)) {
            continue;
        }
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        if (!(inflateOnly ? PartInflate(archive, index, decompressor, compressed, buffer, counts)
                          : PartRead(archive, index, counts))) {
            std::fprintf(stderr, "damaged part %s\n", name);
            libdeflate_free_decompressor(decompressor);
            zip_close(archive);
            return 1;
        }
    }
    libdeflate_free_decompressor(decompressor);
    zip_close(archive);
    std::printf("parts %llu, inflated bytes %llu, elements %llu, text bytes %llu\n", counts.parts, counts.bytes,
                counts.elements, counts.textBytes);
    return 0;
}
