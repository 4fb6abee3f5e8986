// The workbook rows behind a run's documents: the Signals cells that checks
// read beside the documents, and the rows that messages name.

#include "validation/WorkbookRows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/RunProgram.h"
#include "support/WorkbookBuilder.h"

namespace {

using Text = std::optional<std::string_view>;

TEST(WorkbookRows, SignalCellAnswersForTheKeptColumnsOfTheFirstRowOfItsAliases) {
    RowTable signals{
        {2, {{"device_alias", "plc"}, {"signal_alias", "s1"}, {"bit_select", "3"}, {"comment", "c1"}}},
        {3, {{"device_alias", "plc"}, {"signal_alias", "s2"}, {"comment", "c2"}}},
        {4, {{"device_alias", "plc"}, {"signal_alias", "s1"}, {"bit_select", "9"}}},
        {5, {{"signal_alias", "s3"}, {"bit_select", "1"}}},
    };
    ExcelReader reader;
    WorkbookRows rows(reader);
    EXPECT_EQ(rows.SignalCell("plc", "s1", "bit_select"), Text());  // nothing kept yet
    rows.ColumnsKeep({"bit_select", "unit"});
    for (const RowMap row : signals) {
        rows.SignalKeep(row);
    }
    EXPECT_EQ(rows.SignalCell("plc", "s1", "bit_select"), Text("3"));
    EXPECT_EQ(rows.SignalCell("plc", "s1", "comment"), Text());  // not a kept column
    EXPECT_EQ(rows.SignalCell("plc", "s1", "unit"), Text());     // kept, but the row has no such cell
    EXPECT_EQ(rows.SignalCell("plc", "s2", "comment"), Text());  // no kept column: the row is not kept
    EXPECT_EQ(rows.SignalCell("plc", "s2", "signal_alias"), Text());
    EXPECT_EQ(rows.SignalCell("", "s3", "bit_select"), Text());  // no device alias
    EXPECT_EQ(rows.SignalCell("plc", "s9", "bit_select"), Text());

    // Receivers change cells of the row after it is kept; the checks read them as typed.
    signals.RowAt(0).Set("bit_select", "changed later");
    EXPECT_EQ(rows.SignalCell("plc", "s1", "bit_select"), Text("3"));
}

TEST(WorkbookRows, PlacesAreTheFirstRowsOfTheirAliasesWithTheirCellsAsTyped) {
    support::TempFolder folder;
    const std::string path = folder.Path() + "/book.xlsx";
    support::WriteWorkbook(path, {
                                     {"Devices", {{"device_alias", "Port"}, {"plc", "502"}, {"plc", "503"}}},
                                     {"Signals",
                                      {{"device_alias", "signal_alias", "comment"},
                                       {"plc", "s1", "first"},
                                       {"plc", "s2", ""},
                                       {"plc", "s1", "second"}}},
                                 });
    ExcelReader reader;
    reader.OpenFile(path);
    const WorkbookRows rows(reader);

    const WorkbookPlace device = rows.DevicePlace("plc");
    EXPECT_EQ(device.sheet, "Devices");
    EXPECT_EQ(device.row, 2);
    ASSERT_TRUE(device.cells.has_value());
    EXPECT_EQ(*device.cells, (RowMap{{"device_alias", "plc"}, {"port", "502"}}));

    const WorkbookPlace signal = rows.SignalPlace("plc", "s1");
    EXPECT_EQ(signal.sheet, "Signals");
    EXPECT_EQ(signal.row, 2);
    ASSERT_TRUE(signal.cells.has_value());
    EXPECT_EQ(signal.cells->Find("comment"), Text("first"));
    EXPECT_EQ(rows.SignalPlace("plc", "s2").row, 3);
    EXPECT_EQ(rows.SignalPlace("plc", "s2").cells->Find("comment"), Text());

    const WorkbookPlace missing = rows.SignalPlace("plc", "s9");
    EXPECT_EQ(missing.sheet, "Signals");
    EXPECT_EQ(missing.row, 0);
    EXPECT_FALSE(missing.cells.has_value());
}

TEST(WorkbookRows, AnUnreadableSheetGivesPlacesWithoutARow) {
    ExcelReader reader;  // no workbook open
    const WorkbookPlace place = WorkbookRows(reader).DevicePlace("plc");
    EXPECT_EQ(place.sheet, "Devices");
    EXPECT_EQ(place.row, 0);
    EXPECT_FALSE(place.cells.has_value());
}

}  // namespace
