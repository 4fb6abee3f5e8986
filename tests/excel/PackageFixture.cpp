/*
 * Builds XLSX packages as lists of named XML texts and runs a reader over them for parameterised
 * tests. The part builders return plain strings, DataPackage joins them into a one-sheet package,
 * and Open writes that package as a zip at path_ before handing the path to reader_. Read and
 * Failure work on whatever reader_ opened last, so an open has to come before them. The way parts
 * are read is a process-wide setting, chosen before each test and put back after it.
 */
#include "PackageFixture.h"

namespace excel_test {

namespace {

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

}  // namespace

std::string ContentTypes(const std::string& workbookPart) {
    return std::string(kDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"" +
           workbookPart +
           "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "</Types>";
}

// Indexes each entry without a check, so an entry needs at least three texts. {"rId1",
// "worksheet", "worksheets/sheet1.xml"} becomes a Relationship whose Type is kRelationshipTypes
// with "worksheet" appended. Nothing is escaped, here or in the other builders, which lets tests
// put in raw markup.
std::string Rels(const std::vector<std::vector<std::string>>& entries) {
    std::string xml = std::string(kDeclaration) +
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const std::vector<std::string>& entry : entries) {
        xml += "<Relationship Id=\"" + entry[0] + "\" Type=\"" + kRelationshipTypes + entry[1] + "\" Target=\"" +
               entry[2] + "\"/>";
    }
    return xml + "</Relationships>";
}

std::string Workbook(const std::vector<std::pair<std::string, std::string>>& sheets) {
    std::string xml = std::string(kDeclaration) + "<workbook xmlns=\"" + kMainNamespace +
                      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    int sheetId = 0;
    for (const auto& [name, id] : sheets) {
        // Sheet ids count up from 1 in list order, while r:id is the caller's text and has to
        // match an Id in the workbook's relationships for the sheet to be found.
        xml += "<sheet name=\"" + name + "\" sheetId=\"" + std::to_string(++sheetId) + "\" r:id=\"" + id + "\"/>";
    }
    return xml + "</sheets></workbook>";
}

std::string Worksheet(const std::string& rows) {
    return std::string(kDeclaration) + "<worksheet xmlns=\"" + kMainNamespace + "\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

std::string SharedStringsPart(const std::string& items) {
    return std::string(kDeclaration) + "<sst xmlns=\"" + kMainNamespace + "\">" + items + "</sst>";
}

support::ZipMembers DataPackage(const std::string& rows, const std::string& sharedItems) {
    support::ZipMembers members{
        {"[Content_Types].xml", ContentTypes("/xl/workbook.xml")},
        {"_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml", Workbook({{"Data", "rId1"}})},
        {"xl/worksheets/sheet1.xml", Worksheet(rows)},
    };
    // The relationship and the part are added together or left out together. "rId1" here does not
    // clash with the one in _rels/.rels, as ids are local to their relationships part.
    if (sharedItems.empty()) {
        members.emplace_back("xl/_rels/workbook.xml.rels", Rels({{"rId1", "worksheet", "worksheets/sheet1.xml"}}));
    } else {
        members.emplace_back("xl/_rels/workbook.xml.rels", Rels({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                                 {"rId2", "sharedStrings", "sharedStrings.xml"}}));
        members.emplace_back("xl/sharedStrings.xml", SharedStringsPart(sharedItems));
    }
    return members;
}

void PackageTest::SetUp() {
    ZipArchive::PartReadingSet(GetParam() == Reading::Streaming ? PartReading::Streaming : PartReading::Whole);
    // Pieces keeps whole part reading and lowers the piece size to 1 byte, so that even a tiny
    // test sheet is split.
    ExcelReader::PieceBytesSet(GetParam() == Reading::Pieces ? 1 : ExcelReader::kPieceBytes);
}

// Both settings are static and would otherwise carry over into later tests in the same process.
void PackageTest::TearDown() {
    ZipArchive::PartReadingSet(PartReading::Whole);
    ExcelReader::PieceBytesSet(ExcelReader::kPieceBytes);
}

std::string ReadingName(const ::testing::TestParamInfo<Reading>& reading) {
    switch (reading.param) {
    case Reading::Whole:
        return "Whole";
    case Reading::Streaming:
        return "Streaming";
    case Reading::Pieces:
        return "Pieces";
    }
    return "";
}

void PackageTest::Open(const support::ZipMembers& members, support::ZipCompression compression) {
    support::WriteZip(path_, members, compression);
    reader_.OpenFile(path_);
}

RowTable PackageTest::Read(const std::string& sheet) {
    ::testing::internal::CaptureStdout();
    // The capture has to end on both paths: googletest allows one stdout capture at a time, so one
    // left open by an exception would break the next Read. printed_ is thus filled even when the
    // read fails.
    try {
        RowTable table = reader_.SheetRead(sheet);
        printed_ = ::testing::internal::GetCapturedStdout();
        return table;
    } catch (...) {
        printed_ = ::testing::internal::GetCapturedStdout();
        throw;
    }
}

std::string PackageTest::Failure(const std::string& sheet) {
    return FailureOf([&] { Read(sheet); });
}

std::string PackageTest::OpenFailure(const support::ZipMembers& members) {
    // Written outside FailureOf, so that an exception from building the zip is not mistaken for
    // the reader's failure.
    support::WriteZip(path_, members);
    return FailureOf([&] { reader_.OpenFile(path_); });
}

}  // namespace excel_test
