// Prints the workbook columns of every protocol of a schemas folder as
// Markdown, or writes them between the marker lines of a README:
//
//     tarvel-column-docs schemas              # print
//     tarvel-column-docs schemas README.md    # update README.md in place
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "pack/ColumnDocs.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cout << "usage: " << argv[0] << " <schemas folder> [<README.md>]\n";
        return 2;
    }
    try {
        const std::string section = ColumnDocs::Generate(argv[1]);
        if (argc == 2) {
            std::cout << section;
            return 0;
        }
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream readme;
        readme << in.rdbuf();
        if (!in) {
            throw std::runtime_error(std::string("Cannot read ") + argv[2] + ".");
        }
        const std::string updated = ColumnDocs::Splice(readme.str(), section);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << updated;
        if (!out.flush()) {
            throw std::runtime_error(std::string("Cannot write ") + argv[2] + ".");
        }
        std::cout << "Updated " << argv[2] << ".\n";
    } catch (const std::exception& failure) {
        std::cout << failure.what() << '\n';
        return 1;
    }
    return 0;
}
