#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "excel/ExcelReader.h"
#include "excel/ZipArchive.h"
#include "support/RunProgram.h"
#include "support/ZipBuilder.h"

// Hand-written XLSX packages for the reader tests. The usual layout is
// [Content_Types].xml, _rels/.rels -> xl/workbook.xml, whose relationships
// name xl/worksheets/sheet1.xml (the sheet "Data") and xl/sharedStrings.xml.
namespace excel_test {

/// A [Content_Types].xml that declares `workbookPart` ("/xl/workbook.xml").
std::string ContentTypes(const std::string& workbookPart);
/// A relationships part; each entry is (id, type name such as "worksheet", target).
std::string Rels(const std::vector<std::vector<std::string>>& entries);
/// A workbook part listing sheets as (name, relationship id).
std::string Workbook(const std::vector<std::pair<std::string, std::string>>& sheets);
/// A worksheet part: the XML declaration on line 1, then on line 2 the
/// worksheet with `rows` as its sheetData content.
std::string Worksheet(const std::string& rows);
/// A shared-strings part holding `items` (<si> elements).
std::string SharedStringsPart(const std::string& items);
/// The usual layout with one sheet "Data"; without `sharedItems` the
/// workbook has no shared-strings part.
support::ZipMembers DataPackage(const std::string& rows, const std::string& sharedItems = "");

/// How a test reads its workbooks: parts streamed into expat, inflated whole
/// and scanned, or scanned whole with the rows after the header read in
/// pieces on several threads however small the part.
enum class Reading { Whole, Streaming, Pieces };

/// Writes packages into a temporary folder and reads them with ExcelReader,
/// once with each Reading (the test's parameter): all must read alike.
class PackageTest : public ::testing::TestWithParam<Reading> {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Writes `members` as the workbook and opens it.
    void Open(const support::ZipMembers& members,
              support::ZipCompression compression = support::ZipCompression::Deflate);
    /// Reads `sheet`, keeping what the reader prints in printed_.
    RowTable Read(const std::string& sheet = "Data");
    /// Reads `sheet` expecting a failure; returns its text, prefixed by
    /// "damaged: " when it is a DamagedWorkbookError.
    std::string Failure(const std::string& sheet = "Data");
    /// Opens `members` expecting a failure; returns its text as Failure does.
    std::string OpenFailure(const support::ZipMembers& members);

    support::TempFolder folder_;
    std::string path_ = folder_.Path() + "/book.xlsx";
    ExcelReader reader_;
    std::string printed_;
};

/// The test name suffix of a Reading.
std::string ReadingName(const ::testing::TestParamInfo<Reading>& reading);

/// Runs the tests of `suite` once with each Reading.
#define EXCEL_TEST_EVERY_READING(suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Readings, suite,                                                                  \
                             ::testing::Values(::excel_test::Reading::Whole, ::excel_test::Reading::Streaming, \
                                               ::excel_test::Reading::Pieces),                                 \
                             ::excel_test::ReadingName)

/// The text of the exception that `action` throws, prefixed by "damaged: "
/// for a DamagedWorkbookError; "no failure" when it throws none.
template <typename Action>
std::string FailureOf(Action action) {
    try {
        action();
    } catch (const DamagedWorkbookError& damage) {
        return std::string("damaged: ") + damage.what();
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return "no failure";
}

}  // namespace excel_test
