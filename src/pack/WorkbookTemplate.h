#pragma once

#include <string>
#include <vector>

#include "pack/ColumnDocs.h"
#include "pack/SheetSource.h"

/// An empty workbook for a schema pack: the sheets Devices, Signals and
/// DataExport with every column the pack and the program know, each header
/// noted with what it feeds (the texts of the README's column tables), and a
/// drop-down list on every column whose values are fixed.
class WorkbookTemplate {
public:
    /// The three header-only sheets for the schema folder `schemasFolder`;
    /// throws std::runtime_error when the pack cannot be read.
    static std::vector<SheetSource> Sheets(const std::string& schemasFolder);
    /// Writes the template of `schemasFolder` to `path`; throws
    /// std::runtime_error when the pack cannot be read or the file written.
    static void Write(const std::string& schemasFolder, const std::string& path);
    /// The note of one column: one paragraph per program use and per member fed.
    static std::string Note(const std::string& sheet, const std::string& column,
                            const std::vector<ColumnFeed>& feeds);
};
