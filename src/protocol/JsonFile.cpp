#include "protocol/JsonFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>

namespace {

// Output stream for RapidJSON's writer that hands the text to a file stream
// in large blocks instead of one character at a time. The writer announces
// how much it is about to put (a string's longest escaped form, a number's
// digits), so the characters themselves go in unchecked.
class BlockOutput {
public:
    using Ch = char;

    explicit BlockOutput(std::ostream& out) : out_(out), buffer_(kBlock) {}

    void Put(char c) {
        Reserve(1);
        PutUnsafe(c);
    }
    void Reserve(std::size_t count) {
        if (buffer_.size() - size_ < count) {
            Flush();
            if (buffer_.size() < count) {
                buffer_.resize(count);
            }
        }
    }
    void PutUnsafe(char c) { buffer_[size_++] = c; }
    void AppendUnsafe(const char* text, std::size_t count) {
        std::copy_n(text, count, buffer_.data() + size_);
        size_ += count;
    }
    void PutN(char c, std::size_t count) {
        Reserve(count);
        std::fill_n(buffer_.data() + size_, count, c);
        size_ += count;
    }
    void Flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;

    std::ostream& out_;
    std::vector<char> buffer_;
    std::size_t size_ = 0;
};


}  // namespace

namespace rapidjson {

template <>
inline void PutReserve<BlockOutput>(BlockOutput& stream, size_t count) {
    stream.Reserve(count);
}

template <>
inline void PutUnsafe<BlockOutput>(BlockOutput& stream, char c) {
    stream.PutUnsafe(c);
}

template <>
inline void PutN<BlockOutput, char>(BlockOutput& stream, char c, size_t n) {
    stream.PutN(c, n);
}

}  // namespace rapidjson

namespace {

// RapidJSON's pretty writer with its string writing done in runs: the bytes
// between two characters that need escaping are copied at once instead of one
// by one. The escapes are RapidJSON's own (\", \\, \b \f \n \r \t, and
// \u00XX with capital hex digits for the other control characters); every
// other byte is written as it is, so the output is the same.
class JsonFileWriter : public rapidjson::PrettyWriter<BlockOutput> {
public:
    explicit JsonFileWriter(BlockOutput& out) : rapidjson::PrettyWriter<BlockOutput>(out) {}

    bool String(const char* text, rapidjson::SizeType length, bool = false) {
        PrettyPrefix(rapidjson::kStringType);
        StringWrite(text, length);
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool = false) { return String(text, length); }

private:
    void StringWrite(const char* text, std::size_t length) {
        static const char kHex[] = "0123456789ABCDEF";
        BlockOutput& out = *os_;
        out.Reserve(2 + length * 6);
        out.PutUnsafe('"');
        const char* run = text;
        const char* const end = text + length;
        for (const char* p = text; p != end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\') {
                continue;
            }
            out.AppendUnsafe(run, static_cast<std::size_t>(p - run));
            run = p + 1;
            out.PutUnsafe('\\');
            switch (c) {
            case '"':
            case '\\':
                out.PutUnsafe(static_cast<char>(c));
                break;
            case '\b':
                out.PutUnsafe('b');
                break;
            case '\f':
                out.PutUnsafe('f');
                break;
            case '\n':
                out.PutUnsafe('n');
                break;
            case '\r':
                out.PutUnsafe('r');
                break;
            case '\t':
                out.PutUnsafe('t');
                break;
            default:
                out.PutUnsafe('u');
                out.PutUnsafe('0');
                out.PutUnsafe('0');
                out.PutUnsafe(kHex[c >> 4]);
                out.PutUnsafe(kHex[c & 0xF]);
                break;
            }
        }
        out.AppendUnsafe(run, static_cast<std::size_t>(end - run));
        out.PutUnsafe('"');
    }
};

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

constexpr std::size_t kIndent = 4;
constexpr rapidjson::SizeType kArraySample = 8;

// The length of the pretty text of `value` at nesting `depth`: every member
// or element on a line of its own, indented one level deeper than its
// container.
std::size_t ValueSizeEstimate(const rapidjson::Value& value, std::size_t depth) {
    constexpr std::size_t kScalarBytes = 6;
    // both brackets, and the line break and indent before the closing one
    const std::size_t closing = 3 + kIndent * depth;
    // the comma, line break and indent before a member or element
    const std::size_t line = 2 + kIndent * (depth + 1);
    switch (value.GetType()) {
    case rapidjson::kObjectType: {
        std::size_t size = closing;
        for (const auto& member : value.GetObject()) {
            size += line + member.name.GetStringLength() + 4 + ValueSizeEstimate(member.value, depth + 1);
        }
        return size;
    }
    case rapidjson::kArrayType: {
        // Long arrays hold elements of one kind: the first few stand for all.
        const rapidjson::SizeType count = value.Size();
        const rapidjson::SizeType sampled = std::min(count, kArraySample);
        std::size_t sample = 0;
        for (rapidjson::SizeType i = 0; i < sampled; ++i) {
            sample += line + ValueSizeEstimate(value[i], depth + 1);
        }
        return closing + (sampled == 0 ? 0 : sample / sampled * count);
    }
    case rapidjson::kStringType:
        return value.GetStringLength() + 2;
    default:
        return kScalarBytes;
    }
}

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

void JsonFile::Write(const rapidjson::Value& document, std::ostream& out) {
    if (!document.IsObject()) {
        throw std::runtime_error("Object is empty");
    }
    BlockOutput stream(out);
    JsonFileWriter writer(stream);
    writer.SetIndent(' ', kIndent);
    document.Accept(writer);
    stream.Flush();
}

std::size_t JsonFile::TextSizeEstimate(const rapidjson::Value& document) {
    return ValueSizeEstimate(document, 0);
}
