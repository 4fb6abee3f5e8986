#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/filesystem.hpp>

#include "FuzzSupport.h"
#include "hub/ProtocolHub.h"
#include "support/UciReader.h"

namespace {

// Besides the runtime errors that carry user messages, only the standard
// number conversions of cell texts may end a run (as main reports them).
void NumberFailureCheck(const std::exception& failure) {
    const std::string text = failure.what();
    if (text != "stoi" && text != "stof") {
        std::cout << "unexpected failure: " << text << std::endl;
        std::abort();
    }
}

// Output files are written under hidden temporary names and renamed into
// place; whatever the run's end, none of those may stay behind, nor the
// journal of the renames. The lock and the list of written files stay.
void TemporaryFilesCheck(const std::string& output) {
    if (!boost::filesystem::is_directory(output)) {
        return;
    }
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(output)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' && name != ".tarvel-lock" && name != ".tarvel-written") {
            std::cout << "temporary file left behind: " << entry.path().string() << std::endl;
            std::abort();
        }
    }
}

// The UCI file of a successful run must read as UCI's own parser reads it.
void UciFileCheck(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    try {
        support::UciRead(text.str());
    } catch (const std::runtime_error& failure) {
        std::cout << "UCI file a UCI reader refuses: " << failure.what() << std::endl;
        std::abort();
    }
}

}  // namespace

// A whole run of the program's steps on a fuzzed workbook (text sections
// packed into a zip, see WorkbookPack) with the schema pack of schemas/,
// writing into a scratch output folder. No temporary output file may stay
// behind, and the UCI file of a successful run must parse as UCI.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string book = fuzz::ScratchFolderGet() + "/book.xlsx";
    if (!fuzz::WorkbookPack(std::string_view(reinterpret_cast<const char*>(data), size), book)) {
        return 0;
    }
    const std::string output = fuzz::ScratchFolderGet() + "/out";
    boost::filesystem::remove_all(output);
    ProtocolHub hub(std::string(TARVEL_FUZZ_SCHEMAS) + "/", output + "/");
    try {
        hub.OpenOutputFolder();
        hub.OpenWorkingFile(book);
        hub.AssignDevices();
        hub.AssignSignals();
        hub.AssignDataExport();
        hub.RunValidation();
        hub.CombinePoolerProtocols();
        hub.SeparateDevices();
        hub.WriteToFiles();
        UciFileCheck(output + "/config/zrk");
    } catch (const std::invalid_argument& failure) {
        NumberFailureCheck(failure);
    } catch (const std::out_of_range& failure) {
        NumberFailureCheck(failure);
    } catch (const std::runtime_error&) {
    }
    TemporaryFilesCheck(output);
    return 0;
}
