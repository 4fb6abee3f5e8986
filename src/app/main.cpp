#include "app/FileSystem.h"
#include "app/OutputLines.h"
#include "app/SchemasFolder.h"
#include "app/WorkbookError.h"
#include "app/config.h"
#include "hub/ErrorFile.h"
#include "hub/ProtocolHub.h"
#include "pack/PackCheck.h"
#include "pack/WorkbookTemplate.h"
#include "report/WorkbookAnnotation.h"

#include <ctime>
#include <exception>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace {

/// Prints "<label> <elapsed>ms." with the processor time between the two
/// clock readings in milliseconds, two decimals.
void OutputTimeInfo(const std::string& label, const unsigned long& start, const unsigned long& end) {
    const double milliseconds = static_cast<double>(end - start) * 1000.0 / CLOCKS_PER_SEC;
    std::cout << std::fixed << std::setprecision(2) << label << " " << milliseconds << "ms." << std::endl;
}

unsigned long ClockRead() {
    return static_cast<unsigned long>(std::clock());
}

/// The text of the exception being handled; must be called inside a handler.
std::string FailureText() {
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unknown failure.";
    }
}

/// True when the exception being handled is a WorkbookError, which the
/// hub's error list has recorded; must be called inside a handler.
bool FailureRecorded() {
    try {
        throw;
    } catch (const WorkbookError&) {
        return true;
    } catch (...) {
        return false;
    }
}

/// Runs the hub's steps in their fixed order, with step timing lines from
/// level 2. False when errors were found and the run went on after them:
/// nothing is written then.
bool StepsRun(ProtocolHub& hub, const SchemasFolder& schemas, const std::string& input, int timeLevel,
              unsigned long stepStart) {
    const bool stepLines = timeLevel >= 2;
    hub.OpenOutputFolder();
    hub.OpenWorkingFile(input);
    if (stepLines) {
        OutputTimeInfo("Time taken to open file:", stepStart, ClockRead());
        stepStart = ClockRead();
    }
    // The devices step is the first to read a schema; an unreadable workbook
    // is told before a missing pack.
    schemas.CheckFound();
    hub.AssignDevices();
    if (stepLines) {
        OutputTimeInfo("Time taken to read, assign devices:", stepStart, ClockRead());
        stepStart = ClockRead();
    }
    hub.AssignSignals();
    if (stepLines) {
        OutputTimeInfo("Time taken to read, assign signals:", stepStart, ClockRead());
    }
    hub.AssignDataExport();
    stepStart = ClockRead();
    hub.RunValidation();
    if (stepLines) {
        OutputTimeInfo("Time taken to validate jsons:", stepStart, ClockRead());
        stepStart = ClockRead();
    }
    if (!hub.ErrorsGet().Records().empty()) {
        return false;
    }
    hub.CombinePoolerProtocols();
    hub.SeparateDevices();
    hub.WriteToFiles();
    if (stepLines) {
        OutputTimeInfo("Time taken to output jsons to file:", stepStart, ClockRead());
    }
    return true;
}

/// The files that report a run's errors, each written when asked for.
struct ErrorReports {
    std::string errorsFile;
    std::string annotateFile;
};

/// Writes the error list and the annotated copy of the workbook `input` that
/// `reports` asks for; false, after the message of each that cannot be
/// written, when one cannot.
bool ErrorReportsWrite(const ErrorList& errors, const std::string& input, const ErrorReports& reports) {
    bool written = true;
    const auto reportWrite = [&written](const std::string& path, const auto& write) {
        if (path.empty()) {
            return;
        }
        try {
            write(path);
        } catch (const std::exception& failure) {
            std::cout << failure.what() << std::endl;
            written = false;
        }
    };
    reportWrite(reports.errorsFile, [&errors](const std::string& path) { ErrorFile::Write(errors.Records(), path); });
    reportWrite(reports.annotateFile,
                [&](const std::string& path) { WorkbookAnnotation::Write(input, errors.Records(), path); });
    return written;
}

/// The actions on the schema pack that take the place of a conversion:
/// checking it, then writing its workbook template.
int PackActionsRun(const SchemasFolder& schemas) {
    try {
        schemas.CheckFound();
    } catch (const std::exception& failure) {
        std::cout << failure.what() << std::endl;
        return 1;
    }
    const std::string& schemasFolder = schemas.PathGet();
    if (Config::FlagEnabled("check-schemas") && PackCheck::Run(schemasFolder, std::cout) != 0) {
        return 1;
    }
    if (Config::FlagEnabled("template")) {
        const std::string path = Config::Get<std::string>("template");
        try {
            WorkbookTemplate::Write(schemasFolder, path);
        } catch (...) {
            std::cout << "Failed to write the template - " << path << "." << std::endl;
            std::cout << FailureText() << std::endl;
            return 1;
        }
        std::cout << "Generated " << FileSystem::GetBaseName(path) << " file." << std::endl;
    }
    return 0;
}

int Run(int argc, char** argv) {
    if (!Config::Handle(argc, argv)) {
        return 1;
    }
    const int timeLevel = Config::Get<int>("time");
    const unsigned long overallStart = ClockRead();
    const SchemasFolder schemas(Config::Get<std::string>("schemas"), Config::FlagGiven("schemas"));
    if (Config::FlagEnabled("check-schemas") || Config::FlagEnabled("template")) {
        return PackActionsRun(schemas);
    }
    std::string schemasFolder = schemas.PathGet() + "/";
    std::string outputFolder = Config::Get<std::string>("output") + "/";
    const std::string input = Config::Get<std::string>("input");

    const ErrorReports reports{Config::FlagEnabled("errors") ? Config::Get<std::string>("errors") : "",
                               Config::FlagEnabled("annotate") ? Config::Get<std::string>("annotate") : ""};

    ProtocolHub hub(std::move(schemasFolder), std::move(outputFolder));
    // The printed lines are kept only when a report of the errors is asked for.
    std::unique_ptr<OutputLines> printed;
    if (!reports.errorsFile.empty() || !reports.annotateFile.empty()) {
        printed = std::make_unique<OutputLines>(std::cout);
        hub.ErrorsGet().OutputSet(printed.get());
    }
    hub.ErrorsGet().KeepGoingSet(Config::FlagEnabled("keep-going") && Config::Get<bool>("keep-going"));
    const unsigned long stepStart = ClockRead();
    try {
        if (!StepsRun(hub, schemas, input, timeLevel, stepStart)) {
            std::cout << "Found " << hub.ErrorsGet().Records().size() << " errors." << std::endl;
            ErrorReportsWrite(hub.ErrorsGet(), input, reports);
            return 1;
        }
    } catch (...) {
        // Every failure, whatever its type, ends the run with the same report.
        const std::string text = FailureText();
        hub.ErrorsGet().EndingAdd(text, FailureRecorded());
        std::cout << "Error in file - " << input << "." << std::endl;
        std::cout << text << std::endl;
        ErrorReportsWrite(hub.ErrorsGet(), input, reports);
        return 1;
    }
    if (!ErrorReportsWrite(hub.ErrorsGet(), input, reports)) {
        return 1;
    }
    if (timeLevel >= 1) {
        OutputTimeInfo("Overall time taken:", overallStart, ClockRead());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Outside the steps only resource exhaustion can fail; no workbook is
    // named yet, so the failure's text alone is told.
    try {
        return Run(argc, argv);
    } catch (...) {
        std::cout << FailureText() << std::endl;
        return 1;
    }
}
