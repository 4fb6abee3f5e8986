// The rows after a sheet's header read in pieces: a part split at its row
// starts gives, joined, what reading the rest at once gives; a piece that
// cannot decide alone what it holds says so, and the sheet it was split from
// still reads the rest at once.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PackageFixture.h"
#include "excel/SharedStrings.h"
#include "excel/SheetRows.h"
#include "excel/XlsxSheet.h"
#include "excel/ZipMember.h"

namespace {

const char* const kHeader =
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>v</t></is></c><c r="B1" t="inlineStr"><is><t>w</t></is></c></row>)";

std::string Rows(int first, int last, const std::string& form) {
    std::string rows;
    for (int number = first; number <= last; ++number) {
        std::string row = form;
        for (std::size_t at = row.find('#'); at != std::string::npos; at = row.find('#')) {
            row.replace(at, 1, std::to_string(number));
        }
        rows += row;
    }
    return rows;
}

// The rest of a sheet after its header, read in up to four pieces and read at
// once by the sheet the pieces were split from.
struct Split {
    SharedStrings strings;
    XlsxSheet sheet;
    SheetRows head;
    std::vector<SheetRows> pieces;
    bool decided = true;

    explicit Split(const std::string& rows)
        : sheet(std::make_unique<ZipMember>("sheet.xml", excel_test::Worksheet(kHeader + rows)), strings) {
        EXPECT_TRUE(head.HeaderRead(sheet));
        for (const std::unique_ptr<XlsxSheet>& part : sheet.RestSplit(4, 1)) {
            pieces.push_back(head.PieceStart());
            decided = pieces.back().PieceRead(*part) && decided;
        }
        decided = decided && SheetRows::Ascending(pieces);
    }
    SheetRows AtOnce() {
        SheetRows rest = head.PieceStart();
        rest.RestRead(sheet);
        return rest;
    }
};

TEST(SheetPiecesTest, PiecesJoinedReadAsTheRestAtOnce) {
    const std::string cases[] = {
        Rows(2, 13, R"(<row r="#"><c r="A#"><v>#</v></c></row>)"),
        // Cells numbered by the cell before them.
        Rows(2, 13, R"(<row r="#"><c r="A#"><v>#</v></c><c><v>next</v></c></row>)"),
        // Rows without a value, counted where they are.
        Rows(2, 13, R"(<row r="#"><c r="A#"><v> </v></c></row><row r="1#"/>)"),
        Rows(
            2, 13,
            "\n  <row r=\"#\" spans=\"1:1\">\n    <c r=\"A#\" t=\"inlineStr\"><is><t>&lt;row #&gt;</t></is></c></row>"),
    };
    for (const std::string& rows : cases) {
        Split split(rows);
        EXPECT_EQ(split.pieces.size(), 4u) << rows;
        EXPECT_TRUE(split.decided) << rows;
        SheetRows atOnce = split.AtOnce();
        split.head.Join(std::move(split.pieces));
        EXPECT_EQ(split.head.EmptyRowsGet(), atOnce.EmptyRowsGet()) << rows;
        EXPECT_EQ(split.head.TableTake(), atOnce.TableTake()) << rows;
    }
}

TEST(SheetPiecesTest, APieceThatCannotDecideAloneSaysSo) {
    struct Case {
        const char* name;
        std::string rows;
    };
    const Case cases[] = {
        {"rows numbered only by the row before", Rows(2, 13, R"(<row><c><v>#</v></c></row>)")},
        {"rows out of order in a piece", Rows(2, 13, R"(<row r="1#"><c r="A1#"><v>#</v></c></row>)") +
                                             Rows(2, 9, R"(<row r="#"><c r="A#"><v>#</v></c></row>)")},
        {"a row number again in a later piece", Rows(2, 7, R"(<row r="#"><c r="A#"><v>#</v></c></row>)") +
                                                    Rows(2, 7, R"(<row r="#"><c r="A#"><v>#</v></c></row>)")},
        {"the header's number again",
         Rows(2, 13, R"(<row r="#"><c r="A#"><v>#</v></c></row>)") + R"(<row r="1"><c r="A1"><v>1</v></c></row>)"},
        {"damage", Rows(2, 13, R"(<row r="#"><c r="#A"><v>#</v></c></row>)")},
        {"a comment holding rows", "<!--" + Rows(2, 13, R"(<row r="#"><c r="A#"><v>#</v></c></row>)") + "-->"},
    };
    for (const Case& c : cases) {
        Split split(c.rows);
        EXPECT_GT(split.pieces.size(), 1u) << c.name;
        EXPECT_FALSE(split.decided) << c.name;
    }
}

}  // namespace
