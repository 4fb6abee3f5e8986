#pragma once

#include <map>
#include <string>
#include <vector>

namespace pack {

/// The named examples of a Markdown text: each follows a line
/// "<!-- guide-example: name -->" and is a code block, a table, or one of
/// each (in either order, blank lines between them).
class GuideExamples {
public:
    using Table = std::vector<std::vector<std::string>>;

    /// Collects the examples of `markdown`.
    explicit GuideExamples(const std::string& markdown);

    /// The text of the example's code block, each line ended by a line end;
    /// throws std::runtime_error when the example has none.
    const std::string& Block(const std::string& name) const;
    /// The rows of the example's table, the header first and the rule under
    /// it left out; a cell is its text without the blanks around it, or the
    /// text of its code span when it is one ("\|" read as "|"). Throws
    /// std::runtime_error when the example has no table.
    const Table& TableGet(const std::string& name) const;
    /// Every code block by its example's name.
    const std::map<std::string, std::string>& Blocks() const;

private:
    std::size_t PartRead(const std::vector<std::string>& lines, std::size_t i, const std::string& name);

    std::map<std::string, std::string> blocks_;
    std::map<std::string, Table> tables_;
};

}  // namespace pack
