// Workbooks written by programs other than spreadsheets, or edited in ways
// that look wrong but are not, in the forms the file format allows: each
// converts as the small plant does.
#include <string>

#include <boost/filesystem.hpp>

#include "BadInputFixture.h"

namespace reliability {
namespace {

const char* const kConverted =
    "All validations passed successfully.\n"
    "Generated modbus-pooler.json file.\n"
    "Generated tag-engine.json file.\n"
    "Generated zrk file.\n";

void PackageWrite(const std::string& folder, const support::ZipMembers& members) {
    support::WriteZip(folder + "/book.xlsx", members);
}

support::ZipMembers Without(support::ZipMembers members, const std::string& name) {
    for (auto member = members.begin(); member != members.end(); ++member) {
        if (member->first == name) {
            members.erase(member);
            break;
        }
    }
    return members;
}

// The small plant with `rows` added below each sheet's data row.
std::vector<support::SheetData> SmallPlantWith(const std::vector<std::vector<std::string>>& rows) {
    std::vector<support::SheetData> sheets = SmallPlant();
    for (support::SheetData& sheet : sheets) {
        sheet.rows.insert(sheet.rows.end(), rows.begin(), rows.end());
    }
    return sheets;
}

TEST_F(BadInputTest, WorkbooksInFormsOfOtherProgramsConvert) {
    // 3,000 rows below the data, then a row whose cells hold blanks only:
    // space, tab, line feed, carriage return.
    std::vector<std::vector<std::string>> blankRows(3000);
    blankRows.push_back({" ", "\t", "\n", "  \r\n", " ", " ", " "});
    const BadInput inputs[] = {
        {"a shared-strings part that is declared but left out, no cell needing it",
         [](const std::string& folder) {
             PackageWrite(folder,
                          Without(HandWrittenPackage(SmallPlant(), CellStrings::Inline), "xl/sharedStrings.xml"));
         },
         0, kConverted},
        {"rows of blanks far below the data",
         [&](const std::string& folder) { support::WriteWorkbook(folder + "/book.xlsx", SmallPlantWith(blankRows)); },
         0,
         "Found empty row in excel, skipping.\n"
         "Found 1 devices.\n"
         "Device: plc_1 found.\n"
         "Found empty row in excel, skipping.\n"
         "Found 1 signals.\n" +
             std::string(kConverted)},
    };
    for (const BadInput& input : inputs) {
        Check(input);
    }
}

// Texts hold "_xHHHH_" escapes for characters XML cannot carry, and escape
// the underscore of a text that holds such a form literally.
TEST_F(BadInputTest, EscapedTextsArriveAsTyped) {
    std::vector<std::string> signal = kSignal;
    signal[0] = "plc_x005F_1";              // "_" escaped
    signal[1] = "lt_x005F_x0031__x0030_1";  // a literal "_x0031_", then "0" escaped
    for (CellStrings strings : {CellStrings::Inline, CellStrings::Shared}) {
        Check({strings == CellStrings::Inline ? "inline strings" : "shared strings",
               [&](const std::string& folder) {
                   PackageWrite(folder, HandWrittenPackage(SmallPlant(kPlc, signal), strings));
               },
               0, kConverted});
        const std::string pooler = support::ReadFile(folder_.Path() + "/out/pooler/modbus-pooler.json");
        EXPECT_NE(pooler.find("\"lt_x0031_01\""), std::string::npos) << pooler;
    }
}

// 70 MB of shared strings that repeat one entry with a note now and then
// deflate about 250 to one, far beyond sheet XML and far below a zip bomb.
TEST_F(BadInputTest, AVeryRepetitiveSharedStringsPartIsRead) {
    std::string filler;
    for (int note = 0; filler.size() < 70'000'000; ++note) {
        for (int i = 0; i < 100; ++i) {
            filler += "<si><t>spare</t></si>";
        }
        filler += "<si><t>note " + std::to_string(note) + "</t></si>";
    }
    const support::TempFolder side;
    const std::string workbook = side.Path() + "/repetitive.xlsx";
    support::WriteZip(workbook, HandWrittenPackage(SmallPlant(), CellStrings::Shared, filler));
    const auto [inflated, compressed] = MemberSizes(workbook, "xl/sharedStrings.xml");
    EXPECT_GT(inflated, 200 * compressed);
    EXPECT_LT(inflated, 300 * compressed);
    Check({"a shared-strings part of 70 MB deflated 250 to one",
           [&](const std::string& folder) {
               boost::filesystem::copy_file(workbook, folder + "/book.xlsx",
                                            boost::filesystem::copy_options::overwrite_existing);
           },
           0, kConverted});
}

}  // namespace
}  // namespace reliability
