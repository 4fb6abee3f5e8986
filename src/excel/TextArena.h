#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

/// Texts kept back to back in large blocks that never move: a kept text stays
/// where it is until the arena goes, however many texts follow it.
class TextArena {
public:
    /// A copy of `text` held by the arena. An empty text is a view of length 0
    /// whose data is not null, so that it tells apart from no text at all.
    std::string_view Keep(std::string_view text);
    /// Takes over the texts `other` kept, which stay where they are.
    void Adopt(TextArena&& other);

private:
    static constexpr std::size_t kBlockSize = std::size_t(1) << 18;

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t free_size_ = 0;
};
