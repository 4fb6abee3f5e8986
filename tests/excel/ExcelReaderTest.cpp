/*
 * Checks how a worksheet is turned into rows of header and text pairs, and which messages come out
 * when that fails. OpenBook writes a workbook to path_ and opens it with reader_; Read then gives
 * a table from sheet row number to the row's cells, Failure gives the text of a failed read, and
 * printed_ holds the messages about skipped rows. The tests take a parameter, so they run once for
 * each way of reading the suite is set up with.
 */
#include "excel/ExcelReader.h"

#include <gtest/gtest.h>

#include "PackageFixture.h"
#include "support/WorkbookBuilder.h"

namespace {

using support::SheetData;

// Workbooks as a spreadsheet program writes them (shared strings).
class ExcelReaderTest : public excel_test::PackageTest {
protected:
    // The workbook has to be on disk before the reader opens it, so a test calls this before its
    // first Read or Failure.
    void OpenBook(const std::vector<SheetData>& sheets) {
        support::WriteWorkbook(path_, sheets);
        reader_.OpenFile(path_);
    }
};
EXCEL_TEST_EVERY_READING(ExcelReaderTest);

// Headers lose their white space and have ASCII letters lower-cased: "Device Alias" becomes
// devicealias and stays apart from device_alias, and the umlaut keeps its case. A header of blanks
// still counts and gives the empty key. Cell texts are left as they are.
TEST_P(ExcelReaderTest, KeysCellsByNormalisedHeaderAndKeepsCellTexts) {
    OpenBook({{"Devices",
               {{"Device Alias", " PROTOCOL\t", "Line\nFeed_Name", "DEVICE_ALIAS ", "ÄBc", "  "},
                {"plc1", "Modbus Master", "  a b  ", "x", "Ö", "under blank"},
                {"plc2", "", "Mixed Case", "", "", ""}}}});
    RowTable expected{
        {2,
         {{"devicealias", "plc1"},
          {"protocol", "Modbus Master"},
          {"linefeed_name", "  a b  "},
          {"device_alias", "x"},
          {"Äbc", "Ö"},
          {"", "under blank"}}},
        {3, {{"devicealias", "plc2"}, {"linefeed_name", "Mixed Case"}}},
    };
    EXPECT_EQ(Read("Devices"), expected);
    EXPECT_EQ(printed_, "");
}

// "Alias" and "ALIAS " give the same key. In row 2 the left cell wins; in row 3 it has no value,
// so the right one is used.
TEST_P(ExcelReaderTest, DuplicateHeadersKeepTheLeftmostValue) {
    OpenBook({{"Devices", {{"Alias", "ALIAS ", "name"}, {"left", "right", "n"}, {"", "right only", ""}}}});
    RowTable expected{
        {2, {{"alias", "left"}, {"name", "n"}}},
        {3, {{"alias", "right only"}}},
    };
    EXPECT_EQ(Read("Devices"), expected);
}

// Cells must be matched by column number, not by counting the cells present: "under c" belongs to
// the third column although the first is empty.
TEST_P(ExcelReaderTest, AttachesCellsByColumnNumberAndDropsHeaderlessColumns) {
    OpenBook({{"Devices", {{"a", "", "c"}, {"", "no header", "under c"}, {"1", "", "", "right of the headers"}}}});
    RowTable expected{
        {2, {{"c", "under c"}}},
        {3, {{"a", "1"}}},
    };
    EXPECT_EQ(Read("Devices"), expected);
    EXPECT_EQ(printed_, "");
}

// The header is the first row with a value, here row 2. Rows 3 and 5 have values outside the
// headed columns and are reported; row 4 has no cells and is passed over silently.
TEST_P(ExcelReaderTest, RowsWithValuesOnlyOutsideHeadersAreReportedAndSkipped) {
    OpenBook({{"Devices", {{}, {"a", "b"}, {"", "", "outside"}, {}, {"", "", "", "outside too"}, {"", "v"}}}});
    RowTable expected{{6, {{"b", "v"}}}};
    EXPECT_EQ(Read("Devices"), expected);
    EXPECT_EQ(printed_, "Found empty row in excel, skipping.\nFound empty row in excel, skipping.\n");
}

// A cell of blanks holds no value: rows of such cells before the header are
// skipped like empty rows, and a data row is kept only when a headed cell
// holds a value (its blank cells are then kept as they are).
TEST_P(ExcelReaderTest, RowsOfBlanksAreEmptyRows) {
    OpenBook({{"Devices",
               {{" ", "\t"},
                {"\r\n"},
                {"a", "b"},
                {"1", " "},
                {" ", "  \t "},
                {},
                {"", "", " "},
                {" ", "", "outside"},
                {"\n", "v"}}}});
    // The three messages belong to rows 5, 7 and 8. Rows 1 and 2 come before the header and row 6
    // has no cells, so they print nothing.
    RowTable expected{{4, {{"a", "1"}, {"b", " "}}}, {9, {{"a", "\n"}, {"b", "v"}}}};
    EXPECT_EQ(Read("Devices"), expected);
    EXPECT_EQ(printed_,
              "Found empty row in excel, skipping.\nFound empty row in excel, skipping.\n"
              "Found empty row in excel, skipping.\n");
}

// A sheet without a single usable data row is a failure, not an empty table. Sheet names are not
// trimmed as headers are, so "Devices " is not found.
TEST_P(ExcelReaderTest, SheetFailures) {
    OpenBook({{"Devices", {{"a"}, {"1"}}},
              {"Header only", {{"a", "b"}}},
              {"Blank", {}},
              {"Outside only", {{"a"}, {"", "x"}}},
              {"Blanks only", {{" "}, {"", "\t"}}},
              {"Header and blanks", {{"a", "b"}, {" ", " "}}}});
    struct Case {
        std::string sheet;
        std::string failure;
    };
    const Case cases[] = {
        {"Header only", "Failed to read any values in sheet - Header only."},
        {"Blank", "Failed to read any values in sheet - Blank."},
        {"Outside only", "Failed to read any values in sheet - Outside only."},
        {"Blanks only", "Failed to read any values in sheet - Blanks only."},
        {"Header and blanks", "Failed to read any values in sheet - Header and blanks."},
        {"Signals", "Failed to open sheet - Signals."},
        {"Devices ", "Failed to open sheet - Devices ."},
        {"", "Failed to open sheet - ."},
    };
    // The cases share one open workbook, so a failed read must not close it.
    for (const Case& c : cases) {
        EXPECT_EQ(Failure(c.sheet), c.failure) << c.sheet;
    }
}

TEST_P(ExcelReaderTest, SheetNamesIgnoreLetterCaseAndSheetsReadInTurn) {
    OpenBook({{"Devices", {{"alias"}, {"plc1"}}}, {"Signals", {{"signal"}, {"s1"}, {"s2"}}}});
    RowTable devices{{2, {{"alias", "plc1"}}}};
    RowTable signals{{2, {{"signal", "s1"}}}, {3, {{"signal", "s2"}}}};
    EXPECT_EQ(Read("dEVICES"), devices);
    EXPECT_EQ(Read("SIGNALS"), signals);
    // Reading Devices again shows that nothing of Signals, such as its row 3, carries over.
    EXPECT_EQ(Read("Devices"), devices);
}

TEST_P(ExcelReaderTest, OpeningFailures) {
    ExcelReader fresh;
    EXPECT_EQ(excel_test::FailureOf([&] { fresh.SheetRead("Devices"); }), "Failed to read sheet. No file is open.");
    EXPECT_EQ(fresh.GetFilePath(), "");

    OpenBook({{"Devices", {{"a"}, {"1"}}}});
    EXPECT_EQ(reader_.GetFilePath(), path_);
    std::string missing = folder_.Path() + "/missing.xlsx";
    EXPECT_EQ(excel_test::FailureOf([&] { reader_.OpenFile(missing); }), "Failed to open file - " + missing + ".");
    // A failed open still replaces the path and gives up the earlier workbook, so the Devices
    // sheet that was there before can no longer be read.
    EXPECT_EQ(reader_.GetFilePath(), missing);
    EXPECT_EQ(Failure("Devices"), "Failed to read sheet. No file is open.");
}

}  // namespace
