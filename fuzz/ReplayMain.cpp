#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace bfs = boost::filesystem;

// Runs a fuzz target once per input where there is no libFuzzer: the seed
// corpus and the inputs that once found a fault are replayed by every build,
// under the sanitizers too. Arguments are files, or folders whose files are
// replayed in name order; a missing folder holds nothing yet. A fault ends the
// process as it would end the fuzzer (sanitizer report, uncaught exception).
int main(int argc, char** argv) {
    std::vector<bfs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const bfs::path argument(argv[i]);
        if (bfs::is_directory(argument)) {
            std::vector<bfs::path> files;
            for (const bfs::directory_entry& entry : bfs::directory_iterator(argument)) {
                if (bfs::is_regular_file(entry.status())) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (bfs::exists(argument)) {
            inputs.push_back(argument);
        }
    }
    if (inputs.empty()) {
        std::cout << "No input to replay." << std::endl;
        return 1;
    }
    for (const bfs::path& input : inputs) {
        std::ifstream file(input.string(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad()) {
            std::cout << "Cannot read " << input.string() << "." << std::endl;
            return 1;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << "Replayed " << inputs.size() << " inputs." << std::endl;
    return 0;
}
