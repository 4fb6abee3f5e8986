// The example workbook is built from its sheet sources: the build gives the
// same bytes each time, and the converter reads exactly the source texts back
// from the committed file.
#include <cctype>
#include <optional>

#include <gtest/gtest.h>

#include "PackFixture.h"
#include "pack/WorkbookWriter.h"
#include "excel/ExcelReader.h"
#include "support/RunProgram.h"

namespace {

std::string Normalised(const std::string& header) {
    std::string name;
    for (char c : header) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

// What the converter must read from a sheet built from `sheet`: row n of the
// table is line n of the source, cells without text are absent.
RowTable Expected(const SheetSource& sheet) {
    RowTable table;
    const std::vector<std::string>& headers = sheet.rows.front();
    for (std::size_t line = 1; line < sheet.rows.size(); ++line) {
        std::optional<RowMap> row;
        for (std::size_t column = 0; column < sheet.rows[line].size() && column < headers.size(); ++column) {
            if (!sheet.rows[line][column].empty()) {
                if (!row) {
                    row = table.RowAdd(static_cast<std::int32_t>(line + 1));
                }
                row->Emplace(Normalised(headers[column]), sheet.rows[line][column]);
            }
        }
    }
    return table;
}

TEST(PackWorkbook, SameSheetsBuildTheSameBytes) {
    support::TempFolder folder;
    const std::vector<SheetSource> sheets = pack::ExampleSheets();
    WorkbookWriter::Write(folder.Path() + "/first.xlsx", sheets);
    WorkbookWriter::Write(folder.Path() + "/second.xlsx", sheets);
    const std::string first = support::ReadFile(folder.Path() + "/first.xlsx");
    EXPECT_GT(first.size(), 1000u);
    EXPECT_TRUE(first == support::ReadFile(folder.Path() + "/second.xlsx"));
}

// The committed workbook holds exactly its sheet sources (run make example
// after changing them).
TEST(PackWorkbook, ConverterReadsTheSourceTextsBack) {
    ExcelReader reader;
    reader.OpenFile(pack::SourcePath("examples/plant.xlsx"));
    for (const SheetSource& sheet : pack::ExampleSheets()) {
        SCOPED_TRACE(sheet.name);
        const RowTable expected = Expected(sheet);
        ASSERT_GT(expected.size(), 10u);
        EXPECT_EQ(reader.SheetRead(sheet.name), expected) << "run make example";
    }
}

TEST(PackWorkbook, OnlyTextsThatReadBackUnchangedBecomeNumberCells) {
    struct Case {
        const char* text;
        bool number;
    };
    const Case cases[] = {
        {"502", true},
        {"-20", true},
        {"0.35", true},
        {"0", true},
        {"0.001", true},
        {"007", false},
        {"1.0", false},
        {"1.", false},
        {".5", false},
        {"+5", false},
        {"-", false},
        {"1e3", false},
        {" 1", false},
        {"3;100;2", false},
        {"192.168.10.20", false},
        {"0.00001", false},
        {"12345678901234567", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkbookWriter::IsNumberText(c.text), c.number) << '"' << c.text << '"';
    }
    // The number cells read back as written.
    support::TempFolder folder;
    SheetSource sheet{"Numbers", {{"text"}}};
    for (const Case& c : cases) {
        if (c.text[0] != '\0') {
            sheet.rows.push_back({c.text});
        }
    }
    WorkbookWriter::Write(folder.Path() + "/numbers.xlsx", {sheet});
    ExcelReader reader;
    reader.OpenFile(folder.Path() + "/numbers.xlsx");
    EXPECT_EQ(reader.SheetRead("Numbers"), Expected(sheet));
}

}  // namespace
