#include "PackFixture.h"

#include <algorithm>

#include <boost/filesystem.hpp>

#include "WorkbookWriter.h"

namespace fs = boost::filesystem;

namespace pack {

std::string SourcePath(const std::string& relative) { return std::string(TARVEL_SOURCE_DIR) + "/" + relative; }

std::vector<std::string> ExampleSheetPaths() {
    return {SourcePath("examples/plant/Devices.tsv"), SourcePath("examples/plant/Signals.tsv"),
            SourcePath("examples/plant/DataExport.tsv")};
}

std::vector<tools::SheetSource> ExampleSheets() {
    std::vector<tools::SheetSource> sheets;
    for (const std::string& path : ExampleSheetPaths()) {
        sheets.push_back(tools::SheetSource::Read(path));
    }
    return sheets;
}

PlantFolder::PlantFolder(const std::vector<tools::SheetSource>& sheets) {
    const fs::path schemas = folder_.Path() + "/schemas";
    fs::create_directory(schemas);
    for (const fs::directory_entry& entry : fs::directory_iterator(SourcePath("schemas"))) {
        fs::copy_file(entry.path(), schemas / entry.path().filename());
    }
    tools::WorkbookWriter::Write(folder_.Path() + "/plant.xlsx", sheets);
}

support::ProgramResult PlantFolder::Convert() const {
    return support::RunProgram({"-t", "0", "-i", "plant.xlsx"}, folder_.Path());
}

const std::string& PlantFolder::Path() const { return folder_.Path(); }

std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    if (!fs::is_directory(root)) {
        return files;
    }
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        if (fs::is_regular_file(it->path())) {
            files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace pack
