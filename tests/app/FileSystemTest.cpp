#include "app/FileSystem.h"

#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace bfs = boost::filesystem;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    std::string At(const std::string& relative) const { return temp_.Path() + "/" + relative; }

    support::TempFolder temp_;
};

TEST_F(FileSystemTest, ConstructorCreatesRootWithParentsAndAcceptsAnExistingOne) {
    FileSystem first(At("out/nested/deeper"));
    EXPECT_TRUE(bfs::is_directory(At("out/nested/deeper")));
    FileSystem again(At("out/nested/deeper"));
    EXPECT_TRUE(bfs::is_directory(At("out/nested/deeper")));
}

TEST_F(FileSystemTest, ConstructorOnAPathThroughAFileThrowsRuntimeError) {
    support::WriteTextFile(At("plain"), "x");
    EXPECT_THROW(FileSystem(At("plain/sub")), std::runtime_error);
}

TEST_F(FileSystemTest, CreateDirectoryReturnsTheFormedPathWithSlashAppended) {
    const FileSystem fs(At("out"));
    const std::string path = fs.CreateDirectory("protocols/modbus");
    EXPECT_EQ(path, At("out") + "/protocols/modbus/");
    EXPECT_TRUE(bfs::is_directory(path));
    EXPECT_EQ(fs.CreateDirectory("protocols/modbus"), path);  // existing folder is fine
}

TEST_F(FileSystemTest, CreateDirectoryUnderARootEndingInSlashDoublesTheSeparator) {
    const FileSystem fs(At("out") + "/");
    const std::string path = fs.CreateDirectory("config");
    EXPECT_EQ(path, At("out") + "//config/");
    EXPECT_TRUE(bfs::is_directory(At("out/config")));
    support::WriteTextFile(path + "file.txt", "written");
    EXPECT_EQ(support::ReadFile(At("out/config/file.txt")), "written");
}

TEST(FileSystemBaseNameTest, GetBaseNameGivesTheLastComponent) {
    const struct {
        std::string path;
        std::string base;
    } cases[] = {
        {"dir/book.xlsx", "book.xlsx"},
        {"book.xlsx", "book.xlsx"},
        {"/abs/path/plant.v2.xlsx", "plant.v2.xlsx"},
        {"dir/noextension", "noextension"},
        {"dir/.hidden", ".hidden"},
        {"a dir/my book.xlsx", "my book.xlsx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSystem::GetBaseName(c.path), c.base) << c.path;
    }
}

TEST_F(FileSystemTest, CopyFileIntoANewFolderCreatesItAndKeepsTheBaseName) {
    support::WriteTextFile(At("in/book.xlsx"), "workbook bytes");
    const FileSystem fs(At("out"));
    fs.CopyFile(At("in/book.xlsx"), "phub");
    EXPECT_TRUE(bfs::is_directory(At("out/phub")));
    EXPECT_EQ(support::ReadFile(At("out/phub/book.xlsx")), "workbook bytes");
}

TEST_F(FileSystemTest, CopyFileReplacesAFileOfTheSameNameInTheFolder) {
    support::WriteTextFile(At("in/book.xlsx"), "new");
    support::WriteTextFile(At("out/phub/book.xlsx"), "older and longer content");
    const FileSystem fs(At("out"));
    fs.CopyFile(At("in/book.xlsx"), "phub");
    EXPECT_EQ(support::ReadFile(At("out/phub/book.xlsx")), "new");
}

TEST_F(FileSystemTest, CopyFileOntoAnExistingRegularFileOverwritesItDirectly) {
    support::WriteTextFile(At("in/book.xlsx"), "new");
    support::WriteTextFile(At("out/target.bin"), "old");
    const FileSystem fs(At("out"));
    fs.CopyFile(At("in/book.xlsx"), "target.bin");
    EXPECT_EQ(support::ReadFile(At("out/target.bin")), "new");
    EXPECT_FALSE(bfs::exists(At("out/target.bin/book.xlsx")));
}

TEST_F(FileSystemTest, CopyFileOntoItselfLeavesTheFileIntact) {
    support::WriteTextFile(At("out/phub/book.xlsx"), "the only copy");
    const FileSystem fs(At("out"));
    fs.CopyFile(At("out/phub/book.xlsx"), "phub");
    EXPECT_EQ(support::ReadFile(At("out/phub/book.xlsx")), "the only copy");
}

TEST_F(FileSystemTest, CopyFileOfAMissingSourceThrowsRuntimeError) {
    const FileSystem fs(At("out"));
    EXPECT_THROW(fs.CopyFile(At("in/missing.xlsx"), "phub"), std::runtime_error);
}

}  // namespace
