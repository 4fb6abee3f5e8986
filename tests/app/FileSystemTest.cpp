/*
 * Checks FileSystem against real files in a temporary folder, which the fixture makes anew for
 * each test. Constructing a FileSystem creates its root folder, while FolderPathGet and
 * CopyTargetGet only work out paths and leave the disk as it was. The static helpers for base
 * names, copying and file identity are called without an object.
 */
#include "app/FileSystem.h"

#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <sstream>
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
    // "plain" is a regular file, so no folder can be made below it. The check also accepts types
    // derived from std::runtime_error.
    EXPECT_THROW(FileSystem(At("plain/sub")), std::runtime_error);
}

TEST_F(FileSystemTest, FolderPathGetFormsThePathWithSlashesAndCreatesNothing) {
    const FileSystem fs(At("out"));
    // The result ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(fs.FolderPathGet("protocols/modbus"), At("out") + "/protocols/modbus/");
    EXPECT_FALSE(bfs::exists(At("out/protocols")));
    // Under a root ending in "/" the separator is doubled, which the file system takes as one.
    EXPECT_EQ(FileSystem(At("out") + "/").FolderPathGet("config"), At("out") + "//config/");
}

// Only the text up to the last slash is cut off; dots, a leading dot and spaces in the name stay.
TEST(FileSystemBaseNameTest, GetBaseNameGivesTheLastComponent) {
    const struct {
        std::string path;
        std::string base;
    } cases[] = {
        {"dir/book.xlsx", "book.xlsx"},     {"book.xlsx", "book.xlsx"}, {"/abs/path/plant.v2.xlsx", "plant.v2.xlsx"},
        {"dir/noextension", "noextension"}, {"dir/.hidden", ".hidden"}, {"a dir/my book.xlsx", "my book.xlsx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSystem::GetBaseName(c.path), c.base) << c.path;
    }
}

TEST_F(FileSystemTest, CopyTargetGetGoesIntoAFolderUnlessTheDestinationIsAFile) {
    support::WriteTextFile(At("out/phub/old.xlsx"), "older copy");
    support::WriteTextFile(At("out/target.bin"), "old");
    const FileSystem fs(At("out"));
    const struct {
        const char* destination;
        std::string target;
    } cases[] = {
        {"new", At("out") + "/new/book.xlsx"},      // does not exist yet: a folder to be
        {"phub", At("out") + "/phub/book.xlsx"},    // an existing folder
        {"target.bin", At("out") + "/target.bin"},  // an existing file is replaced directly
    };
    for (const auto& c : cases) {
        // The source is never created here: only its base name, book.xlsx, enters the target.
        EXPECT_EQ(fs.CopyTargetGet(At("in/book.xlsx"), c.destination), c.target) << c.destination;
    }
    EXPECT_FALSE(bfs::exists(At("out/new")));
}

TEST_F(FileSystemTest, ContentCopyCopiesEveryByteAndReportsAMissingSource) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        // Every byte value occurs, zero and line ends included: 200000 bytes are 781 full rounds
        // of 256 and 64 more.
        bytes += static_cast<char>(i % 256);
    }
    support::WriteTextFile(At("in/book.xlsx"), bytes);
    std::ostringstream copy;
    FileSystem::ContentCopy(At("in/book.xlsx"), copy);
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message, not both long
    // strings.
    EXPECT_TRUE(copy.str() == bytes) << "the copy differs from its source";
    std::ostringstream none;
    try {
        FileSystem::ContentCopy(At("in/missing.xlsx"), none);
        // Reached only when the call above did not throw.
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "Failed to read file - " + At("in/missing.xlsx") + ".");
    }
}

TEST_F(FileSystemTest, IsSameFileTellsOneFileUnderTwoSpellings) {
    support::WriteTextFile(At("out/phub/book.xlsx"), "the only copy");
    // The same content in a second file shows that identity is decided by the file, not by its
    // bytes.
    support::WriteTextFile(At("in/book.xlsx"), "the only copy");
    EXPECT_TRUE(FileSystem::IsSameFile(At("out/phub/book.xlsx"), At("out//phub/../phub/book.xlsx")));
    EXPECT_FALSE(FileSystem::IsSameFile(At("in/book.xlsx"), At("out/phub/book.xlsx")));
    // A missing file is not even the same as itself, and asking does not throw.
    EXPECT_FALSE(FileSystem::IsSameFile(At("in/missing.xlsx"), At("in/missing.xlsx")));
}

}  // namespace
