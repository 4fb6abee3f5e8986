#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

/// A text built from many small parts: appending checks only for room, with
/// none of std::string's work per part, and clearing keeps the room for the
/// next text.
class TextBuffer {
public:
    /// An empty text with a little room.
    TextBuffer();
    /// Takes the text of `other`, which is left without text or room.
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;

    void Append(std::string_view text) {
        Reserve(text.size());
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
    }
    void Put(char c) {
        Reserve(1);
        *end_++ = c;
    }
    /// Appends `count` times `c`.
    void Put(char c, std::size_t count) {
        Reserve(count);
        std::memset(end_, c, count);
        end_ += count;
    }
    /// Makes room for `count` more characters.
    void Reserve(std::size_t count) {
        if (static_cast<std::size_t>(limit_ - end_) < count) {
            Grow(count);
        }
    }
    /// Appends `c` where Reserve made room for it.
    void PutReserved(char c) { *end_++ = c; }
    /// Appends `text` where Reserve made room for it.
    void AppendReserved(const char* text, std::size_t length) {
        std::memcpy(end_, text, length);
        end_ += length;
    }

    const char* Data() const { return data_.get(); }
    std::size_t Size() const { return static_cast<std::size_t>(end_ - data_.get()); }
    std::string_view View() const { return {data_.get(), Size()}; }
    /// Empties the text, keeping the room.
    void Clear() { end_ = data_.get(); }

private:
    void Grow(std::size_t count);

    std::unique_ptr<char[]> data_;
    char* end_ = nullptr;
    char* limit_ = nullptr;
};
