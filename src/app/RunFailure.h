#pragma once

#include <stdexcept>

/// A failure of the run itself rather than of one row (a schema that cannot
/// be read or used): it ends the run even when the run goes on after errors.
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
