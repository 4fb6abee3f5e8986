#include "excel/RowTable.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PackageFixture.h"
#include "excel/ColumnIds.h"

namespace {

std::vector<std::pair<std::string, std::string>> CellsOf(const RowMap& row) {
    std::vector<std::pair<std::string, std::string>> cells;
    for (const auto& [column, text] : row) {
        cells.emplace_back(column, std::string(text));
    }
    return cells;
}

// Receivers add columns to rows after the sheet is read: the table widens
// every row, the cells already set stay, and iteration keeps name order with
// the new column in its place.
TEST(RowTableTest, ColumnsAddedLaterKeepCellsAndNameOrder) {
    RowTable table{{2, {{"signal_alias", "s1"}, {"device_alias", "d1"}}}, {4, {{"device_alias", "d2"}}}};
    RowMap first = table.RowAt(0);
    const RowMap second = table.RowAt(1);
    const SheetColumns::Id device = table.Columns().Find("device_alias");
    for (const char* column : {"protocol", "job_id", "aa", "zz", "m1", "m2", "m3"}) {
        first.Set(column, std::string("x") + column);
    }
    EXPECT_EQ(CellsOf(first), (std::vector<std::pair<std::string, std::string>>{{"aa", "xaa"},
                                                                                {"device_alias", "d1"},
                                                                                {"job_id", "xjob_id"},
                                                                                {"m1", "xm1"},
                                                                                {"m2", "xm2"},
                                                                                {"m3", "xm3"},
                                                                                {"protocol", "xprotocol"},
                                                                                {"signal_alias", "s1"},
                                                                                {"zz", "xzz"}}));
    EXPECT_EQ(CellsOf(second), (std::vector<std::pair<std::string, std::string>>{{"device_alias", "d2"}}));
    EXPECT_EQ(second.Find(device), std::optional<std::string_view>("d2"));
    EXPECT_EQ(second.Find("protocol"), std::nullopt);
    EXPECT_EQ(first.Number(), 2);
    EXPECT_EQ(second.Number(), 4);
}

// An empty text is a cell (a receiver may set one); replacing a text and
// setting only when absent behave as a map's assignment and emplace.
TEST(RowTableTest, EmptyTextsAreCellsAndEmplaceKeepsWhatIsThere) {
    RowMap row{{"a", "1"}, {"a", "second a is dropped"}};
    row.Set("empty", "");
    EXPECT_EQ(row.Find("empty"), std::optional<std::string_view>(""));
    EXPECT_TRUE(row.Has("empty"));
    EXPECT_FALSE(row.Emplace("a", "2"));
    EXPECT_EQ(row.At("a"), "1");
    row.Set("a", "3");
    EXPECT_EQ(row.At("a"), "3");
    EXPECT_TRUE(row.Emplace("b", "4"));
    EXPECT_EQ(CellsOf(row).size(), 3u);
    EXPECT_THROW(row.At("missing"), std::out_of_range);
    const RowMap copy = row;
    row.Set("c", "5");
    EXPECT_EQ(copy.At("c"), "5") << "a copy is a view of the same row";
}

// Texts live in the table's arena: a view and a text taken before many more
// texts (and a move of the table) still read the same.
TEST(RowTableTest, TextsAndViewsOutliveGrowthAndMoves) {
    RowTable table;
    const SheetColumns::Id column = table.ColumnAdd("v");
    const std::string longText(300000, 'L');
    std::vector<std::string_view> texts;
    for (int number = 2; number < 20002; ++number) {
        RowMap row = table.RowAdd(number);
        row.Set(column, number == 7 ? longText : std::to_string(number));
        texts.push_back(*row.Find(column));
    }
    const RowMap early = table.RowAt(5);
    RowTable moved = std::move(table);
    EXPECT_EQ(early.At("v"), longText);
    EXPECT_EQ(texts[0], "2");
    EXPECT_EQ(texts.back(), "20001");
    const RowMap last = moved.RowAt(moved.size() - 1);
    EXPECT_EQ(last.Number(), 20001);
    EXPECT_EQ(last.At("v"), "20001");
}

TEST(RowTableTest, RowsDropAndSortKeepEachRowWhole) {
    RowTable table{{9, {{"k", "nine"}}}, {3, {{"k", "three"}, {"x", "3"}}}, {5, {{"k", "five"}}}};
    table.RowsSort();
    EXPECT_EQ(table, (RowTable{{3, {{"k", "three"}, {"x", "3"}}}, {5, {{"k", "five"}}}, {9, {{"k", "nine"}}}}));
    table.RowsDrop({false, true, false});
    EXPECT_EQ(table, (RowTable{{3, {{"k", "three"}, {"x", "3"}}}, {9, {{"k", "nine"}}}}));
    EXPECT_EQ(table.RowAt(1).At("k"), "nine");
}

// Many columns: every name keeps its id as the column index grows.
TEST(RowTableTest, ColumnIdsStayFoundAsColumnsAreAdded) {
    SheetColumns columns;
    for (int column = 0; column < 300; ++column) {
        EXPECT_EQ(columns.Add("c" + std::to_string(column)), static_cast<SheetColumns::Id>(column));
    }
    for (int column = 0; column < 300; ++column) {
        EXPECT_EQ(columns.Find("c" + std::to_string(column)), static_cast<SheetColumns::Id>(column));
    }
    EXPECT_EQ(columns.Add("c7"), 7u);
    EXPECT_EQ(columns.Find("c300"), SheetColumns::kNone);
    EXPECT_EQ(columns.Find(""), SheetColumns::kNone);
    EXPECT_EQ(SheetColumns().Find("c1"), SheetColumns::kNone);
    EXPECT_EQ(columns.NameGet(columns.NameOrder().front()), "c0");
    EXPECT_EQ(columns.NameGet(columns.NameOrder()[1]), "c1");
    EXPECT_EQ(columns.NameGet(columns.NameOrder()[2]), "c10");
}

// Ids resolved once per sheet, and again for another sheet or once the
// sheet has gained a column that was missing.
TEST(RowTableTest, ColumnIdsFollowTheSheetOfTheRowAtHand) {
    RowTable first{{2, {{"a", "1"}, {"b", "2"}}}};
    const RowTable second{{2, {{"b", "x"}}}};
    ColumnIds<2> ids({"b", "c"});
    RowMap row = first.RowAt(0);
    EXPECT_EQ(row.Find(ids.For(row)[0]), std::optional<std::string_view>("2"));
    EXPECT_EQ(ids.For(row)[1], SheetColumns::kNone);
    EXPECT_EQ(row.Find(ids.For(row)[1]), std::nullopt);
    row.Set("c", "3");
    EXPECT_EQ(row.Find(ids.For(row)[1]), std::optional<std::string_view>("3"));
    EXPECT_EQ(second.RowAt(0).Find(ids.For(second.RowAt(0))[0]), std::optional<std::string_view>("x"));
    EXPECT_EQ(ids.For(second.RowAt(0))[1], SheetColumns::kNone);
}

class SheetReadingTest : public excel_test::PackageTest {};
EXCEL_TEST_EVERY_READING(SheetReadingTest);

const char* const kHeader = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>v</t></is></c></row>)";

// A part whose rows are not in ascending order is read in number order.
TEST_P(SheetReadingTest, RowsOutOfOrderAreReadInNumberOrder) {
    Open(excel_test::DataPackage(std::string(kHeader) +
                                 R"(<row r="5"><c r="A5"><v>5</v></c></row><row r="3"><c r="A3"><v>3</v></c></row>)"
                                 R"(<row r="4"><c r="A4"><v>4</v></c></row>)"));
    EXPECT_EQ(Read(), (RowTable{{3, {{"v", "3"}}}, {4, {{"v", "4"}}}, {5, {{"v", "5"}}}}));
}

// A sheet read ahead gives the same rows, prints its lines when it is taken,
// and its failure is thrown there; other sheets are read meanwhile.
TEST_P(SheetReadingTest, ReadAheadIsTakenAsIfReadThen) {
    Open(excel_test::DataPackage(std::string(kHeader) +
                                 R"(<row r="2"><c r="A2" t="inlineStr"><is><t> </t></is></c></row>)"
                                 R"(<row r="3"><c r="A3"><v>3</v></c></row>)"));
    const RowTable direct = Read();
    const std::string directPrinted = printed_;
    ASSERT_EQ(directPrinted, "Found empty row in excel, skipping.\n");
    reader_.SheetReadAhead("Data");
    EXPECT_EQ(excel_test::FailureOf([&] { Read("Missing"); }), "Failed to open sheet - Missing.");
    EXPECT_EQ(Read(), direct);
    EXPECT_EQ(printed_, directPrinted);

    reader_.SheetReadAhead("Missing");
    EXPECT_EQ(Failure("Missing"), "Failed to open sheet - Missing.");
}

TEST_P(SheetReadingTest, ReadAheadPrintsSkippedRowsWhenTaken) {
    Open(excel_test::DataPackage(std::string(kHeader) + R"(<row r="2"><c r="B2"><v>x</v></c></row>)"
                                                        R"(<row r="3"><c r="A3"><v>3</v></c></row>)"));
    ::testing::internal::CaptureStdout();
    reader_.SheetReadAhead("Data");
    const std::string printedAhead = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Read(), (RowTable{{3, {{"v", "3"}}}}));
    EXPECT_EQ(printedAhead, "");
    EXPECT_EQ(printed_, "Found empty row in excel, skipping.\n");
}

}  // namespace
