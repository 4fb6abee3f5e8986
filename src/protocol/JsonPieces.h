#pragma once

#include <cstddef>
#include <vector>

#include <rapidjson/document.h>

#include "app/TextBuffer.h"

/// The pretty text of one JSON document (see JsonText) cut into pieces of
/// about a given length that can be made independently, in their order: the
/// members and elements of a container are cut into runs, and a member or
/// element too long for one piece is opened and cut inside. The document must
/// outlive the pieces and stay as it is.
class JsonPieces {
public:
    /// Plans the pieces of the text of `document`, each about `pieceBytes`
    /// long, or longer where the document has no cut (a long string).
    JsonPieces(const rapidjson::Value& document, std::size_t pieceBytes);

    /// How many pieces there are (at least one).
    std::size_t Count() const;
    /// Appends the text of piece `index`; the pieces in order give the
    /// document's text. Throws as JsonText::ValueAppend.
    void Append(std::size_t index, TextBuffer& text) const;

private:
    /// Text between the runs (brackets, names, indents), a value written
    /// whole, or the items `begin` to `end` - 1 of a container.
    struct Piece {
        enum class Kind { Text, Value, Items } kind;
        TextBuffer text;
        const rapidjson::Value* value;
        rapidjson::SizeType begin;
        rapidjson::SizeType end;
        std::size_t level;
    };

    void Plan(const rapidjson::Value& value, std::size_t level);
    void ItemsPlan(const rapidjson::Value& container, std::size_t level);
    void ItemsAdd(const rapidjson::Value& container, rapidjson::SizeType begin, rapidjson::SizeType end,
                  std::size_t level);
    TextBuffer& Text();

    std::size_t piece_bytes_;
    std::vector<Piece> pieces_;
};
