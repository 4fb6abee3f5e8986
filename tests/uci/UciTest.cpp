#include "uci/Uci.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    "config conf_name 'phub_config'\n"
    "\toption file_name 'plant.xlsx'\n"
    "\toption excel_util_version '1.6.2'\n"
    "\n";

/// A fresh folder per test, removed afterwards.
class UciWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("uci_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Folder() const { return folder_.string() + "/"; }

    /// Writes the file and returns its content; the completion line goes to `printed`.
    std::string Write(const Uci& uci, std::string* printed = nullptr) {
        ::testing::internal::CaptureStdout();
        uci.UciWrite(Folder(), "plant.xlsx");
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (printed != nullptr) {
            *printed = out;
        }
        std::ifstream file(Folder() + "zrk", std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    fs::path folder_;
};

TEST_F(UciWriteTest, NoDevicesGiveTheHeaderOnly) {
    std::string printed;
    EXPECT_EQ(Write(Uci(), &printed), kHeader);
    EXPECT_EQ(printed, "Generated zrk file.\n");
}

TEST_F(UciWriteTest, DeviceWithSignalGivesFilteredSectionsAndUnfilteredTopics) {
    Uci uci;
    uci.DeviceAdd({{"device_alias", "PLC-1"}, {"name", "Main"}});
    uci.SignalAdd({{"device_alias", "PLC-1"}, {"signal_alias", "T 1"}});
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'PLC1'\n"
                              "\toption device_alias 'PLC-1'\n"
                              "\toption name 'Main'\n"
                              "\n"
                              "config signal 'PLC1_T1'\n"
                              "\toption output_topic 'tag/PLC-1/T 1/out'\n"
                              "\toption raw_output_topic 'tag/PLC-1/T 1/rout'\n"
                              "\toption input_topic 'tag/PLC-1/T 1/in'\n"
                              "\toption device_alias 'PLC-1'\n"
                              "\toption device_name 'Main'\n"
                              "\toption signal_alias 'T 1'\n"
                              "\n");
}

TEST_F(UciWriteTest, RowsWithoutAliasesAreLeftOut) {
    Uci uci;
    uci.DeviceAdd({{"name", "no alias"}});                      // no section, nor for its signals
    uci.SignalAdd({{"device_alias", ""}, {"signal_alias", "s"}});
    uci.DeviceAdd({{"device_alias", "d"}});                     // no "name": empty device_name
    uci.SignalAdd({{"device_alias", "d"}});                     // no signal_alias: no section
    uci.SignalAdd({{"signal_alias", "s0"}});                    // no device_alias: dropped
    uci.SignalAdd({{"device_alias", "other"}, {"signal_alias", "s1"}});  // unknown device: dropped
    uci.SignalAdd({{"device_alias", "d"}, {"signal_alias", "s2"}, {"device_name", "own"}});
    uci.SignalAdd({{"device_alias", "d"}, {"signal_alias", "s3"}, {"_x", ""}, {"1st", "v"}});
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'd'\n"
                              "\toption device_alias 'd'\n"
                              "\n"
                              "config signal 'd_s2'\n"
                              "\toption output_topic 'tag/d/s2/out'\n"
                              "\toption raw_output_topic 'tag/d/s2/rout'\n"
                              "\toption input_topic 'tag/d/s2/in'\n"
                              "\toption device_alias 'd'\n"
                              "\toption device_name 'own'\n"
                              "\toption signal_alias 's2'\n"
                              "\n"
                              "config signal 'd_s3'\n"
                              "\toption output_topic 'tag/d/s3/out'\n"
                              "\toption raw_output_topic 'tag/d/s3/rout'\n"
                              "\toption input_topic 'tag/d/s3/in'\n"
                              "\toption 1st 'v'\n"
                              "\toption _x ''\n"
                              "\toption device_alias 'd'\n"
                              "\toption device_name ''\n"
                              "\toption signal_alias 's3'\n"
                              "\n");
}

TEST_F(UciWriteTest, SignalsOfADuplicatedAliasFollowItsFirstDevice) {
    Uci uci;
    uci.DeviceAdd({{"device_alias", "d"}, {"name", "first"}});
    uci.DeviceAdd({{"device_alias", "d"}, {"name", "second"}});
    uci.SignalAdd({{"device_alias", "d"}, {"signal_alias", "s"}});
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'd'\n"
                              "\toption device_alias 'd'\n"
                              "\toption name 'first'\n"
                              "\n"
                              "config signal 'd_s'\n"
                              "\toption output_topic 'tag/d/s/out'\n"
                              "\toption raw_output_topic 'tag/d/s/rout'\n"
                              "\toption input_topic 'tag/d/s/in'\n"
                              "\toption device_alias 'd'\n"
                              "\toption device_name 'first'\n"
                              "\toption signal_alias 's'\n"
                              "\n"
                              "config device 'd'\n"
                              "\toption device_alias 'd'\n"
                              "\toption name 'second'\n"
                              "\n");
}

TEST_F(UciWriteTest, QuotesInValuesAreEscapedTheUciWay) {
    Uci uci;
    uci.DeviceAdd({{"device_alias", "o'k"}, {"name", "it's 'x'"}});
    uci.SignalAdd({{"device_alias", "o'k"}, {"signal_alias", "'"}});
    EXPECT_EQ(Write(uci), kHeader +
                              "config device 'ok'\n"
                              "\toption device_alias 'o'\\''k'\n"
                              "\toption name 'it'\\''s '\\''x'\\'''\n"
                              "\n"
                              "config signal 'ok_'\n"
                              "\toption output_topic 'tag/o'\\''k/'\\''/out'\n"
                              "\toption raw_output_topic 'tag/o'\\''k/'\\''/rout'\n"
                              "\toption input_topic 'tag/o'\\''k/'\\''/in'\n"
                              "\toption device_alias 'o'\\''k'\n"
                              "\toption device_name 'it'\\''s '\\''x'\\'''\n"
                              "\toption signal_alias ''\\'''\n"
                              "\n");
}

TEST_F(UciWriteTest, RowsAreCopiedWhenHandedIn) {
    Uci uci;
    RowMap device{{"device_alias", "d"}};
    RowMap signal{{"device_alias", "d"}, {"signal_alias", "s"}};
    uci.DeviceAdd(device);
    uci.SignalAdd(signal);
    device["name"] = "later";
    signal["extra"] = "later";
    const std::string content = Write(uci);
    EXPECT_EQ(content.find("later"), std::string::npos) << content;
}

TEST_F(UciWriteTest, ReplacesAnExistingFile) {
    std::ofstream(Folder() + "zrk") << "old content that is longer than the new header ..........";
    EXPECT_EQ(Write(Uci()), kHeader);
}

TEST_F(UciWriteTest, UnwritableFileFailsWithoutCompletionLine) {
    // A folder in place of the file cannot be opened; a file on a full device
    // opens but cannot be written.
    const std::string blocked = Folder() + "blocked/";
    fs::create_directories(blocked + "zrk");
    const std::string full = Folder() + "full/";
    fs::create_directories(full);
    fs::create_symlink("/dev/full", full + "zrk");
    Uci uci;
    uci.DeviceAdd({{"device_alias", "d"}});
    for (const std::string& folder : {blocked, full, Folder() + "missing/"}) {
        ::testing::internal::CaptureStdout();
        try {
            uci.UciWrite(folder, "plant.xlsx");
            ADD_FAILURE() << "no failure for " << folder;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Failed to write file - " + folder + "zrk.");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
}

TEST(UciTest, MapWriteWritesEveryKeyInByteOrderThenTheClosingBlankLine) {
    std::ostringstream stream;
    stream << "before\n";
    Uci::MapWrite(stream, {{"signal_alias", "s"}, {"empty", ""}, {"Upper", "U"}, {"device_alias", "d"}});
    EXPECT_EQ(stream.str(),
              "before\n"
              "\toption Upper 'U'\n"
              "\toption device_alias 'd'\n"
              "\toption empty ''\n"
              "\toption signal_alias 's'\n"
              "\n");

    std::ostringstream empty;
    Uci::MapWrite(empty, {});
    EXPECT_EQ(empty.str(), "\n");
}

TEST(UciTest, ConfigStringKeepsOnlyAsciiLettersDigitsAndUnderscore) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"PLC-1", "PLC1"},
        {"a_b c.d", "a_bcd"},
        {"-.,;'\" ", ""},
        {"Z\xC3\xA4hler 9", "Zhler9"},  // the two bytes of a UTF-8 letter are dropped
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Uci::ConfigString(c.text), c.expected) << c.text;
    }
}

}  // namespace
