/*
 * Builds the working folders in which the pack tests run the converter and compares what it leaves
 * there with the golden files. Sheet sources are read from the example, optionally altered cell by
 * cell through Changed, and written as plant.xlsx into a temporary folder that already holds a
 * copy of the schemas; Convert then runs the program there. The text and file list helpers at the
 * end bring output into a form that can be compared: progress lines dropped, paths relative and
 * sorted.
 */
#include "PackFixture.h"

#include <algorithm>
#include <stdexcept>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "pack/WorkbookWriter.h"

namespace fs = boost::filesystem;

namespace pack {

std::string SourcePath(const std::string& relative) {
    return std::string(TARVEL_SOURCE_DIR) + "/" + relative;
}

std::vector<std::string> ExampleSheetPaths() {
    // Tests index the resulting sheets by position, so this order must stay.
    return {SourcePath("examples/plant/Devices.tsv"), SourcePath("examples/plant/Signals.tsv"),
            SourcePath("examples/plant/DataExport.tsv")};
}

std::vector<SheetSource> ExampleSheets() {
    std::vector<SheetSource> sheets;
    for (const std::string& path : ExampleSheetPaths()) {
        sheets.push_back(SheetSource::Read(path));
    }
    return sheets;
}

PlantFolder::PlantFolder() {
    const fs::path schemas = folder_.Path() + "/schemas";
    fs::create_directory(schemas);
    // Copies one level only: the entries of the schemas folder are expected to be plain files.
    for (const fs::directory_entry& entry : fs::directory_iterator(SourcePath("schemas"))) {
        fs::copy_file(entry.path(), schemas / entry.path().filename());
    }
}

// Delegates first, so the schemas are in place before the workbook is written.
PlantFolder::PlantFolder(const std::vector<SheetSource>& sheets) : PlantFolder() {
    WorkbookWriter::Write(folder_.Path() + "/plant.xlsx", sheets);
}

support::ProgramResult PlantFolder::Convert(const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"-t", "0", "-i", "plant.xlsx"};
    args.insert(args.end(), options.begin(), options.end());
    return support::RunProgram(args, folder_.Path());
}

const std::string& PlantFolder::Path() const {
    return folder_.Path();
}

// Mostly uses EXPECT so that one run reports every differing file. The two ASSERTs leave only this
// function; the calling test goes on.
void ExpectGoldenConversion(const PlantFolder& plant) {
    const std::string golden = "tests/pack/golden/";
    const support::ProgramResult run = plant.Convert();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    // After a deliberate change of the example, the schemas or the output,
    // `make golden` regenerates the expected tree.
    EXPECT_EQ(run.out, support::ReadFile(SourcePath(golden + "stdout.txt"))) << "see make golden";

    const std::string output = plant.Path() + "/etc/";
    std::vector<std::string> written = FilesUnder(output);
    // The workbook copy is not kept in the golden tree, so it is taken off the list and compared
    // with its source instead.
    const auto copy = std::find(written.begin(), written.end(), "phub/plant.xlsx");
    // Erasing the end iterator would be undefined.
    ASSERT_NE(copy, written.end());
    written.erase(copy);
    // Compared as a plain condition so that a failure does not print the binary contents of both
    // workbooks.
    EXPECT_TRUE(support::ReadFile(output + "phub/plant.xlsx") == support::ReadFile(plant.Path() + "/plant.xlsx"));

    const std::vector<std::string> expected = FilesUnder(SourcePath(golden + "tree"));
    // FilesUnder returns an empty list for a missing folder; this keeps a lost golden tree from
    // passing as an expectation of no files.
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(written, expected);
    for (const std::string& file : expected) {
        // A file that was not written is already reported by the list comparison, so only existing
        // ones are read.
        if (std::find(written.begin(), written.end(), file) != written.end()) {
            EXPECT_EQ(support::ReadFile(output + file), support::ReadFile(SourcePath(golden + "tree/" + file)))
                << file << ": see make golden";
        }
    }
}

namespace {

// Key of a row: its device alias, with "/" and its signal alias in Signals.
std::string RowKey(const SheetSource& sheet, std::size_t row) {
    const std::vector<std::string>& cells = sheet.rows[row];
    const std::string device = cells.at(sheet.ColumnGet("device_alias"));
    return sheet.name == "Signals" ? device + "/" + cells.at(sheet.ColumnGet("signal_alias")) : device;
}

void ChangeApply(const CellChange& change, std::vector<SheetSource>& sheets) {
    // For "+dev" the key is "dev" and a copy is changed; for "" the first character is the
    // terminating zero, so it is no copy.
    const bool copy = change.row[0] == '+';
    const std::string key = change.row + (copy ? 1 : 0);
    for (SheetSource& sheet : sheets) {
        if (sheet.name != change.sheet) {
            continue;
        }
        const std::size_t column = sheet.ColumnGet(change.column);
        for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
            // An empty key selects only row 0, the header; any other key skips the header and
            // takes the first match.
            if (key.empty() ? row == 0 : row > 0 && RowKey(sheet, row) == key) {
                if (copy) {
                    sheet.rows.push_back(sheet.rows[row]);
                    // Moves on to the copy, so the cell is changed there and the original row
                    // stays as it was.
                    row = sheet.rows.size() - 1;
                }
                // Rows may be shorter than the header. With 3 cells and column index 5 the row
                // grows to 6, padded with empty cells; it is never shortened.
                sheet.rows[row].resize(std::max(sheet.rows[row].size(), column + 1));
                sheet.rows[row][column] = change.text;
                return;
            }
        }
    }
    throw std::runtime_error(std::string("no row ") + change.row + " in " + change.sheet);
}

bool IsProgress(const std::string& line) {
    const auto ends = [&line](const std::string& tail) {
        // The size test comes first because the subtraction would wrap around for a line shorter
        // than the tail.
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    };
    return (line.rfind("Found ", 0) == 0 && (ends(" devices.") || ends(" signals."))) ||
           (line.rfind("Device: ", 0) == 0 && ends(" found."));
}

}  // namespace

std::vector<SheetSource> Changed(std::vector<SheetSource> sheets, const std::vector<CellChange>& changes) {
    // Later changes see the earlier ones: a row copied with "+a" and given the device alias "b"
    // can then be addressed as "b".
    for (const CellChange& change : changes) {
        ChangeApply(change, sheets);
    }
    return sheets;
}

std::vector<std::string> MessageLines(const std::string& out) {
    std::vector<std::string> messages;
    for (const std::string& line : Lines(out)) {
        if (!IsProgress(line)) {
            messages.push_back(line);
        }
    }
    return messages;
}

std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    if (!fs::is_directory(root)) {
        return files;
    }
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        // Output records are left out of every list, so they need no golden counterpart.
        if (fs::is_regular_file(it->path()) && !support::IsOutputRecord(it->path().filename().string())) {
            files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    // Directory iteration has no fixed order; sorting lets two lists be compared directly.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // "a\n" and "a" both give one line, "a\n\nb" gives three with an empty one between, and an
    // empty text gives none.
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace pack
