#pragma once

#include <string>
#include <vector>

#include "pack/SheetSource.h"
#include "support/RunProgram.h"

// The example plant and the schema pack as the pack tests use them: the
// example's sheet sources, and a working folder in which the converter runs
// with its default folders ("schemas" beside it, output into "etc").
namespace pack {

/// Absolute path of `relative` inside the repository.
std::string SourcePath(const std::string& relative);

/// The example's sheet sources in workbook order (Devices, Signals, DataExport).
std::vector<SheetSource> ExampleSheets();

/// The sources of the example's workbook file, in the order `make example` uses.
std::vector<std::string> ExampleSheetPaths();

/// A temporary folder holding a copy of the schema pack as "schemas" and the
/// workbook "plant.xlsx" built from `sheets`.
class PlantFolder {
public:
    /// The folder with the schema pack only; the test puts "plant.xlsx" there.
    PlantFolder();
    explicit PlantFolder(const std::vector<SheetSource>& sheets);

    /// Runs the converter in the folder with "-t 0 -i plant.xlsx", then
    /// `options`, and the default schemas and output folders.
    support::ProgramResult Convert(const std::vector<std::string>& options = {}) const;
    /// Absolute path of the folder.
    const std::string& Path() const;

private:
    support::TempFolder folder_;
};

/// One cell of a sheet source changed.
struct CellChange {
    const char* sheet;   // sheet whose cell changes
    const char* row;     // the row's device alias, "device/signal" in Signals, "" for the header row;
                         // "+" and a row's key: a copy of that row added at the end of the sheet
    const char* column;  // header of the changed cell
    const char* text;    // its new text, empty for no value
};

/// `sheets` with each of `changes` applied, in order, to the first row of its
/// sheet that it names; throws std::runtime_error when a change names no row.
std::vector<SheetSource> Changed(std::vector<SheetSource> sheets, const std::vector<CellChange>& changes);

/// The lines of the converter's standard output `out` without its progress
/// lines ("Found ... devices.", "Found ... signals.", "Device: ... found.").
std::vector<std::string> MessageLines(const std::string& out);

/// Checks that the conversion in `plant` printed the golden standard output
/// and wrote exactly the golden tree, with a copy of the workbook in phub/.
void ExpectGoldenConversion(const PlantFolder& plant);

/// Paths relative to `root` of every regular file below it, sorted, with "/"
/// between folder names.
std::vector<std::string> FilesUnder(const std::string& root);

/// The lines of `text`, without their line ends; a last line without one counts.
std::vector<std::string> Lines(const std::string& text);

}  // namespace pack
