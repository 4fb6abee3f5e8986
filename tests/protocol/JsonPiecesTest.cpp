#include "protocol/JsonPieces.h"

#include "ProtocolTestSupport.h"
#include "protocol/JsonText.h"
#include "protocol/Protocol.h"

#include <gtest/gtest.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using protocol_test::Parse;

/// RapidJSON's own pretty text of `document`, four spaces deep.
std::string PrettyWritersText(const rapidjson::Value& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

/// A document of the shapes the program writes: long arrays of small objects,
/// arrays of a few large objects holding long arrays, empty containers and
/// every kind of number.
rapidjson::Document PlantDocument() {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    rapidjson::Value links(rapidjson::kArrayType);
    for (int l = 0; l < 3; ++l) {
        rapidjson::Value devices(rapidjson::kArrayType);
        for (int d = 0; d < 40 * l; ++d) {
            rapidjson::Value device(rapidjson::kObjectType);
            device.AddMember("alias", rapidjson::Value("dev \"" + std::to_string(d) + "\"\n", allocator), allocator);
            device.AddMember("jobs", rapidjson::Value(rapidjson::kArrayType), allocator);
            device.AddMember("options", rapidjson::Value(rapidjson::kObjectType), allocator);
            rapidjson::Value numbers(rapidjson::kArrayType);
            numbers.PushBack(d - 20, allocator).PushBack(4000000000u, allocator);
            numbers.PushBack(std::int64_t{-9000000000}, allocator);
            numbers.PushBack(std::uint64_t{18000000000000000000u}, allocator);
            numbers.PushBack(0.1 * d, allocator).PushBack(-0.0, allocator).PushBack(1e300, allocator);
            numbers.PushBack(rapidjson::Value(), allocator).PushBack(d % 2 == 0, allocator);
            device.AddMember("values", numbers, allocator);
            devices.PushBack(device, allocator);
        }
        rapidjson::Value link(rapidjson::kObjectType);
        link.AddMember("name", rapidjson::Value(std::string(300 * l, 'n'), allocator), allocator);
        link.AddMember("devices", devices, allocator);
        links.PushBack(link, allocator);
    }
    document.AddMember("links", links, allocator);
    document.AddMember("empty", rapidjson::Value(rapidjson::kArrayType), allocator);
    document.AddMember("last", "\x01\x1f\\", allocator);
    return document;
}

// However the text is cut, the pieces in order are RapidJSON's pretty text,
// byte for byte; smaller pieces cut long arrays and open large members.
TEST(JsonPiecesTest, ThePiecesInOrderAreThePrettyWritersText) {
    const rapidjson::Document plant = PlantDocument();
    const rapidjson::Document small = Parse(R"({"a": [], "b": {}, "c": [[], [{}], {"d": [1, "x"]}]})");
    const rapidjson::Value* const documents[] = {&plant, &small};
    for (const rapidjson::Value* document : documents) {
        const std::string expected = PrettyWritersText(*document);
        for (const std::size_t pieceBytes : {1, 64, 2000, 1 << 20}) {
            const JsonPieces pieces(*document, pieceBytes);
            TextBuffer text;
            for (std::size_t index = 0; index < pieces.Count(); ++index) {
                pieces.Append(index, text);
            }
            EXPECT_TRUE(text.View() == expected) << "pieces of " << pieceBytes << " bytes differ";
            // Pieces shorter than a value hold that value whole.
            if (pieceBytes >= 64 && pieceBytes < expected.size() / 4) {
                EXPECT_GT(pieces.Count(), expected.size() / pieceBytes / 4) << pieceBytes;
            }
        }
        const JsonPieces whole(*document, std::size_t{1} << 30);
        EXPECT_EQ(whole.Count(), 1u);
    }
}

// RapidJSON's writer stops at a number that is not finite and leaves the text
// cut off there; the file is refused instead.
TEST(JsonPiecesTest, ANumberThatIsNotFiniteIsRefused) {
    for (const double number : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        rapidjson::Document document(rapidjson::kObjectType);
        document.AddMember("n", number, document.GetAllocator());
        std::ostringstream out;
        EXPECT_THROW(Protocol::JSONWrite(document, out), std::runtime_error);
    }
}

}  // namespace
