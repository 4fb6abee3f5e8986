#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "app/ErrorRecord.h"
#include "app/OutputLines.h"
#include "app/RunFailure.h"
#include "app/WorkbookError.h"
#include "excel/ExcelReader.h"

/// The errors of one run, each with the lines the run printed for it. By
/// default the first error ends the run: Fail throws it as a WorkbookError
/// (with the same message) after recording it. When the run goes on after
/// errors, Fail prints the message and returns, and the run moves on to its
/// next row, document or check.
class ErrorList {
public:
    /// Whether the run goes on after an error.
    void KeepGoingSet(bool keepGoing);
    /// The run's printed lines to record with each error; nothing is recorded when null.
    void OutputSet(OutputLines* output);

    /// What is printed from now on belongs to the next error.
    void Mark();
    /// Runs `step` after Mark(). A std::runtime_error from it is an error at
    /// the place `placeOf()` gives (completed by a WorkbookError's own
    /// place), handled by Fail; returns false then. A damaged workbook and a
    /// RunFailure end the run.
    template <typename PlaceOf, typename Step>
    bool Attempt(PlaceOf placeOf, Step step);
    /// Records the error `message` at `place`. Stopping at the first error,
    /// throws it; else prints `message` as a line of its own.
    void Fail(ErrorRecord place, const std::string& message);
    /// Records an error whose messages are printed already; stopping at the
    /// first error, throws `ending` (the run's last line for it).
    void FailPrinted(ErrorRecord place, const std::string& ending);
    /// Records the failure `message` that ends the run, unless Fail recorded
    /// it already (`recorded`).
    void EndingAdd(const std::string& message, bool recorded);

    /// The errors recorded, in the order found.
    const std::vector<ErrorRecord>& Records() const;

private:
    void Record(ErrorRecord place, const std::string* unprinted);

    bool keep_going_ = false;
    OutputLines* output_ = nullptr;
    std::vector<ErrorRecord> records_;
};

template <typename PlaceOf, typename Step>
bool ErrorList::Attempt(PlaceOf placeOf, Step step) {
    Mark();
    try {
        step();
        return true;
    } catch (const DamagedWorkbookError&) {
        throw;
    } catch (const RunFailure&) {
        throw;
    } catch (const WorkbookError& error) {
        ErrorRecord known = placeOf();
        const ErrorRecord& found = error.Place();
        for (auto [field, value] : {std::pair{&known.sheet, &found.sheet},
                                    {&known.column, &found.column},
                                    {&known.value, &found.value},
                                    {&known.protocol, &found.protocol},
                                    {&known.device, &found.device},
                                    {&known.check, &found.check}}) {
            if (!value->empty()) {
                *field = *value;
            }
        }
        if (found.row != 0) {
            known.row = found.row;
        }
        Fail(std::move(known), error.what());
    } catch (const std::runtime_error& error) {
        Fail(placeOf(), error.what());
    }
    return false;
}
