/*
 * Scans a Markdown text once, line by line, and files what follows each marker line under the
 * marker's name. The constructor looks for markers and decides whether a second part belongs to
 * the same example; PartRead takes in one block or table and tells where to go on. Blocks and
 * tables have a map each, so one name can hold both, and the lookups only read these maps.
 */
#include "GuideExamples.h"

#include <stdexcept>

#include "PackFixture.h"

namespace pack {

namespace {

const std::string kMarker = "<!-- guide-example: ";

bool IsFence(const std::string& line) {
    return line.rfind("```", 0) == 0;
}
bool IsTableLine(const std::string& line) {
    return line.rfind("|", 0) == 0;
}

// Blanks go first, then one pair of backticks, so blanks inside a code span stay. A lone backtick
// is shorter than two characters and is kept as text.
std::string CellText(const std::string& cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    const std::string text = cell.substr(first, cell.find_last_not_of(' ') - first + 1);
    if (text.size() >= 2 && text.front() == '`' && text.back() == '`') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::vector<std::string> TableCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts behind the leading bar. A cell is stored only at its closing bar, so "| a | b \| c |"
    // gives "a" and "b | c", and text after the last bar is dropped.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line.compare(i, 2, "\\|") == 0) {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(CellText(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

template <typename T>
const T& Found(const std::map<std::string, T>& examples, const std::string& name, const char* kind) {
    const auto found = examples.find(name);
    if (found == examples.end()) {
        throw std::runtime_error(std::string("the guide has no ") + kind + " for the example " + name);
    }
    // The reference points into the map, so it is valid as long as the GuideExamples object.
    return found->second;
}

}  // namespace

GuideExamples::GuideExamples(const std::string& markdown) {
    const std::vector<std::string> lines = Lines(markdown);
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lines[i].rfind(kMarker, 0) != 0) {
            ++i;
            continue;
        }
        const std::string name = lines[i].substr(kMarker.size(), lines[i].rfind(" -->") - kMarker.size());
        ++i;
        // A block or a table right under the marker; then, after blank lines, one of the other kind.
        for (int part = 0; part < 2 && i < lines.size() && (IsFence(lines[i]) || IsTableLine(lines[i])); ++part) {
            const bool block = IsFence(lines[i]);
            i = PartRead(lines, i, name);
            std::size_t next = i;
            while (next < lines.size() && lines[next].empty()) {
                ++next;
            }
            // Without a part of the other kind, i stays just behind the part read, and the outer
            // loop goes on looking for markers from there.
            if (next == lines.size() || (block ? !IsTableLine(lines[next]) : !IsFence(lines[next]))) {
                break;
            }
            i = next;
        }
    }
}

const std::string& GuideExamples::Block(const std::string& name) const {
    return Found(blocks_, name, "code block");
}

const GuideExamples::Table& GuideExamples::TableGet(const std::string& name) const {
    return Found(tables_, name, "table");
}

const std::map<std::string, std::string>& GuideExamples::Blocks() const {
    return blocks_;
}

// Reads the code block or the table that starts at lines[i]; returns the
// index of the line after it.
std::size_t GuideExamples::PartRead(const std::vector<std::string>& lines, std::size_t i, const std::string& name) {
    if (IsFence(lines[i])) {
        // The entry is made even when the block is empty, so Block finds it. A name used twice has
        // its texts joined.
        std::string& block = blocks_[name];
        for (++i; i < lines.size() && !IsFence(lines[i]); ++i) {
            block += lines[i] + "\n";
        }
        return i + 1;
    }
    for (; i < lines.size() && IsTableLine(lines[i]); ++i) {
        // The rule is known by its first four characters, so the guide must write it without a
        // blank after the bar.
        if (lines[i].rfind("|---", 0) != 0) {
            tables_[name].push_back(TableCells(lines[i]));
        }
    }
    return i;
}

}  // namespace pack
