// Writes a deterministic plant workbook for benchmarks.
//
// Usage: tarvel-bench-gen --devices N --signals M --output PATH.xlsx
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "PlantWorkbook.h"

int main(int argc, char** argv) {
    int devices = 0;
    int signals = 0;
    std::string output;
    // Options are read as name and value pairs, so a lone last option is skipped here. The parity
    // test after the loop catches it: argc counts the program name too, so three full pairs give
    // 7, while an option without its value gives an even count.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--devices") {
            devices = std::atoi(argv[i + 1]);
        } else if (option == "--signals") {
            signals = std::atoi(argv[i + 1]);
        } else if (option == "--output") {
            output = argv[i + 1];
        } else {
            // An emptied path leads to the usage message, even when a valid --output came earlier.
            output.clear();
            break;
        }
    }
    if (argc % 2 != 1 || output.empty()) {
        std::fprintf(stderr, "usage: %s --devices N --signals M --output PATH.xlsx\n", argv[0]);
        return 2;
    }
    try {
        PlantWorkbook(devices, signals).Write(output);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
