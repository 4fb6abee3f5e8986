/*
 * Exercises AtomicFile on real files in a temporary folder. Content is streamed into a hidden
 * temporary beside the target and finished with Complete; the caller then renames it over the
 * target and calls Release. The tests check what the folder holds after each way this sequence can
 * end: carried through, abandoned, refused at construction or failing midway through a write.
 */
#include "app/AtomicFile.h"

#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace bfs = boost::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own temp_ folder.
class AtomicFileTest : public ::testing::Test {
protected:
    std::string At(const std::string& relative) const { return temp_.Path() + "/" + relative; }

    /// The names in the folder, sorted.
    std::vector<std::string> Names() const {
        // Directory order is unspecified, hence the sort. Dot files are listed too, so a forgotten
        // temporary shows up in the comparison.
        std::vector<std::string> names;
        for (const bfs::directory_entry& entry : bfs::directory_iterator(temp_.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    /// The text of the failure `action` throws, or "no failure".
    template <typename Action>
    static std::string FailureOf(Action action) {
        // Other exception types pass through and fail the test.
        try {
            action();
        } catch (const std::runtime_error& failure) {
            return failure.what();
        }
        return "no failure";
    }

    support::TempFolder temp_;
};

TEST_F(AtomicFileTest, ACompletedFileReplacesItsTargetWhenRenamedKeepingThePermissions) {
    support::WriteTextFile(At("config.json"), "older and longer content");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so the
    // final check shows the mode was carried over from the target.
    ASSERT_EQ(::chmod(At("config.json").c_str(), 0640), 0);
    AtomicFile file(At("config.json"));
    file.Stream() << "new";
    file.Complete();
    // Until the rename, the path keeps its older content.
    EXPECT_EQ(support::ReadFile(At("config.json")), "older and longer content");
    EXPECT_EQ(file.TemporaryPathGet(), At(".tarvel-config.json.tmp"));
    EXPECT_EQ(file.TargetPathGet(), At("config.json"));
    // The rename is the caller's step, done here by the test; Complete alone leaves the target
    // untouched.
    ASSERT_EQ(::rename(file.TemporaryPathGet().c_str(), file.TargetPathGet().c_str()), 0);
    file.Release();
    EXPECT_EQ(support::ReadFile(At("config.json")), "new");
    EXPECT_EQ(bfs::status(At("config.json")).permissions(), bfs::perms(0640));
    EXPECT_EQ(Names(), std::vector<std::string>{"config.json"});
}

TEST_F(AtomicFileTest, AFileNotReleasedLeavesTheOlderOneAndNoTraceAReleasedOneStays) {
    support::WriteTextFile(At("config.json"), "older");
    {
        // The inner scope runs the destructor before the folder is checked.
        AtomicFile file(At("config.json"));
        file.Stream() << "half of the new cont";
    }
    {
        // Complete does not hand the file over: without Release, the destructor still removes the
        // temporary.
        AtomicFile file(At("new.json"));
        file.Stream() << "complete but never handed over";
        file.Complete();
    }
    EXPECT_EQ(support::ReadFile(At("config.json")), "older");
    EXPECT_EQ(Names(), std::vector<std::string>{"config.json"});
    {
        AtomicFile file(At("kept.json"));
        file.Stream() << "handed over";
        file.Complete();
        // Release without a rename leaves the content under its temporary name.
        file.Release();
    }
    EXPECT_EQ(support::ReadFile(At(".tarvel-kept.json.tmp")), "handed over");
}

TEST_F(AtomicFileTest, ALeftoverTemporaryOfAKilledRunIsReplaced) {
    // The leftover is longer than the new text, so equality also shows that no old tail remains.
    support::WriteTextFile(At(".tarvel-config.json.tmp"), "a killed run's half");
    AtomicFile file(At("config.json"));
    file.Stream() << "new";
    file.Complete();
    EXPECT_EQ(support::ReadFile(At(".tarvel-config.json.tmp")), "new");
}

TEST_F(AtomicFileTest, AWriteThroughASymbolicLinkIsStagedBesideItsTarget) {
    bfs::create_directory(At("real"));
    support::WriteTextFile(At("real/real.json"), "older");
    // The link text is relative and resolves against the link's own folder.
    bfs::create_symlink("real/real.json", At("link.json"));
    AtomicFile file(At("link.json"));
    EXPECT_EQ(file.TargetPathGet(), At("real/real.json"));
    // Staging in the target's folder keeps the rename within one directory, and renaming to the
    // resolved path replaces the real file instead of the link.
    EXPECT_EQ(file.TemporaryPathGet(), At("real/.tarvel-real.json.tmp"));
    EXPECT_EQ(AtomicFile::TargetPathFind(At("link.json")), At("real/real.json"));
}

TEST_F(AtomicFileTest, PathsThatCannotReceiveAFileFailNamingThePathAndLeaveNothing) {
    support::WriteTextFile(At("plain"), "a file where a folder should be");
    bfs::create_directory(At("folder"));
    // Opening a pipe for writing normally blocks until a reader appears, so this path has to be
    // refused without waiting.
    ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
    // A link to itself cannot be resolved to any target.
    bfs::create_symlink("loop", At("loop"));
    const std::vector<std::string> before = Names();
    for (const std::string& path : {At("missing/x.json"), At("plain/x.json"), At("folder"), At("pipe"), At("loop")}) {
        // The lambda does nothing but construct the object, so the failure has to come from the
        // constructor.
        EXPECT_EQ(FailureOf([&] { AtomicFile file(path); }), "Failed to write file - " + path + ".");
    }
    EXPECT_EQ(Names(), before);
}

// A full disk, as the file-size limit of the process makes it: every write
// past the limit fails.
TEST_F(AtomicFileTest, AWriteThatFailsMidwayFailsTheCompletionAndLeavesTheOlderFile) {
    support::WriteTextFile(At("config.json"), "older");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; once ignored, a write past the limit returns an error
    // instead.
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering just the soft limit lets the process raise it again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string failure = FailureOf([&] {
        AtomicFile file(At("config.json"));
        // The block is 65536 bytes against a limit of 4096, so it cannot be written whole.
        const std::string block(65536, 'x');
        file.Stream().write(block.data(), static_cast<std::streamsize>(block.size()));
        file.Complete();
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Restored after the limit, so the signal stays ignored for as long as the small limit
    // applies.
    std::signal(SIGXFSZ, signalBefore);
    EXPECT_EQ(failure, "Failed to write file - " + At("config.json") + ".");
    EXPECT_EQ(support::ReadFile(At("config.json")), "older");
    EXPECT_EQ(Names(), std::vector<std::string>{"config.json"});
}

}  // namespace
