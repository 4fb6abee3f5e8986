/*
 * Gives the end-to-end tests a fixture that runs the built program on a generated workbook,
 * together with default schemas and pieces of expected text. SetUp fills the schema folder; a test
 * may then replace schemas, writes a workbook with Book, calls Run and reads the printed text,
 * status and output files. The paths lie under one temporary folder that lasts for the whole test,
 * so several runs in one test see each other's files.
 */
#pragma once

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/WorkbookBuilder.h"

namespace e2e {

/// The device schema of the test schema folder, with its protocol registry.
inline const char* const kDeviceSchema = R"({
    "type": "object",
    "required": ["protocol", "device_alias"],
    "properties": {
        "protocol": {"type": "string"},
        "device_alias": {"type": "string"},
        "row": {"type": "integer"},
        "paths": {
            "iec104": {"type": 0, "path": "iec104.json"},
            "modbus": {"type": 0, "path": "modbus.json"},
            "virtual": {"type": 0, "path": "virtual.json"},
            "data export": {"type": 0, "path": "data_export.json"},
            "events-log-1": {"type": 2, "path": "events_log.json"},
            "events-log-2": {"type": 2, "path": "events_log.json"},
            "rtu": {"type": 1, "path": "rtu.json"},
            "poolera": {"type": 0, "path": "pooler.json"},
            "poolerb": {"type": 0, "path": "pooler.json"},
            "pooler combine": {"type": 1, "path": "pooler_combine.json"}
        }
    }
})";

/// A standard protocol: devices with an address, signals with an "ioa" of at least 1.
inline const char* const kIec104Schema = R"({
    "type": "object",
    "output_folder": "iec104",
    "properties": {
        "devices": {
            "type": "array",
            "items": {
                "type": "object",
                "required": ["device_alias", "ip"],
                "properties": {
                    "device_alias": {"type": "string"},
                    "ip": {"type": "string"},
                    "signals": {
                        "type": "array",
                        "items": {
                            "type": "object",
                            "required": ["signal_alias", "ioa"],
                            "properties": {
                                "signal_alias": {"type": "string"},
                                "ioa": {"type": "integer", "minimum": 1}
                            }
                        }
                    }
                }
            }
        }
    }
})";

/// A standard protocol written as one file per serial port, named by the port.
inline const char* const kModbusSchema = R"({
    "type": "object",
    "output_folder": "modbus",
    "output_format": ["#device"],
    "device_partition": ["device"],
    "properties": {
        "devices": {
            "type": "array",
            "items": {
                "type": "object",
                "required": ["device_alias", "device"],
                "properties": {
                    "device_alias": {"type": "string"},
                    "device": {"type": "string"},
                    "signals": {
                        "type": "array",
                        "items": {
                            "type": "object",
                            "properties": {
                                "signal_alias": {"type": "string"},
                                "register": {"type": "integer"}
                            }
                        }
                    }
                }
            }
        }
    }
})";

/// Devices computed from other signals; validated but never written.
inline const char* const kVirtualSchema = R"({
    "type": "object",
    "output_folder": "virtual",
    "properties": {
        "devices": {
            "type": "array",
            "items": {
                "type": "object",
                "properties": {
                    "device_alias": {"type": "string"},
                    "signals": {
                        "type": "array",
                        "items": {"type": "object", "properties": {"signal_alias": {"type": "string"}}}
                    }
                }
            }
        }
    }
})";

// The integer type turns the cell text 10 into the bare number 10 in the document. The result is
// export/data-export.json, with a hyphen, although the schema file is named data_export.json.
inline const char* const kDataExportSchema = R"({
    "type": "object",
    "output_folder": "export",
    "properties": {
        "devices": {
            "type": "array",
            "items": {
                "type": "object",
                "properties": {
                    "device_alias": {"type": "string"},
                    "signals": {
                        "type": "array",
                        "items": {
                            "type": "object",
                            "properties": {
                                "signal_alias": {"type": "string"},
                                "interval": {"type": "integer"}
                            }
                        }
                    }
                }
            }
        }
    }
})";

// Signals sit at the top with no devices level above them, so each entry carries its own
// device_alias. Both events log entries of the registry use this one schema and still produce
// separate files.
inline const char* const kEventsLogSchema = R"({
    "type": "object",
    "output_folder": "logs",
    "properties": {
        "signals": {
            "type": "array",
            "items": {
                "type": "object",
                "properties": {
                    "device_alias": {"type": "string"},
                    "signal_alias": {"type": "string"}
                }
            }
        }
    }
})";

/// Runs the built program in a fresh folder holding "book.xlsx" and the
/// schema folder "schemas", writing into "out".
class RunTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test and calls this before the test body, so
    // a schema changed by one test can't reach the next.
    void SetUp() override {
        // The file names must match the paths in the registry. The registry also lists rtu.json,
        // pooler.json and pooler_combine.json, which are not written here; a test using those
        // protocols has to supply them with Schema.
        Schema("Device_schema.json", kDeviceSchema);
        Schema("iec104.json", kIec104Schema);
        Schema("modbus.json", kModbusSchema);
        Schema("virtual.json", kVirtualSchema);
        Schema("data_export.json", kDataExportSchema);
        Schema("events_log.json", kEventsLogSchema);
    }

    std::string Path(const std::string& relative) const { return folder_.Path() + "/" + relative; }
    // Writing a name again replaces the earlier text, which is how tests swap in a faulty or
    // smaller registry.
    void Schema(const std::string& name, const std::string& text) const {
        support::WriteTextFile(Path("schemas/" + name), text);
    }
    // Call this before Run; a loop can call it again to give each run a new workbook. The name
    // book.xlsx is repeated in Run, Failure and kUciHeader, and all of these must agree.
    void Book(const std::vector<support::SheetData>& sheets) const {
        support::WriteWorkbook(Path("book.xlsx"), sheets);
    }
    // The arguments are relative and the folder is handed over separately, so printed paths such
    // as schemas/iec104.json stay free of the temporary folder's name and can be compared exactly.
    // Output from an earlier run in the same test isn't removed first.
    support::ProgramResult Run() const {
        return support::RunProgram({"-t", "0", "-i", "book.xlsx", "-o", "out", "-s", "schemas"}, folder_.Path());
    }
    // The name includes the schema's output_folder, as in logs/events-log-1.json, while
    // tag-engine.json lies directly in out.
    std::string Output(const std::string& relative) const { return support::ReadFile(Path("out/" + relative)); }
    bool OutputExists(const std::string& relative) const {
        return boost::filesystem::exists(Path("out/" + relative));
    }

    /// The two lines that end a failed run.
    static std::string Failure(const std::string& text) { return "Error in file - book.xlsx.\n" + text + "\n"; }

    support::TempFolder folder_;
};

/// The two tags of an ordinary signal without options, as the tag engine
/// document lists them.
inline std::string PlainTags(const std::string& device, const std::string& signal) {
    // For d1 and s1 this is tag/d1/s1/. The first tag then leads from tag/d1/s1/in to
    // tag/d1/s1/rin, the second from tag/d1/s1/rout to tag/d1/s1/out. The result ends without a
    // comma or line break, so a caller joining several signals has to add them.
    const std::string topic = "tag/" + device + "/" + signal + "/";
    return "        {\n"
           "            \"enable\": 1,\n"
           "            \"redis_source_key\": \"" +
           topic +
           "in\",\n"
           "            \"redis_result_key\": \"" +
           topic +
           "rin\"\n"
           "        },\n"
           "        {\n"
           "            \"enable\": 1,\n"
           "            \"redis_source_key\": \"" +
           topic +
           "rout\",\n"
           "            \"redis_result_key\": \"" +
           topic +
           "out\"\n"
           "        }";
}

// The file_name option repeats the name used by Book. The version text has to change together with
// the one the program writes, or comparisons with this header fail.
inline const char* const kUciHeader =
    "config conf_name 'phub_config'\n"
    "\toption file_name 'book.xlsx'\n"
    "\toption excel_util_version '1.6.2'\n"
    "\n";

}  // namespace e2e
