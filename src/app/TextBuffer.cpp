/*
 * Manages the room behind the text, which the inline appends fill at end_ until limit_ is too near
 * and Grow is called.
 */
#include "app/TextBuffer.h"

#include <algorithm>

namespace {

constexpr std::size_t kFirstRoom = 4096;

}  // namespace

TextBuffer::TextBuffer() {
    Grow(kFirstRoom);
}

// With all three pointers null, size and room are zero, so a later non-empty append allocates
// afresh.
TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::move(other.data_)),
      end_(std::exchange(other.end_, nullptr)),
      limit_(std::exchange(other.limit_, nullptr)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    end_ = std::exchange(other.end_, nullptr);
    limit_ = std::exchange(other.limit_, nullptr);
    return *this;
}

void TextBuffer::Grow(std::size_t count) {
    const std::size_t size = Size();
    // Doubling keeps repeated copying rare: a full 4096 asked for 10 more becomes 8192.
    const std::size_t room = std::max({kFirstRoom, 2 * static_cast<std::size_t>(limit_ - data_.get()), size + count});
    std::unique_ptr<char[]> data(new char[room]);
    if (size > 0) {
        std::memcpy(data.get(), data_.get(), size);
    }
    data_ = std::move(data);
    end_ = data_.get() + size;
    limit_ = data_.get() + room;
}
