#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"

// Packs a workbook written as text sections (the conversion corpus) into an
// XLSX file, for the corpus of the raw-bytes reader target:
//     fuzz_pack plant.txt plant.xlsx
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cout << "usage: fuzz_pack <sections.txt> <workbook.xlsx>" << std::endl;
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || !fuzz::WorkbookPack(text, argv[2])) {
        std::cout << "cannot pack " << argv[1] << " into " << argv[2] << std::endl;
        return 1;
    }
    return 0;
}
