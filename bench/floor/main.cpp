// The least work any reader of a workbook must do: inflate every worksheet
// part and the shared-strings part with libzip and tokenise them with expat.
// The handlers only count, so the time measured is inflating and tokenising.
//
// Usage: tarvel-bench-floor WORKBOOK.xlsx
// Prints the parts read, the inflated bytes, the elements and the text bytes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <expat.h>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORKBOOK.xlsx\n", argv[0]);
        return 2;
    }
    int error = 0;
    zip_t* archive = zip_open(argv[1], ZIP_RDONLY, &error);
    if (archive == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    Counts counts;
    zip_int64_t members = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < members; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name != nullptr && IsCellPart(name) && !PartRead(archive, static_cast<zip_uint64_t>(i), counts)) {
            std::fprintf(stderr, "damaged part %s\n", name);
            zip_close(archive);
            return 1;
        }
    }
    zip_close(archive);
    std::printf("parts %llu, inflated bytes %llu, elements %llu, text bytes %llu\n", counts.parts, counts.bytes,
                counts.elements, counts.textBytes);
    return 0;
}
