/*
 * Collects a run's errors with the lines printed for them, and either throws at an error or lets
 * the run go on. Fail and FailPrinted both end in Record, which takes the output since the last
 * Mark, so Mark has to precede the work being reported.
 */
#include "hub/ErrorList.h"

#include <iostream>
#include <utility>

void ErrorList::KeepGoingSet(bool keepGoing) {
    keep_going_ = keepGoing;
}

void ErrorList::OutputSet(OutputLines* output) {
    output_ = output;
}

void ErrorList::Mark() {
    if (output_ != nullptr) {
        output_->Mark();
    }
}

void ErrorList::Fail(ErrorRecord place, const std::string& message) {
    if (keep_going_) {
        // Printed before recording, so that Record finds it among the lines since the mark.
        std::cout << message << std::endl;
    }
    FailPrinted(std::move(place), message);
}

void ErrorList::FailPrinted(ErrorRecord place, const std::string& ending) {
    if (keep_going_) {
        Record(std::move(place), nullptr);
        return;
    }
    // Copies the place, because the exception below still needs it.
    Record(place, &ending);
    throw WorkbookError(ending, std::move(place));
}

void ErrorList::EndingAdd(const std::string& message, bool recorded) {
    if (!recorded) {
        Record(ErrorRecord(), &message);
    }
}

const std::vector<ErrorRecord>& ErrorList::Records() const {
    return records_;
}

// `unprinted`: the message that ends the run, printed later by the caller.
void ErrorList::Record(ErrorRecord place, const std::string* unprinted) {
    if (output_ != nullptr) {
        place.lines = output_->SinceMark();
    }
    if (unprinted != nullptr) {
        place.lines.push_back(*unprinted);
    }
    records_.push_back(std::move(place));
}
