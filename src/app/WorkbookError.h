#pragma once

#include <stdexcept>
#include <string>

#include "app/ErrorRecord.h"

/// A fault of the workbook: what() is the complete user message, Place() the
/// sheet, row, column and value it concerns as far as the thrower knows them
/// (the lines stay empty: they are what the run prints for it).
class WorkbookError : public std::runtime_error {
public:
    WorkbookError(const std::string& message, ErrorRecord place);

    /// Where in the workbook the fault lies.
    const ErrorRecord& Place() const;
    /// The place of `failure` when it is a WorkbookError, else an empty one:
    /// for a caller that tells a failure in words of its own.
    static ErrorRecord PlaceOf(const std::exception& failure);

private:
    ErrorRecord place_;
};
