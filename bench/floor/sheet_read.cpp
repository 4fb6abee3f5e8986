// The program's own read of one sheet against the floor: ExcelReader reads
// the sheet (Signals unless named) into its table, alternately with its rows
// read on one thread and in pieces on several, and the floor tokenises the
// same workbook. Each is timed over several rounds in this one run; the best
// of each and the ratios are printed, wall and processor time.
//
// Usage: tarvel-bench-sheet-read WORKBOOK.xlsx [SHEET] [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <limits>
#include <string>

#include "excel/ExcelReader.h"

namespace {

struct Time {
    double wall = std::numeric_limits<double>::max();
    double processor = std::numeric_limits<double>::max();
};

void Measure(const std::function<void()>& work, Time& best) {
    const auto wallStart = std::chrono::steady_clock::now();
    const std::clock_t processorStart = std::clock();
    work();
    const double processor = static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    best.wall = std::min(best.wall, wall);
    best.processor = std::min(best.processor, processor);
}

std::size_t SheetRead(const std::string& book, const std::string& sheet, std::size_t pieceBytes) {
    ExcelReader::PieceBytesSet(pieceBytes);
    ExcelReader reader;
    reader.OpenFile(book);
    return reader.SheetRead(sheet).size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s WORKBOOK.xlsx [SHEET] [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string book = argv[1];
    const std::string sheet = argc > 2 ? argv[2] : "Signals";
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::string floor = std::string(FLOOR_PROGRAM) + " '" + book + "' > /dev/null";
    Time single;
    Time pieces;
    Time floorTime;
    std::size_t rows = 0;
    std::cout.setstate(std::ios::failbit);  // the reader's lines for rows it skips
    for (int round = 0; round < rounds; ++round) {
        Measure([&] { rows = SheetRead(book, sheet, std::numeric_limits<std::size_t>::max()); }, single);
        Measure([&] { rows = SheetRead(book, sheet, ExcelReader::kPieceBytes); }, pieces);
        Measure([&] { (void)std::system(floor.c_str()); }, floorTime);
    }
    std::cout.clear();
    std::printf("sheet %s, %zu rows, best of %d rounds\n", sheet.c_str(), rows, rounds);
    std::printf("one thread: wall %.3f s, processor %.3f s\n", single.wall, single.processor);
    std::printf("in pieces:  wall %.3f s, processor %.3f s (wall %.2f times one thread's)\n", pieces.wall,
                pieces.processor, pieces.wall / single.wall);
    std::printf("floor, whole workbook (libzip + expat): wall %.3f s\n", floorTime.wall);
    return 0;
}
