// The workbook template of the schema pack: every column the example uses,
// notes with the column tables' texts, drop-down lists of the pack's fixed
// values; openpyxl opens it, and filled with the example's rows it converts
// to the golden tree.
#include <algorithm>

#include <gtest/gtest.h>

#include "PackFixture.h"
#include "pack/ColumnDocs.h"
#include "pack/ProgramColumns.h"
#include "pack/WorkbookTemplate.h"
#include "support/RunProgram.h"

namespace {

// Checks the generated workbook template in memory and as a file. The in-memory tests take the
// sheets from WorkbookTemplate::Sheets and compare their headers, notes and choices, three lists
// that share one column index, with the example sheets, fixed lists and ColumnDocs. The last test
// has the program write the template, a Python script fill it, and the result converted and
// compared with the golden tree. SheetNamed serves the in-memory tests: it throws when no sheet
// has the name, and returns a reference into the vector it was given, which must therefore outlive
// the result.
const SheetSource& SheetNamed(const std::vector<SheetSource>& sheets, const std::string& name) {
    const auto sheet =
        std::find_if(sheets.begin(), sheets.end(), [&name](const SheetSource& s) { return s.name == name; });
    if (sheet == sheets.end()) {
        throw std::runtime_error("no sheet " + name);
    }
    return *sheet;
}

TEST(PackTemplate, HoldsEveryColumnOfTheExample) {
    const std::vector<SheetSource> sheets = WorkbookTemplate::Sheets(pack::SourcePath("schemas"));
    ASSERT_EQ(sheets.size(), 3u);
    for (const SheetSource& example : pack::ExampleSheets()) {
        SCOPED_TRACE(example.name);
        const SheetSource& sheet = SheetNamed(sheets, example.name);
        // The template holds the header row alone.
        ASSERT_EQ(sheet.rows.size(), 1u);
        // Notes and choices are looked up by header position, so a list of another length would
        // pair texts with the wrong columns.
        ASSERT_EQ(sheet.notes.size(), sheet.rows.front().size());
        ASSERT_EQ(sheet.choices.size(), sheet.rows.front().size());
        // Checked one way only: the template may have columns that the example does not use.
        for (const std::string& header : example.rows.front()) {
            EXPECT_NO_THROW(sheet.ColumnGet(header)) << header;
        }
    }
}

TEST(PackTemplate, OffersTheFixedValuesOfAColumnAndNothingForFreeOnes) {
    struct Case {
        const char* sheet;
        const char* column;
        // An empty list means that the column gets no drop-down list.
        std::vector<std::string> choices;
    };
    const Case cases[] = {
        {"Devices",
         "protocol",
         {"modbus tcp master", "modbus serial master", "iec 60870-5-104 slave", "iec 60870-5-101 master",
          "dnp3 slave", "iec 61850 client", "data export", "virtual"}},
        // Two protocols allow parities: the list joins them.
        {"Devices", "parity", {"E", "O", "N"}},
        {"Signals", "value_type", {"bool", "int16", "uint16", "int32", "uint32", "float32"}},
        {"DataExport", "aggregation", {"last", "average", "minimum", "maximum"}},
        {"Devices", "device_alias", {}},
        // A column that a rule composes into a member is free, whatever the member allows.
        {"Devices", "ip", {}},
        {"Signals", "job_todo", {}},
    };
    const std::vector<SheetSource> sheets = WorkbookTemplate::Sheets(pack::SourcePath("schemas"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.column);
        const SheetSource& sheet = SheetNamed(sheets, c.sheet);
        // Vectors are compared, so the order of the choices counts as well: E, O, N is not the
        // same as N, E, O.
        EXPECT_EQ(sheet.choices[sheet.ColumnGet(c.column)], c.choices);
    }
}

TEST(PackTemplate, NotesTellWhatEachColumnFeedsAsTheColumnTablesDo) {
    const ColumnDocs docs(pack::SourcePath("schemas"));
    const std::vector<SheetSource> sheets = WorkbookTemplate::Sheets(pack::SourcePath("schemas"));
    // Counts the column and member pairs really compared, for the check after the loop.
    std::size_t feeds = 0;
    for (const SheetSource& sheet : sheets) {
        for (std::size_t column = 0; column < sheet.rows.front().size(); ++column) {
            EXPECT_FALSE(sheet.notes[column].empty()) << sheet.name << " " << sheet.rows.front()[column];
        }
    }
    // Every row of the README's tables is told, without its Markdown, on
    // each column that feeds the member, but for those the program fills.
    for (const ColumnFeed& feed : docs.Feeds()) {
        const SheetSource& sheet = SheetNamed(sheets, feed.level.sheet);
        for (const std::string& column : feed.columns) {
            const std::vector<std::string>& headers = sheet.rows.front();
            // A column absent from the template is accepted only if ProgramColumns lists it for
            // this sheet with an empty meaning.
            if (std::find(headers.begin(), headers.end(), column) == headers.end()) {
                const std::vector<ProgramColumn> program = ProgramColumns::OfSheet(sheet.name);
                EXPECT_TRUE(std::any_of(program.begin(), program.end(), [&column](const ProgramColumn& p) {
                    return column == p.name && *p.meaning == '\0';
                })) << column;
                // There is no header, and so no note, to look up for such a column.
                continue;
            }
            const std::string& note = sheet.notes[sheet.ColumnGet(column)];
            std::string meaning = feed.meaning;
            // The tables set names in backticks, which the notes leave out; without this step the
            // search for the meaning would fail on them.
            meaning.erase(std::remove(meaning.begin(), meaning.end(), '`'), meaning.end());
            // The " (" after the member keeps a longer name that merely begins with it from
            // matching.
            EXPECT_NE(note.find(feed.member + " ("), std::string::npos) << column << ": " << note;
            EXPECT_NE(note.find(meaning), std::string::npos) << column << ": " << note;
            ++feeds;
        }
    }
    // Guards against an empty pass: if the docs yielded no feeds, the loop would compare nothing
    // and still succeed.
    EXPECT_GT(feeds, 100u);
    const SheetSource& devices = SheetNamed(sheets, "Devices");
    EXPECT_NE(devices.notes[devices.ColumnGet("ip")].find("channel_name (from ip + \":\" + port); string; required."),
              std::string::npos);
}

TEST(PackTemplate, OpensInOpenpyxlAndFilledWithTheExampleConvertsToTheGoldenTree) {
    pack::PlantFolder plant;
    const support::ProgramResult written = support::RunProgram({"--template", "template.xlsx"}, plant.Path());
    ASSERT_EQ(written.status, 0) << written.out;
    EXPECT_EQ(written.out, "Generated template.xlsx file.\n");

    // The script comes first, then the template to read, the workbook to make and the example's
    // sheet sources.
    std::vector<std::string> fill = {pack::SourcePath("tests/pack/fill_template.py"), "template.xlsx", "plant.xlsx"};
    const std::vector<std::string> sources = pack::ExampleSheetPaths();
    fill.insert(fill.end(), sources.begin(), sources.end());
    const support::ProgramResult filled = support::RunCommand(TARVEL_SYSTEM_PYTHON, fill, plant.Path());
    ASSERT_EQ(filled.status, 0) << filled.out << filled.err;
    const std::vector<SheetSource> sheets = WorkbookTemplate::Sheets(pack::SourcePath("schemas"));
    const std::vector<std::string> lines = pack::Lines(filled.out);
    for (const SheetSource& sheet : sheets) {
        const std::size_t headers = sheet.rows.front().size();
        // Counts the columns with a non-empty choice list, the ones that should have a drop-down.
        const auto lists = static_cast<std::size_t>(
            std::count_if(sheet.choices.begin(), sheet.choices.end(), [](const auto& c) { return !c.empty(); }));
        // The script's report must show as many notes as headers, so a header without a note
        // changes the line and fails.
        const std::string line = sheet.name + ": frozen A2, " + std::to_string(headers) + " headers, " +
                                 std::to_string(headers) + " notes, " + std::to_string(lists) + " lists";
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << filled.out;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  parity (list): \"E,O,N\""), lines.end()) << filled.out;
    // Comes last, because it needs the plant.xlsx that the script has just filled.
    pack::ExpectGoldenConversion(plant);
}

}  // namespace
