#pragma once

#include <string>
#include <vector>

// Helpers for tests that run the built program on files of their own:
//
//     support::TempFolder folder;
//     support::WriteTextFile(folder.Path() + "/schemas/Device_schema.json", "{...}");
//     const support::ProgramResult run = support::RunProgram({"-i", "book.xlsx"}, folder.Path());
//     EXPECT_EQ(run.status, 1);
//     EXPECT_EQ(run.out, "Error in file - book.xlsx.\nFailed to open file - book.xlsx.\n");
//     EXPECT_EQ(run.err, "");
namespace support {

/// A new, uniquely named folder under the system temp folder; it is removed
/// with everything in it when the object goes.
class TempFolder {
public:
    /// Creates the folder; throws std::runtime_error when it cannot.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Absolute path of the folder, without a trailing "/".
    const std::string& Path() const;

private:
    std::string path_;
};

/// Writes `text` as the whole content of the file at `path`, creating missing
/// parent folders and replacing an existing file; throws std::runtime_error on failure.
void WriteTextFile(const std::string& path, const std::string& text);
/// The whole content of the file at `path`, byte for byte; throws
/// std::runtime_error when it cannot be read.
std::string ReadFile(const std::string& path);

/// Whether a file name is one of the records the program keeps for itself in
/// an output folder between runs (its lock, the list of what it wrote): they
/// stay after every run, unlike its temporaries and its journal.
bool IsOutputRecord(const std::string& name);

/// The lines of `text` (a program's output), without their line ends; a
/// last line without one counts.
std::vector<std::string> Lines(const std::string& text);

/// What a run of the program left behind.
struct ProgramResult {
    std::string out;  ///< everything written on standard output
    std::string err;  ///< everything written on standard error
    int status;       ///< exit status, or 128 + signal number when killed by a signal
};

/// Runs the built program (TARVEL_PROGRAM) with `args` as its arguments after
/// the program name, in the folder `workingDir`, without a shell, and waits for
/// it. Standard input is empty; `environment` ("NAME=value" entries) is added
/// to the environment the program inherits. Throws std::runtime_error when it
/// cannot start.
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& workingDir,
                         const std::vector<std::string>& environment = {});
/// The same for the executable at `program` (an absolute path).
ProgramResult RunCommand(std::string program, const std::vector<std::string>& args, const std::string& workingDir,
                         const std::vector<std::string>& environment = {});

}  // namespace support
