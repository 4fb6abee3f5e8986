#pragma once

#include <string>
#include <vector>

/// A column that the program reads or fills itself, whatever the schemas say.
struct ProgramColumn {
    const char* sheet;    ///< "Devices", "Signals" or "DataExport"
    const char* name;     ///< normalised header
    const char* meaning;  ///< what the program does with it; empty for a column it fills itself
};

/// The columns of the workbook that the program's own steps use: the
/// cross-checks, the hub, the tag engine, the jobs and tags of complex
/// documents and the events logs.
class ProgramColumns {
public:
    /// The columns of `sheet` in a fixed order: those a user fills first.
    static std::vector<ProgramColumn> OfSheet(const std::string& sheet);
};
