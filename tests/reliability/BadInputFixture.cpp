/*
 * Supplies the tests that feed damaged input to the program. One half writes small spreadsheet
 * packages by hand as lists of zip members, giving the tests control over the XML. The other half
 * lays out a work folder with a good workbook and the schemas, lets an input damage it, runs the
 * program there and checks status, output text and files. The folder is rebuilt for each input, so
 * one test can go through many of them.
 */
#include "BadInputFixture.h"

#include <algorithm>

#include <boost/filesystem.hpp>
#include <zip.h>

namespace bfs = boost::filesystem;

namespace reliability {

namespace {

const char* const kContentTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";
// The r:id "rId1" must match the Id in kWorkbookRels, whose target is relative to "xl/" and so
// leads to the member xl/worksheets/sheet1.xml.
const char* const kWorkbook =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Devices" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kWorkbookRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/></Relationships>)";
const char* const kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Works character by character, so the "&" of an inserted entity is not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Quotes are left alone, which suits element text but not attribute
// values.
std::string XmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    }
    return escaped;
}

// The type is the last part of the relationship type URI, such as "worksheet". All three arguments
// are inserted without escaping.
std::string Relationship(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipTypes + type + "\" Target=\"" + target + "\"/>";
}

}  // namespace

std::vector<support::SheetData> SmallPlant(const std::vector<std::string>& device,
                                           const std::vector<std::string>& signal) {
    return {{"Devices", {kDevicesHeader, device}}, {"Signals", {kSignalsHeader, signal}}};
}

// Collects the sheet list, the relationships and the string entries while walking over the sheets,
// and writes the members that depend on them after the loop. A row may have at most 26 cells,
// because a cell reference gets a single column letter.
support::ZipMembers HandWrittenPackage(const std::vector<support::SheetData>& sheets, CellStrings strings,
                                       const std::string& fillerItems) {
    std::string sheetList;
    std::string relationships;
    std::string entries;
    int entryCount = 0;
    support::ZipMembers members{{"[Content_Types].xml", kContentTypes}};
    for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
        // Ids and part names count from 1: the first sheet is rId1 in worksheets/sheet1.xml. The
        // same id goes into the sheet list and the relationship, which ties the two together.
        const std::string id = "rId" + std::to_string(sheet + 1);
        const std::string part = "worksheets/sheet" + std::to_string(sheet + 1) + ".xml";
        sheetList += "<sheet name=\"" + sheets[sheet].name + "\" sheetId=\"" + std::to_string(sheet + 1) +
                     "\" r:id=\"" + id + "\"/>";
        relationships += Relationship(id, "worksheet", part);
        std::string rows;
        for (std::size_t row = 0; row < sheets[sheet].rows.size(); ++row) {
            std::string cells;
            for (std::size_t column = 0; column < sheets[sheet].rows[row].size(); ++column) {
                const std::string& text = sheets[sheet].rows[row][column];
                // Empty cells are left out, and the reference of the others keeps their place:
                // "a", "", "c" in the first row become A1 and C1.
                if (text.empty()) {
                    continue;
                }
                const std::string reference =
                    std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
                // Without xml:space="preserve" a reader may drop blanks at the ends of the text.
                const std::string string = "<t xml:space=\"preserve\">" + XmlEscaped(text) + "</t>";
                if (strings == CellStrings::Inline) {
                    cells += "<c r=\"" + reference + "\" t=\"inlineStr\"><is>" + string + "</is></c>";
                } else {
                    // The index and the entry must advance together, so that cell n points to the
                    // n-th <si>. Equal texts are not merged; each cell gets an entry of its own.
                    cells += "<c r=\"" + reference + "\" t=\"s\"><v>" + std::to_string(entryCount++) + "</v></c>";
                    entries += "<si>" + string + "</si>";
                }
            }
            // A row without text is omitted, but later rows keep their own numbers, so a gap
            // remains.
            if (!cells.empty()) {
                rows += "<row r=\"" + std::to_string(row + 1) + "\">" + cells + "</row>";
            }
        }
        members.emplace_back("xl/" + part, "<worksheet><sheetData>" + rows + "</sheetData></worksheet>");
    }
    relationships += Relationship("rIdStrings", "sharedStrings", "sharedStrings.xml");
    members.emplace_back(
        "xl/workbook.xml",
        R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
            sheetList + "</sheets></workbook>");
    members.emplace_back("xl/_rels/workbook.xml.rels",
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                             relationships + "</Relationships>");
    // The filler comes after the real entries, so it does not shift the indexes used in the cells.
    // With inline strings the part holds nothing but the filler.
    members.emplace_back("xl/sharedStrings.xml", "<sst>" + entries + fillerItems + "</sst>");
    return members;
}

// Returns the uncompressed size first and the compressed size second, or two zeros when the
// archive cannot be opened or has no such member.
std::pair<std::uint64_t, std::uint64_t> MemberSizes(const std::string& workbook, const std::string& member) {
    int error = 0;
    zip_t* archive = zip_open(workbook.c_str(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool found = archive != nullptr && zip_stat(archive, member.c_str(), 0, &stat) == 0;
    if (archive != nullptr) {
        // Closes the archive without writing anything. The sizes were already copied into `stat`,
        // so they stay usable.
        zip_discard(archive);
    }
    return found ? std::pair<std::uint64_t, std::uint64_t>(stat.size, stat.comp_size)
                 : std::pair<std::uint64_t, std::uint64_t>();
}

// Runs before each test and again for each input from RunChecked, so it first removes whatever the
// previous input and run left in the folder.
void BadInputTest::SetUp() {
    for (const bfs::directory_entry& entry : bfs::directory_iterator(folder_.Path())) {
        bfs::remove_all(entry.path());
    }
    const bfs::path pack = bfs::path(TARVEL_SOURCE_DIR) / "schemas";
    bfs::create_directory(folder_.Path() + "/schemas");
    // Files are copied one by one under their own names, so the schemas folder has to be flat.
    for (const bfs::directory_entry& entry : bfs::directory_iterator(pack)) {
        bfs::copy_file(entry.path(), folder_.Path() + "/schemas/" + entry.path().filename().string());
    }
    bfs::copy_file(bfs::path(TARVEL_SOURCE_DIR) / "examples/plant.xlsx", folder_.Path() + "/book.xlsx");
}

support::ProgramResult BadInputTest::Run() const {
    return support::RunProgram({"-t", "0", "-i", "book.xlsx", "-o", "out", "-s", "schemas"}, folder_.Path());
}

// A run that is expected to fail must leave no output files. After an expected success the files
// are not looked at here.
void BadInputTest::Check(const BadInput& input) {
    SCOPED_TRACE(input.name);
    RunChecked(input);
    if (input.status != 0) {
        EXPECT_EQ(OutputFiles(), std::vector<std::string>());
    }
}

// For inputs whose damage may already put files into the output folder: the list after the run
// must equal the one before it, instead of being empty.
void BadInputTest::CheckWriteFailure(const BadInput& input) {
    SCOPED_TRACE(input.name);
    const std::vector<std::string> before = RunChecked(input);
    EXPECT_EQ(OutputFiles(), before) << "the output folder changed";
}

std::vector<std::string> BadInputTest::RunChecked(const BadInput& input) {
    SetUp();
    input.damage(folder_.Path());
    // Taken after the damage and before the run, so files placed by the damage itself belong to
    // the starting state.
    std::vector<std::string> before = OutputFiles();
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.status, input.status);
    // Standard error must stay empty for failing inputs too, because the expected messages are
    // looked for in standard output.
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    // The size check must come first: with output shorter than the tail the unsigned subtraction
    // would wrap around and compare would throw. An empty tail accepts any output.
    EXPECT_TRUE(out.size() >= input.tail.size() &&
                out.compare(out.size() - input.tail.size(), input.tail.size(), input.tail) == 0)
        << "output:\n"
        << out << "\nexpected to end with:\n"
        << input.tail;
    return before;
}

// Gives paths relative to "out" with forward slashes, leaving out folders and output records. A
// missing folder gives an empty list. Sorting is needed because directory iteration has no fixed
// order, and the lists are compared as a whole.
std::vector<std::string> BadInputTest::OutputFiles() const {
    std::vector<std::string> files;
    const bfs::path out = folder_.Path() + "/out";
    if (!bfs::is_directory(out)) {
        return files;
    }
    for (const bfs::directory_entry& entry : bfs::recursive_directory_iterator(out)) {
        if (!bfs::is_directory(entry.status()) && !support::IsOutputRecord(entry.path().filename().string())) {
            files.push_back(bfs::relative(entry.path(), out).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The file name is fixed because Run always passes book.xlsx.
std::string Failure(const std::string& text) {
    return "Error in file - book.xlsx.\n" + text + "\n";
}

// Writes into the work folder's copy of the schemas, which the next SetUp replaces; the source
// tree is not touched.
void SchemaWrite(const std::string& folder, const std::string& name, const std::string& text) {
    support::WriteTextFile(folder + "/schemas/" + name, text);
}

// Reads from the source tree, so the text is the original even after the work folder's copy was
// damaged.
std::string PackSchema(const std::string& name) {
    return support::ReadFile(std::string(TARVEL_SOURCE_DIR) + "/schemas/" + name);
}

// Inserts the member right after the first brace: {"a":1} with "b":2 gives {"b":2,"a":1}. The
// schema must already have a member, since a comma follows the new one.
std::string WithMember(const std::string& schema, const std::string& member) {
    const std::size_t brace = schema.find('{');
    return schema.substr(0, brace + 1) + member + "," + schema.substr(brace + 1);
}

// The package has no shared strings part, so text cells in sheetXml have to carry their strings
// inline.
support::ZipMembers DevicesPackage(const std::string& sheetXml) {
    return {{"[Content_Types].xml", kContentTypes},
            {"xl/workbook.xml", kWorkbook},
            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/worksheets/sheet1.xml", sheetXml}};
}

// Stores the package under the name that Run passes to the program, so it takes the place of the
// good workbook.
void DevicesSheetWrite(const std::string& folder, const std::string& sheetXml, support::ZipCompression compression) {
    support::WriteZip(folder + "/book.xlsx", DevicesPackage(sheetXml), compression);
}

}  // namespace reliability
