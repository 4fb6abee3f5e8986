#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Which schemas folder a run reads: the program is copied into a prefix of
// its own (<prefix>/bin), with or without a pack at
// <prefix>/share/tarvel-excel-utility/schemas, and run from a working folder
// with or without "schemas" of its own.
namespace {

namespace fs = boost::filesystem;

const std::string kSource = TARVEL_SOURCE_DIR;

struct Layout {
    bool installedPack;
    bool workingSchemas;  ///< an empty "schemas" folder, which no run can use
};

/// A prefix holding the program (and a copy of the repository's pack when
/// asked), and a working folder holding the example workbook.
class Installation {
public:
    explicit Installation(const Layout& layout) {
        fs::create_directories(Prefix() + "/bin");
        fs::copy_file(TARVEL_PROGRAM, Program());
        if (layout.installedPack) {
            fs::create_directories(Prefix() + "/share/tarvel-excel-utility");
            fs::copy(kSource + "/schemas", InstalledPack(), fs::copy_options::recursive);
        }
        fs::create_directories(Work());
        fs::copy_file(kSource + "/examples/plant.xlsx", Work() + "/plant.xlsx");
        if (layout.workingSchemas) {
            fs::create_directories(Work() + "/schemas");
        }
    }

    std::string Prefix() const { return root_.Path() + "/prefix"; }
    std::string Program() const { return Prefix() + "/bin/tarvel-excel-utility"; }
    std::string InstalledPack() const { return Prefix() + "/share/tarvel-excel-utility/schemas"; }
    std::string Work() const { return root_.Path() + "/work"; }

private:
    support::TempFolder root_;
};

std::string Golden() {
    return support::ReadFile(kSource + "/tests/pack/golden/stdout.txt");
}

/// What a run prints when it cannot read Device_schema.json from `folder`.
std::string NoDeviceSchema(const std::string& folder) {
    return "Found 13 devices.\nJSON file " + folder +
           "/Device_schema.json not found.\n"
           "Error in file - plant.xlsx.\nError in schema - " +
           folder + "/Device_schema.json.\n";
}

TEST(SchemasFolderTest, TheNamedFolderThenTheWorkingFoldersThenTheInstalledPack) {
    const struct {
        const char* title;
        Layout layout;
        std::vector<std::string> args;
        int status;
        std::string out;  ///< "<pack>" stands for the installed pack's path
    } cases[] = {
        {"the installed pack when the working folder has none", {true, false}, {"-i", "plant.xlsx"}, 0, Golden()},
        {"the working folder's schemas before the installed pack",
         {true, true},
         {"-i", "plant.xlsx"},
         1,
         NoDeviceSchema("schemas")},
        {"a named folder is never replaced, even named as the default",
         {true, false},
         {"-s", "schemas", "-i", "plant.xlsx"},
         1,
         NoDeviceSchema("schemas")},
        {"a named folder that does not exist",
         {true, false},
         {"-s", "pack", "-i", "plant.xlsx"},
         1,
         NoDeviceSchema("pack")},
        {"neither: the message names both",
         {false, false},
         {"-i", "plant.xlsx"},
         1,
         "Error in file - plant.xlsx.\nFailed to find schemas - neither schemas nor <pack> exists.\n"},
        {"neither, and no workbook: the workbook is told first",
         {false, false},
         {"-i", "none.xlsx"},
         1,
         "Error in file - none.xlsx.\nFailed to open file - none.xlsx.\n"},
    };
    for (const auto& c : cases) {
        const Installation installation(c.layout);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"-t", "0"});
        const support::ProgramResult run = support::RunCommand(installation.Program(), args, installation.Work());
        std::string expected = c.out;
        const std::string::size_type pack = expected.find("<pack>");
        if (pack != std::string::npos) {
            expected.replace(pack, 6, installation.InstalledPack());
        }
        EXPECT_EQ(run.out, expected) << c.title;
        EXPECT_EQ(run.status, c.status) << c.title;
    }
}

TEST(SchemasFolderTest, ThePackIsFoundBesideTheProgramThroughASymbolicLink) {
    const Installation installation({true, false});
    const std::string link = installation.Work() + "/tarvel-excel-utility";
    fs::create_symlink(installation.Program(), link);
    const support::ProgramResult run =
        support::RunCommand(link, {"-t", "0", "-i", "plant.xlsx"}, installation.Work());
    EXPECT_EQ(run.out, Golden());
    EXPECT_EQ(run.status, 0);
}

}  // namespace
