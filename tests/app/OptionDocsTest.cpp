#include "app/config.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The manual page and the bash completion against the options the program
// accepts (those --help lists and those it does not).
namespace {

const std::string kSource = TARVEL_SOURCE_DIR;
const std::string kManPage = kSource + "/docs/tarvel-excel-utility.1";
const std::string kCompletion = kSource + "/packaging/tarvel-excel-utility.bash-completion";

std::set<std::string> ProgramSpellings() {
    const std::vector<std::string> spellings = Config::OptionSpellingsGet();
    return {spellings.begin(), spellings.end()};
}

/// The words of one line of roff source that start with a dash (written
/// "\-" there), split at anything but letters, digits and dashes.
std::vector<std::string> DashedWords(std::string line) {
    for (std::string::size_type at; (at = line.find("\\-")) != std::string::npos;) {
        line.replace(at, 2, "-");
    }
    std::vector<std::string> words;
    std::string word;
    for (const char c : line + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
            word += c;
            continue;
        }
        if (!word.empty() && word[0] == '-') {
            words.push_back(word);
        }
        word.clear();
    }
    return words;
}

/// The options the page's OPTIONS section heads its entries with: the line
/// after each ".TP".
std::set<std::string> ManPageSpellings() {
    std::istringstream page(support::ReadFile(kManPage));
    std::set<std::string> spellings;
    bool inOptions = false;
    bool entryHead = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
        } else if (inOptions && line == ".TP") {
            entryHead = true;
        } else if (entryHead) {
            entryHead = false;
            for (const std::string& word : DashedWords(line)) {
                spellings.insert(word);
            }
        }
    }
    return spellings;
}

/// Runs the completion function in `folder` as bash would for the words of
/// `line` (the last one being completed) and gives the offered words, sorted.
std::set<std::string> Completed(const std::string& line, const std::string& folder) {
    const std::string script = "source '" + kCompletion +
                               "'\n"
                               "COMP_WORDS=(tarvel-excel-utility " +
                               line +
                               ")\n"
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "_tarvel_excel_utility\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const support::ProgramResult run = support::RunCommand("/bin/bash", {"-c", script}, folder);
    EXPECT_EQ(run.status, 0) << line << run.err;
    std::set<std::string> words;
    for (const std::string& word : support::Lines(run.out)) {
        if (!word.empty()) {
            words.insert(word);
        }
    }
    return words;
}

TEST(OptionDocsTest, TheManualPageDocumentsExactlyTheProgramsOptions) {
    EXPECT_EQ(ManPageSpellings(), ProgramSpellings());
}

TEST(OptionDocsTest, TheManualPageRendersWithoutWarnings) {
    support::TempFolder folder;
    const support::ProgramResult run =
        support::RunCommand("/usr/bin/man", {"--warnings=w", "-l", kManPage}, folder.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("tarvel-excel-utility -i workbook.xlsx [-o folder]"), std::string::npos) << run.out;
}

TEST(OptionDocsTest, TheCompletionOffersEveryOptionAndEachOptionsValues) {
    support::TempFolder folder;
    for (const char* file : {"plant.xlsx", "OLD.XLSX", "notes.txt", "pack/Device_schema.json"}) {
        support::WriteTextFile(folder.Path() + "/" + file, "");
    }
    const struct {
        std::string line;
        std::set<std::string> offered;
    } cases[] = {
        {"-", ProgramSpellings()},
        {"''", ProgramSpellings()},
        {"--in", {"--input"}},
        {"-i ''", {"plant.xlsx", "OLD.XLSX", "pack"}},
        {"--input p", {"plant.xlsx", "pack"}},
        {"--template ''", {"plant.xlsx", "OLD.XLSX", "pack"}},
        {"-o ''", {"pack"}},
        {"-t 0 --schemas ''", {"pack"}},
        {"-t ''", {"0", "1", "2"}},
        {"--time = ''", {"0", "1", "2"}},
        {"--time =", {"0", "1", "2"}},
        {"-d 7", {"7"}},
        {"-i plant.xlsx -", ProgramSpellings()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Completed(c.line, folder.Path()), c.offered) << c.line;
    }
}

}  // namespace
