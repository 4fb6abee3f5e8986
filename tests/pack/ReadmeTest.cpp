// The README tells the example's output tree and the workbook columns; both
// are checked against what they describe so that they cannot drift.
#include <algorithm>

#include <gtest/gtest.h>

#include "pack/ColumnDocs.h"
#include "PackFixture.h"
#include "support/RunProgram.h"

namespace {

std::string Readme() {
    return support::ReadFile(pack::SourcePath("README.md"));
}

TEST(PackReadme, WorkbookColumnsAreGeneratedFromTheSchemas) {
    EXPECT_EQ(ColumnDocs::Extract(Readme()), ColumnDocs::Generate(pack::SourcePath("schemas")))
        << "the README's workbook columns differ from the schemas: run make docs";
}

// The files of the README's tree of the example output: a code block whose
// first line is "etc/", each entry indented four blanks deeper than its
// folder, folders ending in "/", an entry's comment two blanks after its name.
std::vector<std::string> TreeFiles(const std::string& readme) {
    const std::vector<std::string> lines = pack::Lines(readme);
    auto line = std::find(lines.begin(), lines.end(), "    etc/");
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (line == lines.end()) {
        return files;
    }
    for (++line; line != lines.end() && line->rfind("        ", 0) == 0; ++line) {
        const std::size_t indent = line->find_first_not_of(' ');
        std::string name = line->substr(indent);
        name.erase(std::min(name.size(), name.find("  ")));
        folders.resize(std::min(folders.size(), indent / 4 - 2));
        if (name.back() == '/') {
            folders.push_back(name);
            continue;
        }
        std::string path;
        for (const std::string& folder : folders) {
            path += folder;
        }
        files.push_back(path + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PackReadme, OutputTreeListsTheFilesOfTheExampleConversion) {
    std::vector<std::string> expected = pack::FilesUnder(pack::SourcePath("tests/pack/golden/tree"));
    expected.push_back("phub/plant.xlsx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeFiles(Readme()), expected);
}

TEST(PackReadme, SpliceReplacesOnlyTheTextBetweenTheMarkers) {
    const std::string begin = std::string(ColumnDocs::kBeginMarker) + "\n";
    const std::string end = std::string(ColumnDocs::kEndMarker) + "\n";
    const std::string document = "# Title\n" + begin + "old\n" + end + "rest\n";
    EXPECT_EQ(ColumnDocs::Extract(document), "old\n");
    EXPECT_EQ(ColumnDocs::Splice(document, "new\ntext\n"), "# Title\n" + begin + "new\ntext\n" + end + "rest\n");
    EXPECT_THROW(ColumnDocs::Extract("# Title\n" + begin + "old\n"), std::runtime_error);
    EXPECT_THROW(ColumnDocs::Splice(end + begin, "x"), std::runtime_error);
}

}  // namespace
