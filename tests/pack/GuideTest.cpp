// The integrator's guide shows what the program makes of a schema and a
// workbook: request texts, math expressions, links of the example plant, and
// a new protocol worked through from its schema to the document written. Its
// examples are taken from the guide itself (each code block or table follows a
// "<!-- guide-example: name -->" line), so that text and program cannot drift.
#include <algorithm>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "PackFixture.h"
#include "protocol/Complex.h"
#include "protocol/Protocol.h"
#include "support/RunProgram.h"
#include "tagengine/MathExpression.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// The named examples of the guide: code blocks as their text, tables as
// their rows (the header first, the rule under it left out; a cell as its
// text, or as the text of its code span when it is one, "\|" read as "|").
struct GuideExamples {
    std::map<std::string, std::string> blocks;
    std::map<std::string, Table> tables;

    const std::string& Block(const std::string& name) const { return Find(blocks, name); }
    const Table& TableGet(const std::string& name) const { return Find(tables, name); }

private:
    template <typename T>
    static const T& Find(const std::map<std::string, T>& examples, const std::string& name) {
        const auto found = examples.find(name);
        if (found == examples.end()) {
            throw std::runtime_error("the guide has no example " + name);
        }
        return found->second;
    }
};

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string CellText(const std::string& cell) {
    const std::string text = Trimmed(cell);
    if (text.size() >= 2 && text.front() == '`' && text.back() == '`') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::vector<std::string> TableCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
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

GuideExamples Examples(const std::string& guide) {
    const std::string marker = "<!-- guide-example: ";
    const std::vector<std::string> lines = pack::Lines(guide);
    GuideExamples examples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(marker, 0) != 0 || i + 1 == lines.size()) {
            continue;
        }
        const std::string name = lines[i].substr(marker.size(), lines[i].rfind(" -->") - marker.size());
        if (lines[i + 1].rfind("```", 0) == 0) {
            std::string& block = examples.blocks[name];
            for (i += 2; i < lines.size() && lines[i] != "```"; ++i) {
                block += lines[i] + "\n";
            }
        } else {
            Table& table = examples.tables[name];
            for (++i; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) {
                if (lines[i].rfind("|---", 0) != 0) {
                    table.push_back(TableCells(lines[i]));
                }
            }
        }
    }
    return examples;
}

const GuideExamples& Guide() {
    static const GuideExamples examples = Examples(support::ReadFile(pack::SourcePath("docs/integrator.md")));
    return examples;
}

std::vector<tools::SheetSource> Workbook() {
    return {{"Devices", Guide().TableGet("sheet Devices")}, {"Signals", Guide().TableGet("sheet Signals")}};
}

// The pack's Device_schema.json with the guide's registry entry in "paths"
// and its name in the enum of the protocol column.
std::string RegisteredDeviceSchema(const std::string& folder) {
    rapidjson::Document schema;
    schema.Parse(support::ReadFile(folder + "/schemas/Device_schema.json"));
    rapidjson::Document entry;
    entry.Parse("{" + Guide().Block("registry entry") + "}");
    rapidjson::Value* names = rapidjson::Pointer("/properties/protocol/enum").Get(schema);
    rapidjson::Value* registry = rapidjson::Pointer("/properties/paths").Get(schema);
    if (!names || !names->IsArray() || !registry || !registry->IsObject() || !entry.IsObject() ||
        entry.MemberCount() != 1) {
        throw std::runtime_error("the device schema or the guide's registry entry is not what the test expects");
    }
    auto& allocator = schema.GetAllocator();
    rapidjson::Value name(entry.MemberBegin()->name, allocator);
    names->PushBack(rapidjson::Value(name, allocator), allocator);
    registry->AddMember(name, rapidjson::Value(entry.MemberBegin()->value, allocator), allocator);
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    schema.Accept(writer);
    return text.GetString();
}

// A folder with the pack, the guide's protocol added to it, and the workbook
// of the guide changed by `changes`.
class GuidePlant {
public:
    explicit GuidePlant(const std::vector<pack::CellChange>& changes = {}) : plant_(Changed(changes)) {
        for (const auto& block : Guide().blocks) {
            if (block.first.rfind("schemas/", 0) == 0) {
                support::WriteTextFile(plant_.Path() + "/" + block.first, block.second);
            }
        }
        support::WriteTextFile(plant_.Path() + "/schemas/Device_schema.json", RegisteredDeviceSchema(plant_.Path()));
    }

    support::ProgramResult Convert() const { return plant_.Convert(); }
    const std::string& Path() const { return plant_.Path(); }

private:
    static std::vector<tools::SheetSource> Changed(const std::vector<pack::CellChange>& changes) {
        std::vector<tools::SheetSource> sheets = Workbook();
        for (const pack::CellChange& change : changes) {
            pack::ChangeApply(change, sheets);
        }
        return sheets;
    }

    pack::PlantFolder plant_;
};

// The rows of a table under its header, each checked to have as many cells.
std::vector<std::vector<std::string>> Rows(const std::string& name, std::size_t cells) {
    const Table& table = Guide().TableGet(name);
    EXPECT_GT(table.size(), 1u) << name;
    std::vector<std::vector<std::string>> rows(table.begin() + std::min<std::size_t>(table.size(), 1), table.end());
    for (const std::vector<std::string>& row : rows) {
        EXPECT_EQ(row.size(), cells) << name;
    }
    return rows;
}

TEST(PackGuide, RequestsBecomeTheirStoredText) {
    for (const std::vector<std::string>& row : Rows("requests", 2)) {
        std::string text = row.at(0);
        Complex::PDUGenerate(text);
        EXPECT_EQ(text, row.at(1)) << row.at(0);
    }
}

TEST(PackGuide, MathExpressionsAreBuiltFromTheScalingColumns) {
    const char* const columns[] = {"bit_select", "multiply", "add"};
    for (const std::vector<std::string>& row : Rows("math expressions", 5)) {
        RowMap cells;
        for (std::size_t i = 0; i < 3; ++i) {
            if (!row.at(i).empty()) {
                cells[columns[i]] = row[i];
            }
        }
        const std::string title = row[0] + "|" + row[1] + "|" + row[2];
        EXPECT_EQ(MathExpression::MathExpressionGet(cells), row.at(3)) << title;
        EXPECT_EQ(MathExpression::MathReverseExpressionGet(cells), row.at(4)) << title;
    }
}

TEST(PackGuide, LinksShownAreLinksOfTheExampleConversion) {
    const rapidjson::Document golden = Protocol::JSONRead(pack::SourcePath("tests/pack/golden/tree/tag-engine.json"));
    const auto& links = golden["links"].GetArray();
    std::size_t shown = 0;
    for (const auto& block : Guide().blocks) {
        if (block.first.rfind("link of", 0) != 0) {
            continue;
        }
        ++shown;
        rapidjson::Document link;
        link.Parse(block.second);
        ASSERT_FALSE(link.HasParseError()) << block.first;
        EXPECT_TRUE(std::any_of(links.begin(), links.end(), [&link](const rapidjson::Value& v) { return v == link; }))
            << block.first;
    }
    EXPECT_EQ(shown, 2u);
}

TEST(PackGuide, WorkedExampleConvertsWithTheNewProtocol) {
    const GuidePlant plant;
    const support::ProgramResult run = plant.Convert();
    EXPECT_EQ(run.out, Guide().Block("output"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::size_t documents = 0;
    for (const auto& block : Guide().blocks) {
        if (block.first.rfind("etc/", 0) == 0) {
            ++documents;
            // The block ends with a line end, the written document does not.
            EXPECT_EQ(support::ReadFile(plant.Path() + "/" + block.first) + "\n", block.second) << block.first;
        }
    }
    EXPECT_EQ(documents, 1u) << "the guide shows one document of the worked example";
}

TEST(PackGuide, WorkedExampleFaultGivesItsMessageAndWritesNothing) {
    const Table& fault = Guide().TableGet("fault");
    ASSERT_EQ(fault.size(), 2u);
    ASSERT_EQ(fault[0], (std::vector<std::string>{"Sheet", "Row", "Column", "Cell"}));
    const std::vector<std::string>& cell = fault[1];
    const GuidePlant plant({{cell.at(0).c_str(), cell.at(1).c_str(), cell.at(2).c_str(), cell.at(3).c_str()}});
    const support::ProgramResult run = plant.Convert();
    EXPECT_EQ(pack::MessageLines(run.out), pack::Lines(Guide().Block("fault output"))) << run.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(pack::FilesUnder(plant.Path() + "/etc").empty());
}

}  // namespace
