// A run that cannot write its output fails naming the path, with status 1,
// and leaves the output folder as it was: no file replaced, no temporary left.
#include <algorithm>
#include <csignal>
#include <map>
#include <string>

#include <sys/resource.h>

#include <boost/filesystem.hpp>

#include "BadInputFixture.h"

namespace bfs = boost::filesystem;

namespace reliability {
namespace {

void FileAt(const std::string& path) {
    support::WriteTextFile(path, "a file where a folder should be");
}

// Nothing is announced and nothing changes: the run fails before the first
// file is put in place.
TEST_F(BadInputTest, OutputThatCannotBeWrittenEndsTheRunNamingThePath) {
    const std::string validated = "All validations passed successfully.\n";
    const BadInput inputs[] = {
        {"the output folder is a file", [](const std::string& folder) { FileAt(folder + "/out"); }, 1,
         validated + Failure("boost::filesystem::create_directory: File exists: \"out\"")},
        {"a protocol's folder is a file", [](const std::string& folder) { FileAt(folder + "/out/iec104"); }, 1,
         validated + Failure("boost::filesystem::create_directory: File exists: \"out//iec104\"")},
        {"the tag engine document is a folder",
         [](const std::string& folder) { bfs::create_directories(folder + "/out/tag-engine.json"); }, 1,
         validated + Failure("Failed to write file - out/tag-engine.json.")},
        {"the folder of the UCI file is a file", [](const std::string& folder) { FileAt(folder + "/out/config"); }, 1,
         validated + Failure("boost::filesystem::create_directory: File exists: \"out//config\"")},
        {"the workbook copy is a folder",
         [](const std::string& folder) { bfs::create_directories(folder + "/out/phub/book.xlsx"); }, 1,
         validated + Failure("Failed to write file - out//phub/book.xlsx.")},
    };
    for (const BadInput& input : inputs) {
        CheckWriteFailure(input);
    }
}

/// Every regular file below `root` with its content.
std::map<std::string, std::string> Contents(const std::string& root) {
    std::map<std::string, std::string> contents;
    for (const bfs::directory_entry& entry : bfs::recursive_directory_iterator(root)) {
        if (bfs::is_regular_file(entry.status())) {
            contents[bfs::relative(entry.path(), root).generic_string()] = support::ReadFile(entry.path().string());
        }
    }
    return contents;
}

// A disk that fills during the run, as the file-size limit that the program
// inherits makes it: every write past 100,000 bytes of one file fails. The
// example's tag engine document is the first file of the run beyond that, so
// documents before it have been staged; none of them reaches its place.
TEST_F(BadInputTest, ADiskThatFillsMidRunLeavesTheFolderAsItWas) {
    ASSERT_EQ(Run().status, 0);
    std::map<std::string, std::string> expected = Contents(folder_.Path() + "/out");
    support::WriteTextFile(folder_.Path() + "/out/tag-engine.json", "the previous run's document");
    expected["tag-engine.json"] = "the previous run's document";

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const support::ProgramResult run = Run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signalBefore);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const std::string tail =
        "All validations passed successfully.\n" + Failure("Failed to write file - out/tag-engine.json.");
    EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), tail.size())), tail);
    EXPECT_EQ(Contents(folder_.Path() + "/out"), expected);
}

}  // namespace
}  // namespace reliability
