// Builds an XLSX workbook from sheet source files (one tab-separated text
// file per sheet, the sheet named after the file):
//
//     tarvel-build-workbook examples/plant.xlsx examples/plant/Devices.tsv examples/plant/Signals.tsv
#include <exception>
#include <iostream>
#include <vector>

#include "pack/SheetSource.h"
#include "pack/WorkbookWriter.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cout << "usage: " << argv[0] << " <workbook.xlsx> <sheet.tsv>...\n";
        return 2;
    }
    try {
        std::vector<SheetSource> sheets;
        for (int i = 2; i < argc; ++i) {
            sheets.push_back(SheetSource::Read(argv[i]));
        }
        WorkbookWriter::Write(argv[1], sheets);
    } catch (const std::exception& failure) {
        std::cout << failure.what() << '\n';
        return 1;
    }
    std::cout << "Built " << argv[1] << ".\n";
    return 0;
}
