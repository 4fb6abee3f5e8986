#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "protocol/Protocol.h"
#include "validation/Validator.h"

// An arbitrary schema with an arbitrary document: the input up to its first
// NUL byte is the schema file, the rest the document. Both are read as the
// program reads schema files, then the document is validated and its errors
// told in workbook terms. Bad JSON, an unusable schema and a document nested
// too deep end as std::runtime_error; nothing else may escape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view document = input.substr(split == input.size() ? split : split + 1);
    try {
        const rapidjson::Document schemaJson = Protocol::JSONRead(fuzz::ScratchFileWrite("schema.json", data, split));
        const rapidjson::Document documentJson = Protocol::JSONRead(fuzz::ScratchFileWrite(
            "document.json", reinterpret_cast<const std::uint8_t*>(document.data()), document.size()));
        Validator::DocumentValidateBySchema(documentJson, schemaJson);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
