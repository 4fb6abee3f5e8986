#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/filesystem.hpp>

#include "FuzzSupport.h"
#include "hub/ProtocolHub.h"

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
// place; whatever the run's end, none of those may stay behind.
void TemporaryFilesCheck(const std::string& output) {
    if (!boost::filesystem::is_directory(output)) {
        return;
    }
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(output)) {
        if (entry.path().filename().string().front() == '.') {
            std::cout << "temporary file left behind: " << entry.path().string() << std::endl;
            std::abort();
        }
    }
}

}  // namespace

// A whole run of the program's steps on a fuzzed workbook (text sections
// packed into a zip, see WorkbookPack) with the schema pack of schemas/,
// writing into a scratch output folder. No temporary output file may stay
// behind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string book = fuzz::ScratchFolderGet() + "/book.xlsx";
    if (!fuzz::WorkbookPack(std::string_view(reinterpret_cast<const char*>(data), size), book)) {
        return 0;
    }
    const std::string output = fuzz::ScratchFolderGet() + "/out";
    boost::filesystem::remove_all(output);
    ProtocolHub hub(std::string(TARVEL_FUZZ_SCHEMAS) + "/", output + "/");
    try {
        hub.OpenWorkingFile(book);
        hub.AssignDevices();
        hub.AssignSignals();
        hub.AssignDataExport();
        hub.RunValidation();
        hub.CombinePoolerProtocols();
        hub.SeparateDevices();
        hub.WriteToFiles();
    } catch (const std::invalid_argument& failure) {
        NumberFailureCheck(failure);
    } catch (const std::out_of_range& failure) {
        NumberFailureCheck(failure);
    } catch (const std::runtime_error&) {
    }
    TemporaryFilesCheck(output);
    return 0;
}
