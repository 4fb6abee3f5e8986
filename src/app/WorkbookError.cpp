/*
 * Carries a fault's place beside its message and recovers it from a plain std::exception.
 */
#include "app/WorkbookError.h"

#include <utility>

WorkbookError::WorkbookError(const std::string& message, ErrorRecord place)
    : std::runtime_error(message), place_(std::move(place)) {}

const ErrorRecord& WorkbookError::Place() const {
    return place_;
}

ErrorRecord WorkbookError::PlaceOf(const std::exception& failure) {
    // The pointer form of the cast yields null for other types instead of throwing.
    const auto* workbookError = dynamic_cast<const WorkbookError*>(&failure);
    return workbookError == nullptr ? ErrorRecord() : workbookError->Place();
}
