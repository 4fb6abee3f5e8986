// Whole runs into an output folder that holds an older conversion and files of
// the user's own: whether a run completes, is killed or fails at any file call,
// or meets another run, the folder holds the older or the newer conversion
// whole, and after the next complete run exactly that run's files besides the
// user's.
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "e2e/RunFixture.h"

namespace reliability {
namespace {

namespace bfs = boost::filesystem;

/// Path (relative to the output folder) -> content.
using Tree = std::map<std::string, std::string>;

const std::vector<std::string> kDevicesHeader = {"device_alias", "protocol", "ip", "device"};
const std::vector<std::string> kSignalsHeader = {"device_alias", "signal_alias", "ioa", "register", "log"};

const Tree kUserFiles = {
    {"notes.txt", "the user's notes"},
    {"iec104/mine.json", "a document the user keeps beside the program's"},
    {"logs/.hidden", "a hidden file of the user's"},
};

class OutputIntegrityTest : public e2e::RunTest {
protected:
    void SetUp() override {
        e2e::RunTest::SetUp();
        bfs::create_directories(Path("older"));
        bfs::create_directories(Path("newer"));
        // The newer plant drops the drive on ttyS2 and events log 1, and changes every other file.
        support::WriteWorkbook(Path("older/book.xlsx"),
                               {{"Devices",
                                 {kDevicesHeader,
                                  {"d1", "iec104", "10.0.0.1"},
                                  {"m1", "modbus", "", "/dev/ttyS1"},
                                  {"m2", "modbus", "", "/dev/ttyS2"}}},
                                {"Signals",
                                 {kSignalsHeader, {"d1", "s1", "1", "", "1"}, {"m2", "r1", "", "40001"}}}});
        support::WriteWorkbook(
            Path("newer/book.xlsx"),
            {{"Devices", {kDevicesHeader, {"d1", "iec104", "10.0.0.2"}, {"m1", "modbus", "", "/dev/ttyS1"}}},
             {"Signals", {kSignalsHeader, {"d1", "s2", "2", "", "2"}, {"m1", "r2", "", "40002"}}}});
        ASSERT_EQ(Convert("newer/book.xlsx", "fresh").status, 0);
        newer_ = TreeOf("fresh");
        newer_.insert(kUserFiles.begin(), kUserFiles.end());

        ASSERT_EQ(Convert("older/book.xlsx", "older-out").status, 0);
        for (const auto& [path, content] : kUserFiles) {
            support::WriteTextFile(Path("older-out/" + path), content);
        }
        older_ = TreeOf("older-out");
        ASSERT_EQ(older_.count("modbus/ttyS2.json"), 1u);
        ASSERT_EQ(older_.count("logs/events-log-1.json"), 1u);
        ASSERT_NE(older_, newer_);
    }

    /// Converts `book` into `output` with `environment` added.
    support::ProgramResult Convert(const std::string& book, const std::string& output = "out",
                                   const std::vector<std::string>& environment = {}) const {
        return support::RunProgram({"-t", "0", "-i", book, "-o", output, "-s", "schemas"}, folder_.Path(),
                                   environment);
    }
    /// Every file below `output` but the program's lock and list of written
    /// files: temporaries and the journal count.
    Tree TreeOf(const std::string& output) const {
        Tree tree;
        for (const bfs::directory_entry& entry : bfs::recursive_directory_iterator(Path(output))) {
            if (bfs::is_regular_file(entry.symlink_status()) &&
                !support::IsOutputRecord(entry.path().filename().string())) {
                tree[bfs::relative(entry.path(), Path(output)).generic_string()] =
                    support::ReadFile(entry.path().string());
            }
        }
        return tree;
    }
    /// "out" as the older run left it, with the user's files.
    void Restore() const {
        bfs::remove_all(Path("out"));
        bfs::copy(Path("older-out"), Path("out"), bfs::copy_options::recursive);
    }
    /// The environment that preloads the fault library, acting at file call
    /// `moment` ("none" for no fault: syncs are then skipped all the same).
    static std::vector<std::string> Fault(const std::string& kind, long moment) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {std::string("LD_PRELOAD=") + TARVEL_FILE_FAULT, "TARVEL_FAULT=" + kind,
                "TARVEL_FAULT_AT=" + std::to_string(moment),
                // A sanitizer build's runtime then comes second; that is fine here.
                std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                    "verify_asan_link_order=0"};
    }
    /// How many file calls the newer conversion into the restored folder makes.
    long MomentsCount() const {
        Restore();
        std::vector<std::string> environment = Fault("none", 0);
        environment.push_back("TARVEL_FAULT_COUNT=" + Path("moments"));
        EXPECT_EQ(Convert("newer/book.xlsx", "out", environment).status, 0);
        return std::stol(support::ReadFile(Path("moments")));
    }
    /// The phase the journal left in "out" is in, or "" when there is none.
    std::string JournalPhase() const {
        if (!bfs::exists(Path("out/.tarvel-journal"))) {
            return "";
        }
        const std::string journal = support::ReadFile(Path("out/.tarvel-journal"));
        return journal.substr(0, journal.find('\0'));
    }
    /// Checks that "out" holds the older or the newer conversion, whole.
    void OlderOrNewerCheck(const char* when) const {
        const Tree tree = TreeOf("out");
        EXPECT_TRUE(tree == older_ || tree == newer_) << when << ": the folder mixes runs or keeps temporaries";
    }
    /// The run that follows a broken one: it cannot read its workbook, yet
    /// completes or undoes what the broken run left; then a complete run.
    void NextRunsCheck(bool renamesPending) const {
        const support::ProgramResult unreadable = Convert("missing.xlsx", "out", Fault("none", 0));
        EXPECT_EQ(unreadable.out, "Error in file - missing.xlsx.\nFailed to open file - missing.xlsx.\n");
        EXPECT_EQ(unreadable.status, 1);
        OlderOrNewerCheck("after a run that could not read its workbook");
        if (renamesPending) {
            EXPECT_EQ(TreeOf("out"), newer_) << "the pending renames were not completed";
        }
        EXPECT_EQ(Convert("newer/book.xlsx", "out", Fault("none", 0)).status, 0);
        EXPECT_EQ(TreeOf("out"), newer_);
    }

    Tree older_;
    Tree newer_;
};

TEST_F(OutputIntegrityTest, ACompleteRunReplacesTheOlderConversionAndKeepsOnlyTheUsersFiles) {
    Restore();
    const support::ProgramResult run = Convert("newer/book.xlsx");
    EXPECT_EQ(run.status, 0) << run.out;
    // The drive on ttyS2 and events log 1 are gone; the user's files stay.
    EXPECT_EQ(TreeOf("out"), newer_);
    EXPECT_FALSE(bfs::exists(Path("out/modbus/ttyS2.json")));
    EXPECT_FALSE(bfs::exists(Path("out/logs/events-log-1.json")));
}

TEST_F(OutputIntegrityTest, AKilledRunLeavesOneConversionWholeAndTheNextRunsFinishIt) {
    const long moments = MomentsCount();
    ASSERT_GT(moments, 20);
    for (long moment = 1; moment <= moments; ++moment) {
        SCOPED_TRACE("killed at file call " + std::to_string(moment) + " of " + std::to_string(moments));
        Restore();
        const support::ProgramResult killed = Convert("newer/book.xlsx", "out", Fault("kill", moment));
        ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.out;
        const std::string phase = JournalPhase();
        if (phase != "renaming") {
            const Tree tree = TreeOf("out");
            Tree visible;
            for (const auto& [path, content] : tree) {
                if (bfs::path(path).filename().string().rfind(".tarvel-", 0) != 0) {
                    visible.emplace(path, content);
                }
            }
            EXPECT_TRUE(visible == older_ || visible == newer_) << "the killed run mixed the conversions";
        }
        NextRunsCheck(phase == "renaming");
    }
}

// A full disk or a failing device at any file call: the run fails (or the
// call did not matter and it succeeds); it never reports success with a
// mixed folder, and what it leaves is the older or the newer conversion.
TEST_F(OutputIntegrityTest, AFileCallThatFailsLeavesOneConversionWhole) {
    const long moments = MomentsCount();
    for (long moment = 1; moment <= moments; ++moment) {
        SCOPED_TRACE("failed file call " + std::to_string(moment) + " of " + std::to_string(moments));
        Restore();
        const support::ProgramResult run = Convert("newer/book.xlsx", "out", Fault("fail", moment));
        const std::string phase = JournalPhase();
        if (run.status == 0) {
            EXPECT_EQ(TreeOf("out"), newer_);
            continue;
        }
        ASSERT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("Error in file - newer/book.xlsx.\n"), std::string::npos) << run.out;
        if (phase.empty()) {
            OlderOrNewerCheck("after the failed run");
        }
        NextRunsCheck(phase == "renaming");
    }
}

TEST_F(OutputIntegrityTest, ASecondRunWhileTheFolderIsLockedEndsAtOnceAndTouchesNothing) {
    Restore();
    const int lock = ::open(Path("out/.tarvel-lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const support::ProgramResult blocked = Convert("newer/book.xlsx");
    EXPECT_EQ(blocked.out, "Error in file - newer/book.xlsx.\nOutput folder in use by another run - out/.\n");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(TreeOf("out"), older_);
    ::close(lock);
    EXPECT_EQ(Convert("newer/book.xlsx").status, 0);
    EXPECT_EQ(TreeOf("out"), newer_);
}

}  // namespace
}  // namespace reliability
