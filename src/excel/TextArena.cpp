#include "excel/TextArena.h"

#include <cstring>

namespace {

constexpr char kEmpty[] = "";

}  // namespace

std::string_view TextArena::Keep(std::string_view text) {
    if (text.empty()) {
        return std::string_view(kEmpty, 0);
    }
    if (text.size() > free_size_) {
        // A text longer than a block gets a block of its own; the free rest of
        // the current block stays in use for the texts that follow.
        // Blocks are left uninitialised: every byte is written before it is read.
        if (text.size() > kBlockSize / 4) {
            blocks_.push_back(std::unique_ptr<char[]>(new char[text.size()]));
            std::memcpy(blocks_.back().get(), text.data(), text.size());
            return std::string_view(blocks_.back().get(), text.size());
        }
        blocks_.push_back(std::unique_ptr<char[]>(new char[kBlockSize]));
        free_ = blocks_.back().get();
        free_size_ = kBlockSize;
    }
    std::memcpy(free_, text.data(), text.size());
    const std::string_view kept(free_, text.size());
    free_ += text.size();
    free_size_ -= text.size();
    return kept;
}

void TextArena::Adopt(TextArena&& other) {
    for (std::unique_ptr<char[]>& block : other.blocks_) {
        blocks_.push_back(std::move(block));
    }
    other.blocks_.clear();
    other.free_ = nullptr;
    other.free_size_ = 0;
}
