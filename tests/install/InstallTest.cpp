/*
 * Both tests work on the finished build from outside, through child processes: cmake --install and
 * cpack write into a temporary folder, and the program itself, diff and the Debian tools then tell
 * what arrived there. One list of files serves both, joined to the prefix in the first test and to
 * ./usr/ in the second, so a newly installed file is added in one place. The source folder, the
 * build folder and the tools come in as macros.
 */
#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// The build installed into a temporary prefix, and the Debian package made
// from it: what they hold, and that the installed program converts the
// installed example from another folder with the installed schema pack.
namespace {

const std::string kSource = TARVEL_SOURCE_DIR;

/// What an installation lays out below its prefix.
const char* const kInstalledFiles[] = {
    "bin/tarvel-excel-utility",
    "share/tarvel-excel-utility/schemas/Device_schema.json",
    "share/tarvel-excel-utility/schemas/modbus-tcp-master.json",
    "share/tarvel-excel-utility/examples/plant.xlsx",
    "share/man/man1/tarvel-excel-utility.1",
    "share/bash-completion/completions/tarvel-excel-utility",
};

support::ProgramResult Shell(const std::string& script, const std::string& folder) {
    // The script starts in the given folder, so globs such as *.deb and relative paths such as etc
    // resolve there.
    return support::RunCommand("/bin/sh", {"-c", script}, folder);
}

TEST(InstallTest, TheInstalledProgramConvertsTheInstalledExampleFromAnyFolder) {
    support::TempFolder root;
    const std::string prefix = root.Path() + "/prefix";
    const support::ProgramResult install =
        support::RunCommand(TARVEL_CMAKE, {"--install", TARVEL_BINARY_DIR, "--prefix", prefix}, root.Path());
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    for (const char* file : kInstalledFiles) {
        EXPECT_TRUE(boost::filesystem::is_regular_file(prefix + "/" + file)) << file;
    }

    // The run starts in an empty folder of its own, so the relative etc it writes lands there and
    // no schema pack lies in the current folder to be picked up instead.
    const std::string work = root.Path() + "/work";
    boost::filesystem::create_directory(work);
    const std::string example = prefix + "/share/tarvel-excel-utility/examples/plant.xlsx";
    const support::ProgramResult run =
        support::RunCommand(prefix + "/bin/tarvel-excel-utility", {"-t", "0", "-i", example}, work);
    EXPECT_EQ(run.out, support::ReadFile(kSource + "/tests/pack/golden/stdout.txt"));
    EXPECT_EQ(run.status, 0);
    // With -r a file present on one side only also gives a line and status 1, so the trees must
    // match both ways. The phub folder is left out here because its workbook is compared byte for
    // byte below.
    const support::ProgramResult diff =
        Shell("diff -r -x phub -x '.tarvel-*' '" + kSource + "/tests/pack/golden/tree' etc", work);
    EXPECT_EQ(diff.out, "");
    EXPECT_EQ(diff.status, 0);
    EXPECT_EQ(support::ReadFile(work + "/etc/phub/plant.xlsx"), support::ReadFile(example));
}

TEST(InstallTest, ThePackageHoldsTheTreeUnderUsrAndDependsOnEveryLibraryTheProgramLinks) {
    support::TempFolder root;
    const support::ProgramResult cpack =
        support::RunCommand(TARVEL_CPACK,
                            {"-G", "DEB", "-B", root.Path(), "--config", TARVEL_BINARY_DIR "/CPackConfig.cmake"},
                            root.Path());
    ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    // The listing has the form of a verbose tar listing, whose sixth field is the path, such as
    // ./usr/bin/tarvel-excel-utility.
    const support::ProgramResult contents = Shell("dpkg-deb -c *.deb | awk '{print $6}'", root.Path());
    ASSERT_EQ(contents.status, 0) << contents.err;
    const std::vector<std::string> listed = support::Lines(contents.out);
    for (const char* file : kInstalledFiles) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), std::string("./usr/") + file), listed.end()) << file;
    }

    const support::ProgramResult depends = Shell("dpkg-deb -f *.deb Depends", root.Path());
    ASSERT_EQ(depends.status, 0) << depends.err;
    std::vector<std::string> declared;
    std::istringstream entries(depends.out);
    // std::ws drops the blank after each comma and the cut at the first blank drops the version
    // bound: "libc6 (>= 2.34), zlib1g (>= 1:1.2)" declares libc6 and zlib1g.
    for (std::string entry; std::getline(entries >> std::ws, entry, ',');) {
        declared.push_back(entry.substr(0, entry.find(' ')));
    }
    // Every shared library the program needs comes from a package it declares.
    const support::ProgramResult needed =
        Shell("readelf -d '" TARVEL_PROGRAM "' | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p'", root.Path());
    ASSERT_EQ(needed.status, 0) << needed.err;
    // A pipe gives the status of its last command, so sed can end with 0 although readelf failed.
    // Empty output shows that, and would otherwise leave the loop below with nothing to check.
    ASSERT_FALSE(needed.out.empty());
    for (const std::string& library : support::Lines(needed.out)) {
        const support::ProgramResult owners =
            Shell("dpkg -S '*/" + library + "' | sed 's/[:,].*//' | sort -u", root.Path());
        // Several packages may hold a file of this name; one declared owner is enough.
        bool declaredOne = false;
        for (const std::string& owner : support::Lines(owners.out)) {
            declaredOne = declaredOne || std::find(declared.begin(), declared.end(), owner) != declared.end();
        }
        EXPECT_TRUE(declaredOne) << library << " comes from " << owners.out << "; the package depends on "
                                 << depends.out;
    }
}

}  // namespace
