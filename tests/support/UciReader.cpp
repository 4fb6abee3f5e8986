/*
 * Turns configuration text into a list of sections in two stages. A tokenizer walks the text once
 * and hands out one statement at a time as a list of words, with quotes and backslashes already
 * resolved; the reader checks each statement and adds it to the section opened last. Both stages
 * report errors through the tokenizer, since it alone knows the line. The first error throws, and
 * nothing read so far is returned.
 */
#include "support/UciReader.h"

#include <cstddef>
#include <stdexcept>

namespace support {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Splits the text into statements, each the list of its words.
class Tokenizer {
public:
    explicit Tokenizer(const std::string& text) : text_(text) {}

    /// The words of the next statement (possibly none, for an empty or
    /// comment line); false at the end of the text.
    bool Next(std::vector<std::string>& words) {
        words.clear();
        // Checked before anything is read, so a text ending in a line end yields no extra
        // statement after it.
        if (at_ == text_.size()) {
            return false;
        }
        // Quotes and joined lines can carry a statement over several lines, so the line it starts
        // on is kept here for messages while next_line_ runs ahead.
        line_ = next_line_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++at_;
                ++next_line_;
                return true;
            }
            if (IsBlank(c)) {
                ++at_;
            } else if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') {
                    ++at_;
                }
            } else {
                // Here the character is no blank, line end or #, so Word takes at least one
                // character and the loop moves on.
                words.push_back(Word());
            }
        }
        return true;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("line " + std::to_string(line_) + ": " + what);
    }

private:
    // Joins parts written together: a'b c'"d" gives the one word ab cd. An empty pair of quotes
    // gives an empty word, which still counts as a word.
    std::string Word() {
        std::string word;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (IsBlank(c) || c == '\n' || c == '#') {
                break;
            }
            ++at_;
            if (c == '\'') {
                Quoted(word, '\'', false);
            } else if (c == '"') {
                Quoted(word, '"', true);
            } else if (c == '\\') {
                Escaped(word);
            } else {
                word += c;
            }
        }
        return word;
    }

    // Entered with at_ just past the opening quote and left just past the closing one. Only the
    // double quote passes escapes as true; in single quotes a backslash is an ordinary character.
    void Quoted(std::string& word, char quote, bool escapes) {
        while (at_ < text_.size() && text_[at_] != quote) {
            const char c = text_[at_++];
            if (escapes && c == '\\') {
                Escaped(word);
                continue;
            }
            if (c == '\n') {
                ++next_line_;
            }
            word += c;
        }
        if (at_ == text_.size()) {
            Fail(std::string("unterminated ") + quote + " quote");
        }
        ++at_;
    }

    // A backslash takes the next character as it is; before a line end it
    // joins the two lines.
    void Escaped(std::string& word) {
        if (at_ == text_.size()) {
            Fail("backslash at the end of the text");
        }
        const char c = text_[at_++];
        if (c == '\n') {
            ++next_line_;
            return;
        }
        word += c;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    int line_ = 1;
    int next_line_ = 1;
};

void NameCheck(const Tokenizer& tokens, const std::string& word, const char* what, bool isType) {
    if (word.empty()) {
        tokens.Fail(std::string("empty ") + what);
    }
    for (const char c : word) {
        if (!IsNameCharacter(c) && !(isType && c == '-')) {
            tokens.Fail(std::string("invalid character in ") + what + " \"" + word + "\"");
        }
    }
}

}  // namespace

std::vector<UciSection> UciRead(const std::string& text) {
    std::vector<UciSection> sections;
    std::map<std::string, std::size_t> named;  // section name -> its place in `sections`
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // An index stays valid when push_back moves the sections, which a pointer would not.
    std::size_t current = kNone;  // place of the open section in `sections`
    Tokenizer tokens(text);
    std::vector<std::string> words;
    while (tokens.Next(words)) {
        if (words.empty()) {
            continue;
        }
        const std::string& keyword = words[0];
        // words holds the keyword too and is not empty here, so the subtraction cannot wrap; both
        // bounds are included.
        const auto arguments = [&](std::size_t least, std::size_t most) {
            if (words.size() - 1 < least || words.size() - 1 > most) {
                tokens.Fail("wrong number of words for " + keyword);
            }
        };
        if (keyword == "package") {
            arguments(1, 1);
            NameCheck(tokens, words[1], "package name", false);
        } else if (keyword == "config") {
            arguments(1, 2);
            NameCheck(tokens, words[1], "section type", true);
            const std::string name = words.size() == 3 ? words[2] : std::string();
            if (words.size() == 3) {
                NameCheck(tokens, name, "section name", false);
            }
            // An unnamed section is never looked up, so each one becomes a section of its own.
            const auto known = name.empty() ? named.end() : named.find(name);
            if (known != named.end()) {
                current = known->second;
                // The later type wins: config a x followed by config b x leaves one section x of
                // type b.
                sections[current].type = words[1];
                continue;
            }
            current = sections.size();
            if (!name.empty()) {
                named.emplace(name, current);
            }
            sections.push_back(UciSection{words[1], name, {}, {}});
        } else if (keyword == "option" || keyword == "list") {
            arguments(2, 2);
            NameCheck(tokens, words[1], "option name", false);
            if (current == kNone) {
                tokens.Fail(keyword + " outside a section");
            }
            if (keyword == "option") {
                sections[current].options[words[1]] = words[2];
            } else {
                sections[current].lists[words[1]].push_back(words[2]);
            }
        } else {
            tokens.Fail("unknown statement \"" + keyword + "\"");
        }
    }
    return sections;
}

}  // namespace support
