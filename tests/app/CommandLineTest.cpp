/*
 * Runs the program once per table row and compares its standard output, standard error and exit
 * status exactly. Each row gets a fresh temporary folder, which must still be empty afterwards.
 * The first test covers the listed options and the missing-workbook report; the second covers the
 * schema pack options, which must not disturb the abbreviations of the listed ones. The rows stop
 * before any output is written, so no sample workbook is needed.
 */
#include "support/RunProgram.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the built program and checks what it prints and its exit status.
namespace {

// Compared byte for byte: the blanks at line ends and the lines made of blanks alone are part of
// the expected text. Changing an option's description, default or wrapping means changing this
// string as well.
const char* const kHelp =
    "Allowed options:\n"
    "  -h [ --help ]                   show this help message\n"
    "  -v [ --version ]                show version\n"
    "  -d [ --debug ] arg (=6)         Set debugging level (Default: 3):\n"
    "                                  0 [EMERG]   : System is unstable.\n"
    "                                  1 [ALERT]   : Action must be taken \n"
    "                                  immediately.\n"
    "                                  2 [CRIT]    : Critical conditions.\n"
    "                                  3 [ERR]     : Error conditions.\n"
    "                                  4 [WARNING] : Warning conditions.\n"
    "                                  5 [NOTICE]  : Normal, but significant \n"
    "                                  conditions.\n"
    "                                  6 [INFO]    : Information.\n"
    "                                  7 [DEBUG]   : Debug messages.\n"
    "                                  \n"
    "  -t [ --time ] arg (=1)          Taken time information (Default: 1):\n"
    "                                  0 [NOTHING]  : Do not log times. \n"
    "                                  1 [BASIC]    : Log overall time. \n"
    "                                  2 [ADVANCED] : Log time by steps taken. \n"
    "                                  \n"
    "  -i [ --input ] arg              Input excel file\n"
    "  -o [ --output ] arg (=etc)      Output folder default override\n"
    "  -s [ --schemas ] arg (=schemas) Schemas path default override\n"
    "\n";

// Has to change together with the version the program prints.
const char* const kVersion = "Version: tarvel-excel-utility v1.6.2\n";

// The path appears in both lines exactly as given on the command line; an empty path leaves
// nothing between the dash and the full stop.
std::string MissingWorkbookReport(const std::string& path) {
    return "Error in file - " + path + ".\nFailed to open file - " + path + ".\n";
}

// Labels a failed row with its arguments. The brackets keep empty arguments and blanks visible:
// {"-i", ""} becomes [-i][].
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const std::string& arg : args) {
        joined += "[" + arg + "]";
    }
    return joined;
}

// The rows also fix which outcome wins when several apply. An unknown option is reported even
// beside -v, help is printed before the version, and either one succeeds without --input. A bare
// path is not taken as the input, and neither is an -i that follows "--".
TEST(CommandLineTest, PrintsExactlyTheExpectedLinesWithTheExpectedStatus) {
    // Rows expecting the missing-workbook report also prove that their arguments were accepted: -d
    // 9 lies outside the listed levels, -t takes -3 as its value, and --inp is understood as
    // --input. The run gets past parsing and fails at opening x.xlsx.
    const struct {
        std::vector<std::string> args;
        std::string out;
        // 0 for help and version, 1 for all other rows.
        int status;
    } cases[] = {
        // A run that converted nothing fails.
        {{}, "the option '--input' is required but missing\n", 1},
        {{"-t", "2"}, "the option '--input' is required but missing\n", 1},
        {{"examples/plant.xlsx"}, "the option '--input' is required but missing\n", 1},
        {{"-v"}, kVersion, 0},
        {{"--version", "-t", "2"}, kVersion, 0},
        {{"-h"}, kHelp, 0},
        {{"-h", "-v"}, kHelp, 0},
        {{"--version", "--help", "-i", "x.xlsx"}, kHelp, 0},
        {{"-t", "abc", "-i", "x.xlsx"}, "the argument ('abc') for option '--time' is invalid\n", 1},
        {{"--time="}, "the argument for option '--time' should follow immediately after the equal sign\n", 1},
        {{"--bogus", "-i", "x.xlsx"}, "unrecognised option '--bogus'\n", 1},
        {{"-v", "--bogus"}, "unrecognised option '--bogus'\n", 1},
        {{"-i"}, "the required argument for option '--input' is missing\n", 1},
        {{"-t", "1", "-t", "2", "-i", "x.xlsx"}, "option '--time' cannot be specified more than once\n", 1},
        // "--" ends the options; neither it nor an empty long name is taken
        // for one of the unlisted options.
        {{"--"}, "the option '--input' is required but missing\n", 1},
        {{"--=x"}, "the option '--input' is required but missing\n", 1},
        {{"--", "-i", "x.xlsx"}, "the option '--input' is required but missing\n", 1},
        {{"-i", "x.xlsx", "--"}, MissingWorkbookReport("x.xlsx"), 1},
        {{"-i", "x.xlsx", "--", "-k"}, MissingWorkbookReport("x.xlsx"), 1},
        // A missing workbook fails the first step: the report and nothing else,
        // whatever the time level (no step finished, no overall line).
        {{"-i", "x.xlsx"}, MissingWorkbookReport("x.xlsx"), 1},
        {{"-d", "9", "-i", "x.xlsx"}, MissingWorkbookReport("x.xlsx"), 1},
        {{"-t", "0", "-i", "x.xlsx"}, MissingWorkbookReport("x.xlsx"), 1},
        {{"-t", "1", "-i", "x.xlsx"}, MissingWorkbookReport("x.xlsx"), 1},
        {{"-t", "2", "--input=x.xlsx"}, MissingWorkbookReport("x.xlsx"), 1},
        {{"--inp", "x.xlsx", "-t", "-3"}, MissingWorkbookReport("x.xlsx"), 1},
        // The path is repeated character for character.
        {{"-i", "./sub dir//Plant \xc3\x84 v1.xlsx"}, MissingWorkbookReport("./sub dir//Plant \xc3\x84 v1.xlsx"), 1},
        {{"-i", ""}, MissingWorkbookReport(""), 1},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a file left by one row cannot affect the emptiness check of
        // the next.
        support::TempFolder work;
        const support::ProgramResult run = support::RunProgram(c.args, work.Path());
        // The checks are EXPECT, not ASSERT, so one failing row does not hide the results of the
        // rows after it.
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
        EXPECT_EQ(run.status, c.status) << Joined(c.args);
        // Error messages belong on standard output; anything on standard error fails the row.
        EXPECT_EQ(run.err, "") << Joined(c.args);
        // Nothing is written when the run ends before writing.
        EXPECT_TRUE(boost::filesystem::is_empty(work.Path())) << Joined(c.args);
    }
}

// The options of the schema pack are parsed by their whole names only: the
// listed options keep their abbreviations (--t is still --time).
TEST(CommandLineTest, PackOptionsNeedNoInputAndLeaveTheListedOptionsAsTheyWere) {
    // Both --time and --template begin with --t, yet --t 0 must still mean --time, because pack
    // options match by whole name. For the same reason --te is unrecognised instead of standing
    // for --template. The last two rows give no --input and get as far as looking for the schemas,
    // which shows that pack options do not require it.
    const struct {
        std::vector<std::string> args;
        // There is no status column, since every row here expects 1.
        std::string out;
    } cases[] = {
        {{"--t", "0", "-i", "x.xlsx"}, MissingWorkbookReport("x.xlsx")},
        {{"--te", "t.xlsx"}, "unrecognised option '--te'\n"},
        {{"--template"}, "the required argument for option '--template' is missing\n"},
        {{"--check-schemas=yes"}, "option '--check-schemas' does not take any arguments\n"},
        {{"--check-schemas", "-s", "schemas"},
         "schemas/Device_schema.json: JSON file schemas/Device_schema.json not found.\nSchema pack schemas: 1 finding.\n"},
        {{"-s", "schemas", "--template=t.xlsx"},
         "Failed to write the template - t.xlsx.\nJSON file schemas/Device_schema.json not found.\n"},
    };
    for (const auto& c : cases) {
        support::TempFolder work;
        // The --template=t.xlsx row fails for lack of a schema, and the emptiness check below then
        // makes sure that no partial t.xlsx stays behind.
        const support::ProgramResult run = support::RunProgram(c.args, work.Path());
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
        EXPECT_EQ(run.status, 1) << Joined(c.args);
        EXPECT_EQ(run.err, "") << Joined(c.args);
        EXPECT_TRUE(boost::filesystem::is_empty(work.Path())) << Joined(c.args);
    }
}

}  // namespace
