#include "protocol/JsonFile.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "app/OrderedPieces.h"
#include "protocol/JsonPieces.h"
#include "protocol/JsonText.h"

namespace {

// Arrays and objects nested deeper than this make a JSON file unusable. The
// parser and everything that walks a schema afterwards recurse once per level;
// without a bound a file of a few megabytes of "[" exhausts the call stack.
constexpr int kMaxJsonDepth = 1000;

// Hands the parse events on to a document and stops the parse at the first
// array or object that would nest deeper than kMaxJsonDepth.
class DepthBoundedHandler {
public:
    using Ch = char;

    explicit DepthBoundedHandler(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned i) { return document_.Uint(i); }
    bool Int64(std::int64_t i) { return document_.Int64(i); }
    bool Uint64(std::uint64_t i) { return document_.Uint64(i); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
    bool StartObject() { return Deeper() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType count) {
        --depth_;
        return document_.EndObject(count);
    }
    bool StartArray() { return Deeper() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --depth_;
        return document_.EndArray(count);
    }

    /// True when the parse was stopped for nesting too deep.
    bool TooDeep() const { return too_deep_; }

private:
    bool Deeper() {
        too_deep_ = ++depth_ > kMaxJsonDepth;
        return !too_deep_;
    }

    rapidjson::Document& document_;
    int depth_ = 0;
    bool too_deep_ = false;
};

}  // namespace

rapidjson::Document JsonFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        throw std::runtime_error("JSON file " + path + " not found.");
    }
    // Copying the buffer turns a read failure (a folder opens but cannot be read)
    // into a failed text instead of letting the file buffer's exception escape.
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    rapidjson::Document document;
    DepthBoundedHandler handler(document);
    bool parsed = false;
    auto parse = [&](rapidjson::Document&) {
        rapidjson::MemoryStream bytes(content.data(), content.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        rapidjson::Reader reader;
        parsed = !reader.Parse(stream, handler).IsError();
        return parsed;
    };
    document.Populate(parse);
    if (handler.TooDeep()) {
        throw std::runtime_error("JSON file" + path + " is incorrect: nested deeper than " +
                                 std::to_string(kMaxJsonDepth) + " levels");
    }
    if (!parsed || text.fail()) {
        throw std::runtime_error("JSON file" + path + " is incorrect");
    }
    return document;
}

// Large documents are made in pieces on several threads and written piece
// by piece in order.
void JsonFile::Write(const rapidjson::Value& document, std::ostream& out) {
    if (!document.IsObject()) {
        throw std::runtime_error("Object is empty");
    }
    constexpr std::size_t kPieceBytes = 1 << 20;
    const JsonPieces pieces(document, kPieceBytes);
    OrderedPieces::Write(out, pieces.Count(), OrderedPieces::ThreadsCount(),
                         [&pieces](std::size_t index, TextBuffer& text) { pieces.Append(index, text); });
}

std::size_t JsonFile::TextSizeEstimate(const rapidjson::Value& document) {
    return JsonText::SizeEstimate(document, 0);
}
