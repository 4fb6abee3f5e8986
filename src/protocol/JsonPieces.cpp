/*
 * Cuts the pretty text of a document into an ordered list of pieces. The constructor does all the
 * measuring through Plan and ItemsPlan, which call each other for items too long for one piece.
 * Append then only renders a planned entry through JsonText and changes no member, so different
 * indexes can be made at the same time into separate buffers. Value and Items pieces point into
 * the document instead of holding text.
 */
#include "protocol/JsonPieces.h"

#include "protocol/JsonText.h"

JsonPieces::JsonPieces(const rapidjson::Value& document, std::size_t pieceBytes) : piece_bytes_(pieceBytes) {
    Plan(document, 0);
}

std::size_t JsonPieces::Count() const {
    return pieces_.size();
}

void JsonPieces::Append(std::size_t index, TextBuffer& text) const {
    const Piece& piece = pieces_[index];
    switch (piece.kind) {
    case Piece::Kind::Text:
        text.Append(piece.text.View());
        return;
    case Piece::Kind::Value:
        JsonText::ValueAppend(text, *piece.value, piece.level);
        return;
    case Piece::Kind::Items:
        JsonText::ItemsAppend(text, *piece.value, piece.begin, piece.end, piece.level);
        return;
    }
}

void JsonPieces::Plan(const rapidjson::Value& value, std::size_t level) {
    const bool container = value.IsObject() || value.IsArray();
    // An empty container stays whole whatever the limit, which also keeps ItemsPlan from dividing
    // by a count of zero.
    if (!container || JsonText::ItemCount(value) == 0 || JsonText::SizeEstimate(value, level) <= piece_bytes_) {
        pieces_.push_back(Piece{Piece::Kind::Value, {}, &value, 0, 0, level});
        return;
    }
    Text().Put(value.IsArray() ? '[' : '{');
    ItemsPlan(value, level);
    JsonText::CloseAppend(Text(), value.IsArray() ? ']' : '}', level);
}

// Consecutive items share a piece up to its length; a longer item is planned
// on its own. The elements of an array count as equally long (arrays hold
// elements of one kind), so that a long array is not measured element by
// element.
void JsonPieces::ItemsPlan(const rapidjson::Value& container, std::size_t level) {
    const bool array = container.IsArray();
    const rapidjson::SizeType count = JsonText::ItemCount(container);
    const std::size_t elementBytes = array ? JsonText::SizeEstimate(container, level) / count : 0;
    rapidjson::SizeType runBegin = 0;
    std::size_t runBytes = 0;
    for (rapidjson::SizeType index = 0; index < count; ++index) {
        const rapidjson::Value& item = array ? container[index] : container.MemberBegin()[index].value;
        const std::size_t bytes = array ? elementBytes : JsonText::SizeEstimate(item, level + 1);
        if (bytes <= piece_bytes_) {
            // With a limit of 100 and items of 40 bytes, the third would make 120, so items 0 and
            // 1 become a piece and a new run starts at 2.
            if (runBytes + bytes > piece_bytes_) {
                ItemsAdd(container, runBegin, index, level);
                runBegin = index;
                runBytes = 0;
            }
            runBytes += bytes;
            continue;
        }
        // The pending run goes out first to keep document order. The long item's separator and
        // name are written here because Plan writes only its value.
        ItemsAdd(container, runBegin, index, level);
        JsonText::ItemOpenAppend(Text(), index, level);
        if (!array) {
            JsonText::NameAppend(Text(), container.MemberBegin()[index].name);
        }
        Plan(item, level + 1);
        runBegin = index + 1;
        runBytes = 0;
    }
    ItemsAdd(container, runBegin, count, level);
}

void JsonPieces::ItemsAdd(const rapidjson::Value& container, rapidjson::SizeType begin, rapidjson::SizeType end,
                          std::size_t level) {
    // The run is empty when a long item comes first, follows another long one or ends the
    // container.
    if (begin < end) {
        pieces_.push_back(Piece{Piece::Kind::Items, {}, &container, begin, end, level});
    }
}

// The text piece at the end, begun when the last piece is another kind.
TextBuffer& JsonPieces::Text() {
    if (pieces_.empty() || pieces_.back().kind != Piece::Kind::Text) {
        pieces_.push_back(Piece{Piece::Kind::Text, {}, nullptr, 0, 0, 0});
    }
    // The reference holds only until the next push_back into pieces_, so callers ask for it anew
    // before each write.
    return pieces_.back().text;
}
