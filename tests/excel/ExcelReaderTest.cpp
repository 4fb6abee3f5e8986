#include "excel/ExcelReader.h"

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/WorkbookBuilder.h"

namespace {

using support::SheetData;

class ExcelReaderTest : public ::testing::Test {
protected:
    // Writes `sheets` as a workbook and opens it.
    void Open(const std::vector<SheetData>& sheets) {
        support::WriteWorkbook(path_, sheets);
        reader_.OpenFile(path_);
    }
    // Reads `sheet`, keeping what the reader prints.
    RowTable Read(const std::string& sheet) {
        ::testing::internal::CaptureStdout();
        try {
            RowTable table = reader_.SheetRead(sheet);
            printed_ = ::testing::internal::GetCapturedStdout();
            return table;
        } catch (...) {
            printed_ = ::testing::internal::GetCapturedStdout();
            throw;
        }
    }

    support::TempFolder folder_;
    std::string path_ = folder_.Path() + "/book.xlsx";
    ExcelReader reader_;
    std::string printed_;
};

TEST_F(ExcelReaderTest, ReadsRowsByNormalisedHeader) {
    Open({{"Devices", {{"Device Alias", " PROTOCOL\t", "Line\nFeed_Name"},
                       {"plc1", "Modbus Master", "  a b  "},
                       {"plc2", "", "x"}}}});
    RowTable expected{
        {2, {{"devicealias", "plc1"}, {"protocol", "Modbus Master"}, {"linefeed_name", "  a b  "}}},
        {3, {{"devicealias", "plc2"}, {"linefeed_name", "x"}}},
    };
    EXPECT_EQ(Read("Devices"), expected);
    EXPECT_EQ(printed_, "");
}

}  // namespace
