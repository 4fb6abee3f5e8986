/*
 * Feeds hand-built command lines to the option parser and checks its verdict, what it prints and
 * the values its typed getters then return. Handle builds the argument vector and captures
 * standard output; GetFailure turns a getter's exception into its message. The parsed values are
 * state shared through Config's static functions, so a test that reads an option first parses a
 * line of its own.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Config::Handle ends the process for help and version; those paths, and the
// status of a run without input, are covered by running the program
// (CommandLineTest). Here: parsing, parse failures and the typed getters.
namespace {

/// Runs Config::Handle on `args` (after the program name) and keeps what it printed.
struct Handled {
    bool result;
    std::string out;
};

Handled Handle(std::vector<std::string> args) {
    // The insert has to come before the loop below: it may move the strings, and the pointers
    // gathered there would then point at nothing valid.
    args.insert(args.begin(), "tarvel-excel-utility");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The closing null follows the C convention for argv and is not counted: {"-i", "plant.xlsx"}
    // gives a count of 3 and four pointers.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    const bool result = Config::Handle(static_cast<int>(args.size()), argv.data());
    return {result, testing::internal::GetCapturedStdout()};
}

// An exception of another type passes through and fails the test.
std::string GetFailure(const std::function<void()>& get) {
    try {
        get();
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return "no failure";
}

TEST(ConfigTest, DefaultsFillEveryValuedOptionButInput) {
    const Handled handled = Handle({"-i", "plant.xlsx"});
    ASSERT_TRUE(handled.result);
    EXPECT_EQ(handled.out, "");
    EXPECT_EQ(Config::Get<int>("debug"), 6);
    EXPECT_EQ(Config::Get<int>("time"), 1);
    EXPECT_EQ(Config::Get<std::string>("output"), "etc");
    EXPECT_EQ(Config::Get<std::string>("schemas"), "schemas");
    EXPECT_EQ(Config::Get<std::string>("input"), "plant.xlsx");
    // A default counts as enabled: "output" was not on the command line, yet its flag is set.
    EXPECT_TRUE(Config::FlagEnabled("output"));
    EXPECT_FALSE(Config::FlagEnabled("help"));
    EXPECT_FALSE(Config::FlagEnabled("version"));
}

TEST(ConfigTest, GivenValuesInEveryAcceptedSpellingAreStored) {
    // Covers a value joined by "=", joined to the short name, given as the next word, and a long
    // name cut to a prefix ("--sch" for "--schemas").
    const Handled handled =
        Handle({"--input=dir/My Book.xlsx", "-t2", "--debug", "9", "-o", "/abs/out/", "--sch", "pack"});
    ASSERT_TRUE(handled.result);
    EXPECT_EQ(Config::Get<std::string>("input"), "dir/My Book.xlsx");
    EXPECT_EQ(Config::Get<int>("time"), 2);
    EXPECT_EQ(Config::Get<int>("debug"), 9);
    EXPECT_EQ(Config::Get<std::string>("output"), "/abs/out/");
    EXPECT_EQ(Config::Get<std::string>("schemas"), "pack");
}

TEST(ConfigTest, NegativeTimeLevelIsAcceptedAsAValue) {
    // The word after "-t" is its value even though it starts with a dash.
    ASSERT_TRUE(Handle({"-t", "-1", "-i", "x.xlsx"}).result);
    EXPECT_EQ(Config::Get<int>("time"), -1);
}

TEST(ConfigTest, ParseFailuresPrintTheLibraryMessageAndGiveFalse) {
    // The messages name the long option even where the short one was typed: "-t abc" is reported
    // as '--time'.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-t", "abc", "-i", "x.xlsx"}, "the argument ('abc') for option '--time' is invalid\n"},
        {{"-d", "1.5", "-i", "x.xlsx"}, "the argument ('1.5') for option '--debug' is invalid\n"},
        {{"--bogus", "-i", "x.xlsx"}, "unrecognised option '--bogus'\n"},
        {{"-x"}, "unrecognised option '-x'\n"},
        {{"-i"}, "the required argument for option '--input' is missing\n"},
        {{"-i", "a.xlsx", "-i", "b.xlsx"}, "option '--input' cannot be specified more than once\n"},
        // A parse failure wins over help.
        {{"-h", "--bogus"}, "unrecognised option '--bogus'\n"},
    };
    for (const auto& c : cases) {
        const Handled handled = Handle(c.args);
        EXPECT_FALSE(handled.result) << c.out;
        EXPECT_EQ(handled.out, c.out);
    }
}

TEST(ConfigTest, GetFailsOnAMissingNameAndOnAnotherType) {
    ASSERT_TRUE(Handle({"-i", "x.xlsx"}).result);
    EXPECT_EQ(GetFailure([] { Config::Get<int>("nosuch"); }), "Could not find configuration variable: nosuch");
    // An option without a default that was not given reads like an unknown name; a stored value of
    // another type gets the other message.
    EXPECT_EQ(GetFailure([] { Config::Get<std::string>("help"); }), "Could not find configuration variable: help");
    EXPECT_EQ(GetFailure([] { Config::Get<int>("input"); }), "Failed to get variable: input");
    EXPECT_EQ(GetFailure([] { Config::Get<std::string>("time"); }), "Failed to get variable: time");
}

TEST(ConfigTest, ASecondHandleDoesNotKeepTheFirstOnesValues) {
    ASSERT_TRUE(Handle({"-i", "first.xlsx", "-t", "0"}).result);
    ASSERT_TRUE(Handle({"-i", "second.xlsx"}).result);
    EXPECT_EQ(Config::Get<std::string>("input"), "second.xlsx");
    // The second line omits "-t", so the default 1 is back instead of the 0 parsed before.
    EXPECT_EQ(Config::Get<int>("time"), 1);
}

TEST(ConfigTest, VersionPrintWritesTheVersionLine) {
    testing::internal::CaptureStdout();
    Config::VersionPrint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Version: tarvel-excel-utility v1.6.2\n");
}

}  // namespace
