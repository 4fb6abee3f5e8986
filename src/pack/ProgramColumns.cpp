/*
 * Holds a fixed table of the workbook columns that the program itself handles and hands it out
 * sheet by sheet. OfSheet filters the table and keeps its order, so the order of the entries
 * within a sheet is what a caller sees. PackCheck reads the names from here to accept references
 * to columns that no schema defines. A column that the program comes to read must therefore be
 * added here, or a rule naming it is reported unless a schema level of that sheet has it too.
 */
#include "pack/ProgramColumns.h"

namespace {

// A name belongs to its sheet: "device_alias" stands under all three with a different meaning each
// time, so sheet and name together identify an entry. The sheet names must match those of the
// levels in SchemaPack letter for letter.
const ProgramColumn kColumns[] = {
    {"Devices", "protocol", "Names the device's protocol in the registry of Device_schema.json, in any letter case."},
    {"Devices", "device_alias", "Names the device in every sheet, in topics and in messages; unique in the sheet."},
    {"Devices", "device", "Port of the device; one port serves one protocol only."},
    {"Signals", "device_alias", "The device of the signal, as the Devices sheet names it."},
    {"Signals", "signal_alias", "Names the signal in topics and messages; unique within its device."},
    {"Signals", "job_todo", "Request of a polled device's job; rows with the same request share the job."},
    {"Signals", "tag_job_todo",
     "Request of the signal's tag within its job; for a Virtual tag_type, the link's operation."},
    {"Signals", "enable", "Tag engine: 1 moves the signal's values, 0 stops them; 1 when empty."},
    {"Signals", "tag_type",
     "Tag engine: Virtual makes the link of the signal's sources write its out topic; "
     "otherwise the link writes its in topic."},
    {"Signals", "bit_select", "Tag engine: the bit of the raw value that the signal carries."},
    {"Signals", "multiply", "Tag engine: scale factor from the raw value to the value (divides on the way back)."},
    {"Signals", "add", "Tag engine: offset added after scaling (subtracted on the way back)."},
    {"Signals", "math_expression",
     "Tag engine: formula of the value over value and quoted topics of other signals; "
     "replaces bit_select, multiply and add."},
    {"Signals", "source_device_alias",
     "Tag engine: devices of the signals this one is linked from, in the order of "
     "source_signal_alias."},
    {"Signals", "source_signal_alias", "Tag engine: signals this one is linked from, one per source_device_alias."},
    {"Signals", "operation", "Tag engine: operation of the link over its sources."},
    {"Signals", "suppression_values", "Tag engine: values held back, with suppression_time_ms."},
    {"Signals", "suppression_time_ms", "Tag engine: how long the suppression_values are held back, in ms."},
    {"Signals", "signal_name", "Tag engine option: free text name of the signal."},
    {"Signals", "min_value", "Tag engine option: lowest value of the signal."},
    {"Signals", "max_value", "Tag engine option: highest value of the signal."},
    {"Signals", "threshold_units", "Tag engine option: units of the thresholds."},
    {"Signals", "integral_threshold_interval", "Tag engine option: interval of the integral threshold."},
    {"Signals", "absolute_threshold", "Tag engine option: change that reports the value at once."},
    {"Signals", "integral_threshold", "Tag engine option: summed change that reports the value."},
    {"Signals", "log", "Number of the events log that records the signal."},
    {"Signals", "log_size", "Number of the events log, when log is empty."},
    // Filled by the program in every signal row before the protocols see it.
    {"Signals", "protocol", ""},
    {"Signals", "job_id", ""},
    {"DataExport", "device_alias", "The data export device that the row's entry belongs to."},
};

}  // namespace

// Returns copies, but their members point to string literals, so they stay valid for the whole
// run. "Devices" gives three entries and "DataExport" one; a sheet name that is not in the table
// gives an empty vector, not an error.
std::vector<ProgramColumn> ProgramColumns::OfSheet(const std::string& sheet) {
    std::vector<ProgramColumn> columns;
    for (const ProgramColumn& column : kColumns) {
        // `sheet` is a std::string, so this compares the characters and not the pointers.
        if (sheet == column.sheet) {
            columns.push_back(column);
        }
    }
    return columns;
}
