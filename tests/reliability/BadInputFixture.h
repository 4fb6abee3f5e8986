#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/WorkbookBuilder.h"
#include "support/ZipBuilder.h"

// Whole runs of the program on damaged inputs: a folder holding a copy of the
// schema pack as "schemas" and the example plant as "book.xlsx", which a case
// damages before the run; the run writes into "out".
namespace reliability {

/// One damaged input and the end of the run it must give.
struct BadInput {
    const char* name;
    /// Damages the inputs in the folder (its path is passed).
    std::function<void(const std::string&)> damage;
    /// The exit status.
    int status;
    /// The end of standard output: its last lines, exactly.
    std::string tail;
};

class BadInputTest : public ::testing::Test {
protected:
    /// Fills the folder with the pack and the example, removing all else.
    void SetUp() override;

    /// Runs "-t 0 -i book.xlsx -o out -s schemas" in the folder.
    support::ProgramResult Run() const;
    /// Refills the folder, damages it and runs `input`, a failure before any
    /// output is written; checks its status, the tail of its output, that
    /// nothing went to standard error and, for a failure, that no file at
    /// all was written.
    void Check(const BadInput& input);
    /// Refills the folder, damages it and runs `input`, a failure while the
    /// output is written; checks its status, the tail of its output, that
    /// nothing went to standard error and that the output folder holds what
    /// it held before the run (no temporary file, no new document).
    void CheckWriteFailure(const BadInput& input);
    /// The files below "out" (all but folders and the program's records),
    /// relative to it, sorted.
    std::vector<std::string> OutputFiles() const;

    support::TempFolder folder_;

private:
    /// Runs as Check does; returns the output files before the run.
    std::vector<std::string> RunChecked(const BadInput& input);
};

/// A small plant that converts: one Modbus TCP master with one signal.
inline const std::vector<std::string> kDevicesHeader = {"device_alias", "protocol",      "ip",
                                                        "port",         "slave_address", "poll_period_ms"};
inline const std::vector<std::string> kPlc = {"plc_1", "Modbus TCP master", "192.168.10.20", "502", "1", "500"};
inline const std::vector<std::string> kSignalsHeader = {"device_alias", "signal_alias", "job_todo", "tag_job_todo",
                                                        "value_type",   "multiply",     "log"};
inline const std::vector<std::string> kSignal = {"plc_1", "lt_101", "3;0;16", "3;0;1", "int16", "0.01", ""};
/// The small plant's sheets "Devices" and "Signals", `device` and `signal`
/// their data rows.
std::vector<support::SheetData> SmallPlant(const std::vector<std::string>& device = kPlc,
                                           const std::vector<std::string>& signal = kSignal);

/// How HandWrittenPackage stores the texts of cells.
enum class CellStrings { Inline, Shared };
/// A workbook as programs other than spreadsheets write it, from hand-written
/// parts: each text of `sheets` is one cell, an inline string or an entry of
/// the shared-strings part; that part is always declared and present, and
/// holds `fillerItems` (<si> elements) after the cells' entries.
support::ZipMembers HandWrittenPackage(const std::vector<support::SheetData>& sheets, CellStrings strings,
                                       const std::string& fillerItems = "");
/// The inflated and the compressed size of `member` in the archive `workbook`;
/// zeros when it cannot be read.
std::pair<std::uint64_t, std::uint64_t> MemberSizes(const std::string& workbook, const std::string& member);

/// The last lines of a failed run: "Error in file - book.xlsx." and `text`.
std::string Failure(const std::string& text);
/// Replaces the schema file `name` of the folder's pack by `text`.
void SchemaWrite(const std::string& folder, const std::string& name, const std::string& text);
/// The schema file `name` of the pack as it ships.
std::string PackSchema(const std::string& name);
/// `schema` (a JSON object text) with `member` (a "name": value text) added
/// as its first member.
std::string WithMember(const std::string& schema, const std::string& member);
/// A workbook holding one sheet "Devices" whose part is `sheetXml`, written
/// at the folder's "book.xlsx".
void DevicesSheetWrite(const std::string& folder, const std::string& sheetXml,
                       support::ZipCompression compression = support::ZipCompression::Deflate);
/// The members of the workbook that DevicesSheetWrite writes.
support::ZipMembers DevicesPackage(const std::string& sheetXml);

}  // namespace reliability
