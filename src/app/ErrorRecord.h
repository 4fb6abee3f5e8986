#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One error of a run in the workbook's terms: what the error list for
/// scripts (--errors) and the annotated copy of the workbook (--annotate)
/// are made of. Fields that an error does not concern stay empty (row 0).
struct ErrorRecord {
    std::string sheet;               // "Devices", "Signals" or "DataExport"
    std::int32_t row = 0;            // sheet row, the header being row 1
    std::string column;              // normalised column header
    std::string value;               // the cell text as typed
    std::string protocol;            // protocol name, where known
    std::string device;              // device alias, where known
    std::string check;               // the schema keyword or check that failed
    std::vector<std::string> lines;  // the message lines the run printed for it
};
