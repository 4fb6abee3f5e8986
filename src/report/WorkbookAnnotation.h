#pragma once

#include <string>
#include <vector>

#include "app/ErrorRecord.h"

/// The annotated copy of a workbook: a first sheet "Errors" listing every
/// error of a run with a link to its cell, then a copy of every sheet of the
/// workbook (cell values, header row bold and frozen) in which each cell at
/// fault is filled red and carries the message lines of its errors as a
/// comment; an error that names a row but no column of the sheet marks the
/// row's first column.
class WorkbookAnnotation {
public:
    /// Writes the annotation of the workbook at `workbookPath` with the
    /// errors `records` to `path`, replacing an existing file only once the
    /// new one is complete; throws std::runtime_error "Failed to write
    /// annotated workbook - <path>. <reason>" when the workbook cannot be
    /// read or the file written, and when `path` is the workbook itself.
    static void Write(const std::string& workbookPath, const std::vector<ErrorRecord>& records,
                      const std::string& path);
};
