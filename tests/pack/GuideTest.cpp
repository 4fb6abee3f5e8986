// The integrator's guide shows what the program makes of a schema and a
// workbook: objects built from rows, request texts, math expressions, links
// and messages of the example plant, and a new protocol worked through from
// its registry entry and schema to the document written. The examples are
// taken from the guide itself, so that text and program cannot drift.
#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "GuideExamples.h"
#include "PackFixture.h"
#include "protocol/Complex.h"
#include "protocol/Factory.h"
#include "protocol/Protocol.h"
#include "support/RunProgram.h"
#include "tagengine/MathExpression.h"
#include "tagengine/TagEngine.h"

namespace {

using pack::GuideExamples;
using Table = GuideExamples::Table;

const GuideExamples& Guide() {
    // Read on first use and then shared by the tests. References into it stay valid between tests,
    // which the helpers below depend on when they hand out tables and blocks.
    static const GuideExamples examples(support::ReadFile(pack::SourcePath("docs/integrator.md")));
    return examples;
}

std::vector<SheetSource> Workbook() {
    return {{"Devices", Guide().TableGet("sheet Devices")}, {"Signals", Guide().TableGet("sheet Signals")}};
}

// The pack's Device_schema.json with the registry entry `entryText` (a member
// of "paths", as text) and its name in the enum of the protocol column.
std::string RegisteredDeviceSchema(const std::string& folder, const std::string& entryText) {
    rapidjson::Document schema;
    schema.Parse(support::ReadFile(folder + "/schemas/Device_schema.json"));
    rapidjson::Document entry;
    // The guide shows the entry as a bare member, "name": {...}, so braces are needed to make it a
    // JSON text that parses.
    entry.Parse("{" + entryText + "}");
    rapidjson::Value* names = rapidjson::Pointer("/properties/protocol/enum").Get(schema);
    rapidjson::Value* registry = rapidjson::Pointer("/properties/paths").Get(schema);
    // A text that does not parse leaves its document null, so these checks cover parse errors as
    // well as a wrong shape.
    if (!names || !names->IsArray() || !registry || !registry->IsObject() || !entry.IsObject() ||
        entry.MemberCount() != 1) {
        throw std::runtime_error("the device schema or the guide's registry entry is not what the test expects");
    }
    auto& allocator = schema.GetAllocator();
    // Values of one document must be copied with the other's allocator before they go into it. The
    // enum gets a further copy of the name because AddMember moves the name it is given and leaves
    // it null.
    rapidjson::Value name(entry.MemberBegin()->name, allocator);
    names->PushBack(rapidjson::Value(name, allocator), allocator);
    registry->AddMember(name, rapidjson::Value(entry.MemberBegin()->value, allocator), allocator);
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    schema.Accept(writer);
    return text.GetString();
}

// A folder with the pack, the guide's protocol added to it under `entry`
// (a member of "paths" as text), and the workbook of the guide changed by
// `changes`.
class GuidePlant {
public:
    // The default entry is the guide's own; the registry fault test passes a different one. Either
    // way the entry must be one well-formed member, or RegisteredDeviceSchema throws and no plant
    // is made.
    explicit GuidePlant(const std::vector<pack::CellChange>& changes = {},
                        const std::string& entry = Guide().Block("registry entry"))
        : plant_(pack::Changed(Workbook(), changes)) {
        // A block named "schemas/..." carries its file's path below the plant folder in its name.
        // Blocks with other names are expected results or inputs of single tests and are not
        // written.
        for (const auto& block : Guide().Blocks()) {
            if (block.first.rfind("schemas/", 0) == 0) {
                support::WriteTextFile(plant_.Path() + "/" + block.first, block.second);
            }
        }
        // The new text is complete before WriteTextFile is called, so the same path can be read
        // and then written.
        support::WriteTextFile(plant_.Path() + "/schemas/Device_schema.json",
                               RegisteredDeviceSchema(plant_.Path(), entry));
    }

    support::ProgramResult Convert() const { return plant_.Convert(); }
    const std::string& Path() const { return plant_.Path(); }
    const pack::PlantFolder& Folder() const { return plant_; }

private:
    pack::PlantFolder plant_;
};

// The rows of a table under its header, each checked to have as many cells.
std::vector<std::vector<std::string>> Rows(const std::string& name, std::size_t cells) {
    const Table& table = Guide().TableGet(name);
    EXPECT_GT(table.size(), 1u) << name;
    // For an empty table, begin() + 1 would lie past the end. The minimum makes it begin() + 0, so
    // the expectation above reports the fault and no rows come back.
    std::vector<std::vector<std::string>> rows(table.begin() + std::min<std::size_t>(table.size(), 1), table.end());
    for (const std::vector<std::string>& row : rows) {
        // A row of the wrong length is reported but still returned, which is why callers read
        // cells with at(), which throws on a missing one.
        EXPECT_EQ(row.size(), cells) << name;
    }
    return rows;
}

// Throws instead of only recording a failure, because callers go straight on to read members of
// the result.
rapidjson::Document ParsedJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text);
    if (document.HasParseError()) {
        throw std::runtime_error("not JSON: " + text);
    }
    return document;
}

// Members are written in their stored order, so comparing two of these texts also compares the
// order of members, which comparing rapidjson values would not.
std::string CompactJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    value.Accept(writer);
    return text.GetString();
}

// The device object that a device-list protocol whose devices have
// `properties` builds from `row` (a JSON object of cell texts).
std::string ObjectBuilt(const std::string& properties, const std::string& row, const support::TempFolder& folder) {
    const std::string schema = folder.Path() + "/schema.json";
    // The guide's block gives only the properties of one device, so it is wrapped here into the
    // schema of a document holding an array "devices".
    support::WriteTextFile(schema, R"({"type": "object", "properties": {"devices": {"type": "array", "items": )"
                                   R"({"type": "object", "properties": )" +
                                       properties + "}}}}");
    RowMap cells;
    const rapidjson::Document rowCells = ParsedJson(row);
    for (const auto& cell : rowCells.GetObject()) {
        // GetString needs a string, so the guide's rows must quote numbers too, as a cell text
        // would be: "502", not 502.
        cells.Set(cell.name.GetString(), cell.value.GetString());
    }
    const std::shared_ptr<Protocol> protocol = Factory::Create(0, "guide", schema);
    protocol->DeviceAdd(cells);
    // The protocol is new and has been given a single row, so the object of that row is the first
    // device.
    return CompactJson(protocol->DeviceReferenceGet()["devices"][0]);
}

TEST(PackGuide, ObjectsAreBuiltFromTheirRowsAsShown) {
    const support::TempFolder folder;
    std::size_t examples = 0;
    for (const auto& block : Guide().Blocks()) {
        if (block.first.rfind("objects of", 0) != 0) {
            continue;
        }
        ++examples;
        // The same name leads to both parts of an example: the code block holds the properties,
        // and each table row holds a row of cells and the object expected from it.
        for (const std::vector<std::string>& row : Rows(block.first, 2)) {
            // The expected object is parsed and written again, so spacing in the guide does not
            // matter while the order of its members does.
            EXPECT_EQ(ObjectBuilt(block.second, row.at(0), folder), CompactJson(ParsedJson(row.at(1))))
                << block.first << ": " << row.at(0);
        }
    }
    // Examples are found by the start of their names, so a renamed or deleted one would just be
    // passed over. The fixed count turns that into a failure and has to change together with the
    // guide.
    EXPECT_EQ(examples, 6u);
}

TEST(PackGuide, RequestsBecomeTheirStoredText) {
    for (const std::vector<std::string>& row : Rows("requests", 2)) {
        // PDUGenerate rewrites its argument in place, so it works on a copy and the row keeps the
        // request for the failure message.
        std::string text = row.at(0);
        Complex::PDUGenerate(text);
        EXPECT_EQ(text, row.at(1)) << row.at(0);
    }
}

TEST(PackGuide, MathExpressionsAreBuiltFromTheScalingColumns) {
    const char* const columns[] = {"bit_select", "multiply", "add"};
    for (const std::vector<std::string>& row : Rows("math expressions", 5)) {
        RowMap cells;
        // The first three cells of a row are inputs, in the order of the names above; the last two
        // are the expected expression and its reverse. An empty input is left unset instead of
        // being set to an empty text.
        for (std::size_t i = 0; i < 3; ++i) {
            if (!row.at(i).empty()) {
                cells.Set(columns[i], row[i]);
            }
        }
        const std::string title = row[0] + "|" + row[1] + "|" + row[2];
        EXPECT_EQ(MathExpression::MathExpressionGet(cells), row.at(3)) << title;
        EXPECT_EQ(MathExpression::MathReverseExpressionGet(cells), row.at(4)) << title;
    }
}

TEST(PackGuide, FormulasShownAreFormulasOfTheExamplePlant) {
    std::vector<std::string> formulas;
    for (const SheetSource& sheet : pack::ExampleSheets()) {
        if (sheet.name == "Signals") {
            const std::size_t column = sheet.ColumnGet("math_expression");
            for (const std::vector<std::string>& row : sheet.rows) {
                // A row may be shorter than the header; its missing cell then counts as empty. The
                // header row is collected too, so its column title is among the texts searched.
                formulas.push_back(column < row.size() ? row[column] : "");
            }
        }
    }
    const std::vector<std::string> shown = pack::Lines(Guide().Block("formulas of the example plant"));
    EXPECT_FALSE(shown.empty());
    for (const std::string& formula : shown) {
        EXPECT_NE(std::find(formulas.begin(), formulas.end(), formula), formulas.end()) << formula;
    }
}

TEST(PackGuide, LinksShownAreLinksOfTheExampleConversion) {
    const rapidjson::Document golden = Protocol::JSONRead(pack::SourcePath("tests/pack/golden/tree/tag-engine.json"));
    const auto& links = golden["links"].GetArray();
    std::size_t shown = 0;
    for (const auto& block : Guide().Blocks()) {
        if (block.first.rfind("link of", 0) != 0) {
            continue;
        }
        ++shown;
        rapidjson::Document link;
        link.Parse(block.second);
        ASSERT_FALSE(link.HasParseError()) << block.first;
        // This compares values, so a link may show its members in another order than the golden
        // file, but the order inside arrays and each value must agree.
        EXPECT_TRUE(std::any_of(links.begin(), links.end(), [&link](const rapidjson::Value& v) { return v == link; }))
            << block.first;
    }
    EXPECT_EQ(shown, 2u);
}

TEST(PackGuide, TagEngineDocumentsAreThoseOfTheirRows) {
    std::size_t shown = 0;
    for (const auto& block : Guide().Blocks()) {
        if (block.first.rfind("tag engine of", 0) != 0) {
            continue;
        }
        ++shown;
        // Here the table has a header of column names, unlike the two-column tables read through
        // Rows, so it is taken whole and row 0 names the cells.
        const Table& rows = Guide().TableGet(block.first);
        // Each example gets an engine of its own; signals of an earlier example would otherwise
        // appear in its document.
        TagEngine engine;
        for (std::size_t row = 1; row < rows.size(); ++row) {
            RowMap cells;
            for (std::size_t column = 0; column < rows[row].size() && column < rows[0].size(); ++column) {
                if (!rows[row][column].empty()) {
                    cells.Set(rows[0][column], rows[row][column]);
                }
            }
            engine.SignalAdd(cells);
        }
        EXPECT_EQ(CompactJson(engine.DeviceReferenceGet()), CompactJson(ParsedJson(block.second))) << block.first;
    }
    EXPECT_EQ(shown, 2u);
}

TEST(PackGuide, WorkedExampleConvertsWithTheNewProtocol) {
    const GuidePlant plant;
    const support::ProgramResult run = plant.Convert();
    // The block is the whole standard output, progress lines included, whereas the tests of
    // messages leave those lines out.
    EXPECT_EQ(run.out, Guide().Block("output"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::size_t documents = 0;
    for (const auto& block : Guide().Blocks()) {
        if (block.first.rfind("etc/", 0) == 0) {
            ++documents;
            // The block ends with a line end, the written document does not.
            EXPECT_EQ(support::ReadFile(plant.Path() + "/" + block.first) + "\n", block.second) << block.first;
        }
    }
    EXPECT_EQ(documents, 1u) << "the guide shows one document of the worked example";
}

TEST(PackGuide, WorkedExamplePassesThePackCheck) {
    const GuidePlant plant;
    // The unchanged example has to pass the check, or the findings expected in the next test could
    // come from the example itself instead of the text typed otherwise.
    const support::ProgramResult run = support::RunProgram({"--check-schemas"}, plant.Path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(", no findings.\n"), std::string::npos) << run.out;
}

// The schema of the worked example with one text typed otherwise, as the
// example's table gives it, has the findings of its block.
TEST(PackGuide, PackCheckFindsTheFaultsShown) {
    std::size_t shown = 0;
    for (const auto& block : Guide().Blocks()) {
        if (block.first.rfind("check of", 0) != 0) {
            continue;
        }
        ++shown;
        const std::string schemaName = "schemas/m-bus-master.json";
        // A copy, so the edits of one example do not reach the next.
        std::string schema = Guide().Block(schemaName);
        for (const std::vector<std::string>& typed : Rows(block.first, 2)) {
            // Only the first occurrence is replaced, and each edit works on the text the earlier
            // ones left. The guide must therefore quote enough of the line to hit the place it
            // means.
            const std::size_t place = schema.find(typed.at(0));
            ASSERT_NE(place, std::string::npos) << block.first << ": " << typed[0];
            schema.replace(place, typed[0].size(), typed.at(1));
        }
        // The constructor writes the guide's correct schema, so the plant has to exist before the
        // faulty text is written over it. In the other order the fault would be lost.
        const GuidePlant plant;
        support::WriteTextFile(plant.Path() + "/" + schemaName, schema);
        const support::ProgramResult run = support::RunProgram({"--check-schemas"}, plant.Path());
        EXPECT_EQ(run.out, block.second) << block.first;
        EXPECT_EQ(run.status, 1) << block.first;
    }
    EXPECT_EQ(shown, 2u);
}

// The cell changes of the example `name`, a table of sheet, row (device alias,
// "device/signal" in Signals), column and new text.
std::vector<pack::CellChange> Changes(const std::string& name) {
    // The changes point into the guide's table, which lives as long as the test program.
    std::vector<pack::CellChange> changes;
    const Table& table = Guide().TableGet(name);
    // The titles must match exactly, so a table with its columns swapped fails here instead of
    // changing other cells than it shows.
    EXPECT_EQ(table.front(), (std::vector<std::string>{"Sheet", "Row", "Column", "Cell"})) << name;
    for (std::size_t row = 1; row < table.size(); ++row) {
        const std::vector<std::string>& cell = table[row];
        EXPECT_EQ(cell.size(), 4u) << name;
        changes.push_back({cell.at(0).c_str(), cell.at(1).c_str(), cell.at(2).c_str(), cell.at(3).c_str()});
    }
    EXPECT_FALSE(changes.empty()) << name;
    return changes;
}

// A failed run: the example's block is what it prints after its progress
// lines, and nothing is written.
void ExpectMessages(const std::string& name, const pack::PlantFolder& plant) {
    const support::ProgramResult run = plant.Convert();
    EXPECT_EQ(pack::MessageLines(run.out), pack::Lines(Guide().Block(name))) << name << "\n" << run.out;
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_TRUE(pack::FilesUnder(plant.Path() + "/etc").empty()) << name;
}

// This text itself starts with "message of", so the test of the example plant has to leave such
// names out. Otherwise it would apply changes meant for the guide's workbook to the wrong one.
const std::string kWorkedExampleMessages = "message of the worked example";

TEST(PackGuide, WorkedExampleFaultsGiveTheirMessagesAndWriteNothing) {
    std::size_t shown = 0;
    for (const auto& block : Guide().Blocks()) {
        if (block.first.rfind(kWorkedExampleMessages, 0) == 0) {
            ++shown;
            // The example's table gives the changes and its code block, under the same name, the
            // messages they must cause.
            const GuidePlant plant(Changes(block.first));
            ExpectMessages(block.first, plant.Folder());
        }
    }
    EXPECT_EQ(shown, 2u);
}

TEST(PackGuide, MessagesShownAreThoseOfTheExamplePlantChanged) {
    std::size_t shown = 0;
    for (const auto& block : Guide().Blocks()) {
        if (block.first.rfind("message of", 0) == 0 && block.first.rfind(kWorkedExampleMessages, 0) != 0) {
            ++shown;
            // The temporary plant lives until the end of this statement, so its folder is still
            // there while ExpectMessages converts and looks for written files.
            ExpectMessages(block.first,
                           pack::PlantFolder(pack::Changed(pack::ExampleSheets(), Changes(block.first))));
        }
    }
    EXPECT_EQ(shown, 12u);
}

TEST(PackGuide, RegistryFaultsGiveTheirMessages) {
    for (const std::vector<std::string>& fault : Rows("registry faults", 3)) {
        // No cell is changed; the fault lies only in the entry, which takes the place of the
        // guide's.
        const GuidePlant plant({}, fault.at(0));
        const support::ProgramResult run = plant.Convert();
        std::vector<std::string> expected;
        // The second column is the line printed before the one naming the workbook. It may be
        // empty, and then only two lines are expected: the workbook's and the third column's
        // message.
        if (!fault.at(1).empty()) {
            expected.push_back(fault[1]);
        }
        expected.push_back("Error in file - plant.xlsx.");
        expected.push_back(fault.at(2));
        EXPECT_EQ(pack::MessageLines(run.out), expected) << fault[0];
        EXPECT_EQ(run.status, 1) << fault[0];
    }
}

}  // namespace
