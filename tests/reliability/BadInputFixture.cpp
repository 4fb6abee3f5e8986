#include "BadInputFixture.h"

#include <algorithm>

#include <boost/filesystem.hpp>

namespace bfs = boost::filesystem;

namespace reliability {

namespace {

const char* const kContentTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";
const char* const kWorkbook =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Devices" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kWorkbookRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/></Relationships>)";

}  // namespace

void BadInputTest::SetUp() {
    for (const bfs::directory_entry& entry : bfs::directory_iterator(folder_.Path())) {
        bfs::remove_all(entry.path());
    }
    const bfs::path pack = bfs::path(TARVEL_SOURCE_DIR) / "schemas";
    bfs::create_directory(folder_.Path() + "/schemas");
    for (const bfs::directory_entry& entry : bfs::directory_iterator(pack)) {
        bfs::copy_file(entry.path(), folder_.Path() + "/schemas/" + entry.path().filename().string());
    }
    bfs::copy_file(bfs::path(TARVEL_SOURCE_DIR) / "examples/plant.xlsx", folder_.Path() + "/book.xlsx");
}

support::ProgramResult BadInputTest::Run() const {
    return support::RunProgram({"-t", "0", "-i", "book.xlsx", "-o", "out", "-s", "schemas"}, folder_.Path());
}

void BadInputTest::Check(const BadInput& input) {
    SCOPED_TRACE(input.name);
    RunChecked(input);
    if (input.status != 0) {
        EXPECT_EQ(OutputFiles(), std::vector<std::string>());
    }
}

void BadInputTest::CheckWriteFailure(const BadInput& input) {
    SCOPED_TRACE(input.name);
    RunChecked(input);
    for (const std::string& file : OutputFiles()) {
        EXPECT_EQ(bfs::path(file).filename().string().front() == '.', false) << "left behind: " << file;
    }
}

void BadInputTest::RunChecked(const BadInput& input) {
    SetUp();
    input.damage(folder_.Path());
    const support::ProgramResult run = Run();
    EXPECT_EQ(run.status, input.status);
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    EXPECT_TRUE(out.size() >= input.tail.size() && out.compare(out.size() - input.tail.size(), input.tail.size(),
                                                               input.tail) == 0)
        << "output:\n" << out << "\nexpected to end with:\n" << input.tail;
}

std::vector<std::string> BadInputTest::OutputFiles() const {
    std::vector<std::string> files;
    const bfs::path out = folder_.Path() + "/out";
    if (!bfs::is_directory(out)) {
        return files;
    }
    for (const bfs::directory_entry& entry : bfs::recursive_directory_iterator(out)) {
        if (!bfs::is_directory(entry.status())) {
            files.push_back(bfs::relative(entry.path(), out).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Failure(const std::string& text) {
    return "Error in file - book.xlsx.\n" + text + "\n";
}

void SchemaWrite(const std::string& folder, const std::string& name, const std::string& text) {
    support::WriteTextFile(folder + "/schemas/" + name, text);
}

std::string PackSchema(const std::string& name) {
    return support::ReadFile(std::string(TARVEL_SOURCE_DIR) + "/schemas/" + name);
}

std::string WithMember(const std::string& schema, const std::string& member) {
    const std::size_t brace = schema.find('{');
    return schema.substr(0, brace + 1) + member + "," + schema.substr(brace + 1);
}

support::ZipMembers DevicesPackage(const std::string& sheetXml) {
    return {{"[Content_Types].xml", kContentTypes},
            {"xl/workbook.xml", kWorkbook},
            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/worksheets/sheet1.xml", sheetXml}};
}

void DevicesSheetWrite(const std::string& folder, const std::string& sheetXml, support::ZipCompression compression) {
    support::WriteZip(folder + "/book.xlsx", DevicesPackage(sheetXml), compression);
}

}  // namespace reliability
