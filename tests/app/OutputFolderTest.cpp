/*
 * Runs OutputFolder on a real folder and checks what stays on disk, what is printed and what is
 * thrown. A run names its files with FileAdd, or with FileKeep for those it leaves alone, and
 * Write then places them together, lists them in .tarvel-written and removes files that the
 * previous list holds and this run no longer names. Open deals with a run that was killed: by the
 * phase in its journal it either completes the renames or undoes the staging. Most checks compare
 * snapshots of the folder taken by Files.
 */
#include "app/OutputFolder.h"

#include "app/OutputJournal.h"
#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace bfs = boost::filesystem;
using namespace std::string_literals;

namespace {

class OutputFolderTest : public ::testing::Test {
protected:
    // The folder must exist before a test calls Files, whose directory iterator throws on a
    // missing one.
    void SetUp() override { bfs::create_directory(Root()); }

    // Ends in a slash, so At appends directly, and Root() + "/x" gives a doubled separator, which
    // some tests use on purpose.
    std::string Root() const { return temp_.Path() + "/out/"; }
    std::string At(const std::string& relative) const { return Root() + relative; }

    /// Every regular file under the folder (records and hidden files too) with its content.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const bfs::directory_entry& entry : bfs::recursive_directory_iterator(Root())) {
            // symlink_status does not follow links, so links are left out of the snapshot, as are
            // folders; tests that care about either check them separately. The lock file is
            // skipped so that its presence never counts as a difference.
            if (bfs::is_regular_file(entry.symlink_status()) && entry.path().filename() != ".tarvel-lock") {
                // Keys are relative to the folder and use forward slashes, as in "b/c/second".
                files[bfs::relative(entry.path(), Root()).generic_string()] =
                    support::ReadFile(entry.path().string());
            }
        }
        return files;
    }

    /// A writer of a fixed text.
    static OutputFolder::Content Text(const std::string& text) {
        // The text is captured by value because the writer runs later, in Write, when the argument
        // may be gone.
        return [text](std::ostream& out) { out << text; };
    }

    /// The failure text of `action` and what it printed.
    template <typename Action>
    static std::pair<std::string, std::string> FailureOf(Action action) {
        // The exception is caught while the capture is on, so the result also holds what was
        // printed before the throw. Only std::runtime_error is turned into text.
        testing::internal::CaptureStdout();
        std::string failure = "no failure";
        try {
            action();
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        return {failure, testing::internal::GetCapturedStdout()};
    }

    /// The journal of a run killed while renaming or while staging, as that run saved it.
    void JournalLeave(OutputJournal::Phase phase, const std::vector<std::pair<std::string, std::string>>& renames,
                      const std::vector<std::string>& removals = {}, const std::vector<std::string>& folders = {}) {
        // Each rename is a pair of temporary and final name, both relative to the folder. The
        // final names also become the list of written files, so a run completed from this journal
        // can record them.
        OutputJournal journal;
        journal.phase = phase;
        journal.renames = renames;
        journal.removals = removals;
        journal.folders = folders;
        for (const auto& rename : renames) {
            journal.written.push_back(rename.second);
        }
        journal.Save(OutputFolder::JournalPathForm(Root()));
    }

    // The parent of the output folder, which lets tests put files just outside it and check that
    // they stay untouched.
    support::TempFolder temp_;
};

TEST_F(OutputFolderTest, FilesAreAnnouncedInNamingOrderOnceAllArePlacedAndListedAsWritten) {
    support::WriteTextFile(At("a/first.json"), "older");
    OutputFolder folder(Root());
    folder.Open();
    folder.FileAdd(At("a/first.json"), "first.json", Text("1"));
    folder.FileAdd(At("b/c/second"), "second", Text("2"));
    // The empty second argument keeps the file out of the announcements, and the doubled separator
    // does not reach the record, which lists plain "copy.bin".
    folder.FileAdd(Root() + "/copy.bin", "", Text("3"));
    testing::internal::CaptureStdout();
    folder.Write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Generated first.json file.\nGenerated second file.\n");
    std::map<std::string, std::string> files = Files();
    // Asserted first because the subscript below would quietly add an empty entry for a missing
    // record.
    ASSERT_EQ(files.count(".tarvel-written"), 1u);
    // The record is a series of fields that each end in a zero byte: an opening word, a keyword
    // and a path for each file, and "end". The s suffix keeps the zero bytes; a plain C string
    // would stop at the first.
    EXPECT_EQ(files[".tarvel-written"],
              "written\0written\0a/first.json\0written\0b/c/second\0written\0copy.bin\0end\0"s);
    files.erase(".tarvel-written");
    EXPECT_EQ(files,
              (std::map<std::string, std::string>{{"a/first.json", "1"}, {"b/c/second", "2"}, {"copy.bin", "3"}}));
}

TEST_F(OutputFolderTest, AFailureBeforeTheRenamesLeavesTheFolderAsItWasAndAnnouncesNothing) {
    support::WriteTextFile(At("kept.json"), "older");
    bfs::create_directories(At("blocked/zrk"));
    bfs::create_directories(At("full"));
    // On Linux /dev/full can be opened but refuses every write for lack of space, so this failure
    // comes from writing the content and not from opening the file.
    bfs::create_symlink("/dev/full", At("full/zrk"));
    // Holds just kept.json: the folders and the link are not part of a snapshot.
    const std::map<std::string, std::string> before = Files();
    const struct {
        const char* what;
        std::string path;
        OutputFolder::Content content;
        std::string failure;
    } cases[] = {
        {"a folder in place of the file", At("blocked/zrk"), Text("x"),
         "Failed to write file - " + At("blocked/zrk") + "."},
        {"a device that is full", At("full/zrk"), Text("x"), "Failed to write file - " + At("full/zrk") + "."},
        {"a writer that fails", At("new/deeper/doc.json"),
         [](std::ostream&) { throw std::runtime_error("Object is empty"); }, "Object is empty"},
    };
    // The cases share one folder, so each also relies on the one before having cleaned up. Two
    // good files are named ahead of the failing one, one replacing an existing file and one
    // needing a new folder.
    for (const auto& c : cases) {
        OutputFolder folder(Root());
        folder.FileAdd(At("kept.json"), "kept.json", Text("newer"));
        folder.FileAdd(At("new/doc.json"), "doc.json", Text("new"));
        folder.FileAdd(c.path, "zrk", c.content);
        const auto [failure, printed] = FailureOf([&] { folder.Write(); });
        EXPECT_EQ(failure, c.failure) << c.what;
        EXPECT_EQ(printed, "") << c.what;
        EXPECT_EQ(Files(), before) << c.what;
        // An empty folder does not show in Files, hence the separate check.
        EXPECT_FALSE(bfs::exists(At("new"))) << c.what << ": a folder made for the run stays";
    }
}

// Files are written several at once, the heaviest first: a later file failing
// sooner (begun first, or failing faster) does not hide an earlier one's
// failure, and the files still being written when one fails leave nothing
// behind either.
TEST_F(OutputFolderTest, AmongManyFilesTheFirstFailureInNamingOrderIsReportedAndNothingStays) {
    support::WriteTextFile(At("kept.json"), "older");
    const std::map<std::string, std::string> before = Files();
    // In the second round file 30 is given the greatest weight and so is begun first; file 7 must
    // be reported both times.
    for (const bool laterFailureHeaviest : {false, true}) {
        OutputFolder folder(Root());
        folder.FileAdd(At("kept.json"), "kept.json", Text("newer"));
        for (int i = 0; i < 40; ++i) {
            const std::string name = "doc-" + std::to_string(i) + ".json";
            if (i == 7) {
                folder.FileAdd(At("sub/" + name), name, [](std::ostream& out) {
                    // A mebibyte goes out before the throw, so this failure comes late and leaves
                    // partial content to clean up.
                    out << std::string(1 << 20, 'x');
                    throw std::runtime_error("Failed at 7");
                });
            } else if (i == 30) {
                folder.FileAdd(
                    At("sub/" + name), name, [](std::ostream&) { throw std::runtime_error("Failed at 30"); },
                    laterFailureHeaviest ? 1 << 30 : 0);
            } else {
                folder.FileAdd(At("sub/" + name), name, Text(std::string(64 << 10, 'y')));
            }
        }
        const auto [failure, printed] = FailureOf([&] { folder.Write(); });
        EXPECT_EQ(failure, "Failed at 7") << laterFailureHeaviest;
        EXPECT_EQ(printed, "");
        EXPECT_EQ(Files(), before);
        EXPECT_FALSE(bfs::exists(At("sub")));
    }
}

TEST_F(OutputFolderTest, TwoNamesOfOneFileEndTheRunBeforeAnythingIsWritten) {
    bfs::create_directories(At("real"));
    // The link's target does not exist yet, so the match has to be found from where the link
    // leads, not by comparing two existing files.
    bfs::create_symlink("real/doc.json", At("link.json"));
    const struct {
        const char* what;
        std::string first;
        std::string second;
        bool whenNamed;
    } cases[] = {
        {"doubled separators", Root() + "/a/doc.json", At("a//doc.json"), true},
        {"a link to the other", At("real/doc.json"), At("link.json"), false},
    };
    for (const auto& c : cases) {
        OutputFolder folder(Root());
        folder.FileAdd(c.first, "doc.json", Text("1"));
        // Both calls are inside the action, since the duplicate may be reported by either.
        const auto [failure, printed] = FailureOf([&] {
            folder.FileAdd(c.second, "doc.json", Text("2"));
            folder.Write();
        });
        // The message gives the path with its separators tidied: "out//a/doc.json" and
        // "out/a//doc.json" are both "out/a/doc.json". For the link it gives the link's own name.
        EXPECT_EQ(failure, "Duplicate output file - " + (c.whenNamed ? At("a/doc.json") : At("link.json")) + ".")
            << c.what;
        EXPECT_EQ(printed, "") << c.what;
        EXPECT_EQ(Files(), (std::map<std::string, std::string>{})) << c.what;
    }
}

TEST_F(OutputFolderTest, ARunRemovesWhatThePreviousRunWroteAndNoLongerWritesOnly) {
    {
        // The block ends the first run's object before the second run starts on the same folder.
        OutputFolder folder(Root());
        folder.FileAdd(At("stays.json"), "", Text("1"));
        folder.FileAdd(At("gone/old.json"), "", Text("2"));
        folder.FileAdd(At("shared/old.json"), "", Text("3"));
        folder.FileAdd(At("linked.json"), "", Text("4"));
        // Named but not written: the file does not even exist until the test creates it below.
        folder.FileKeep(At("phub/book.xlsx"));
        folder.Write();
    }
    // The user's file keeps "shared" from becoming empty, so only old.json goes from it, while
    // "gone" disappears with its only file.
    support::WriteTextFile(At("shared/user.txt"), "the user's");
    support::WriteTextFile(At("phub/book.xlsx"), "the workbook converted");
    // The written file gives way to a link that leads outside. The second run no longer names
    // linked.json, so a removal going by the old list alone would take the user's link.
    bfs::remove(At("linked.json"));
    support::WriteTextFile(temp_.Path() + "/elsewhere.json", "the user's target");
    bfs::create_symlink(temp_.Path() + "/elsewhere.json", At("linked.json"));
    OutputFolder folder(Root());
    folder.FileAdd(At("stays.json"), "", Text("new"));
    folder.FileKeep(At("phub/book.xlsx"));
    folder.Write();
    std::map<std::string, std::string> files = Files();
    files.erase(".tarvel-written");
    // A link the user put where a written file was is the user's now.
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"stays.json", "new"},
                                                         {"shared/user.txt", "the user's"},
                                                         {"phub/book.xlsx", "the workbook converted"}}));
    EXPECT_FALSE(bfs::exists(At("gone"))) << "a folder left empty stays";
    EXPECT_TRUE(bfs::is_symlink(At("linked.json")));
    EXPECT_EQ(support::ReadFile(temp_.Path() + "/elsewhere.json"), "the user's target");
}

TEST_F(OutputFolderTest, OpenCompletesTheRenamesOfARunKilledWhileMakingThem) {
    // The first rename was already made: its temporary is missing and the target is in place,
    // which must count as done and not as a failure. The second still has its temporary, which has
    // to replace the older content.
    support::WriteTextFile(At("done.json"), "renamed before the kill");
    support::WriteTextFile(At("sub/.tarvel-pending.json.tmp"), "pending");
    support::WriteTextFile(At("sub/pending.json"), "older");
    support::WriteTextFile(At("stale.json"), "the older run's");
    support::WriteTextFile(At(".tarvel-written.new"), "a list the kill cut short");
    JournalLeave(OutputJournal::Phase::Renaming,
                 {{".tarvel-done.json.tmp", "done.json"}, {"sub/.tarvel-pending.json.tmp", "sub/pending.json"}},
                 {"stale.json"});
    OutputFolder folder(Root());
    testing::internal::CaptureStdout();
    folder.Open();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Neither the journal nor the unfinished .tarvel-written.new is left, stale.json is removed,
    // and the new record lists both renamed files, including the one placed before the kill.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{
                           {"done.json", "renamed before the kill"},
                           {"sub/pending.json", "pending"},
                           {".tarvel-written", "written\0written\0done.json\0written\0sub/pending.json\0end\0"s}}));
}

TEST_F(OutputFolderTest, OpenUndoesARunKilledWhileStaging) {
    support::WriteTextFile(At("doc.json"), "older");
    support::WriteTextFile(At(".tarvel-doc.json.tmp"), "half");
    support::WriteTextFile(At("new/.tarvel-x.json.tmp"), "half");
    bfs::create_directories(At("used"));
    support::WriteTextFile(At("used/user.txt"), "the user's");
    // The last argument lists the folders the killed run had made. "new" is empty once its
    // temporary is deleted and goes too; "used" holds a file of the user's and stays.
    JournalLeave(OutputJournal::Phase::Staging,
                 {{".tarvel-doc.json.tmp", "doc.json"}, {"new/.tarvel-x.json.tmp", "new/x.json"}}, {},
                 {"new", "used"});
    OutputFolder folder(Root());
    folder.Open();
    // No record appears, because nothing of the killed run was placed.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"doc.json", "older"}, {"used/user.txt", "the user's"}}));
    EXPECT_FALSE(bfs::exists(At("new")));
}

// What a journal may do is bound: it moves only a hidden temporary of ours
// onto the file beside it, and removes only plain files inside the folder.
TEST_F(OutputFolderTest, AJournalThatIsNotTheProgramsTouchesNothing) {
    support::WriteTextFile(At("notes.txt"), "the user's");
    support::WriteTextFile(temp_.Path() + "/outside.txt", "outside");
    // A rename is accepted only from the temporary that belongs to its target:
    // ".tarvel-notes.txt.tmp" fits notes.txt but not other.txt, and the whole journal is then
    // refused. Removals that lead outside are passed over without a failure; the three spellings
    // all reach the same outside.txt.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> renames;
        std::vector<std::string> removals;
        bool damaged;
    } cases[] = {
        {"a rename of a file of the user's", {{"notes.txt", "moved.txt"}}, {}, true},
        {"a temporary of another file", {{".tarvel-notes.txt.tmp", "other.txt"}}, {}, true},
        {"removals outside the folder",
         {},
         {"../outside.txt", temp_.Path() + "/outside.txt", "sub/../../outside.txt"},
         false},
    };
    for (const auto& c : cases) {
        JournalLeave(OutputJournal::Phase::Renaming, c.renames, c.removals);
        OutputFolder folder(Root());
        const auto [failure, printed] = FailureOf([&] { folder.Open(); });
        EXPECT_EQ(failure,
                  c.damaged ? "Damaged record of an earlier run - " + At(".tarvel-journal") + "." : "no failure")
            << c.what;
        EXPECT_EQ(support::ReadFile(At("notes.txt")), "the user's") << c.what;
        EXPECT_FALSE(bfs::exists(At("moved.txt"))) << c.what;
        EXPECT_EQ(support::ReadFile(temp_.Path() + "/outside.txt"), "outside") << c.what;
        // A refused journal stays on disk, so it is cleared before the next case; removing one
        // that is already gone does no harm.
        bfs::remove(At(".tarvel-journal"));
    }
}

TEST_F(OutputFolderTest, AJournalCutShortIsReportedAndKept) {
    const std::string journal = At(".tarvel-journal");
    // In turn: a rename without its second name or the closing "end"; a cut after ten bytes,
    // leaving "renaming", a zero byte and "e"; an unknown phase; and an unknown keyword in a
    // journal that is otherwise closed properly.
    for (const std::string& text : {"renaming\0rename\0a"s, "renaming\0end\0"s.substr(0, 10), "unknown\0end\0"s,
                                    "renaming\0bogus\0x\0end\0"s}) {
        support::WriteTextFile(journal, text);
        OutputFolder folder(Root());
        EXPECT_EQ(FailureOf([&] { folder.Open(); }).first, "Damaged record of an earlier run - " + journal + ".");
        // The journal must stay byte for byte, so the record of the killed run is not lost by the
        // failed attempt to read it.
        EXPECT_EQ(support::ReadFile(journal), text);
    }
}

}  // namespace
