#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "excel/ExcelReader.h"
#include "excel/ZipArchive.h"

namespace {

// What reading every sheet of the workbook at `path` gives: each sheet's rows
// and cells, or the text of the failure that ended it.
std::string SheetsOutcome(const std::string& path) {
    std::string outcome;
    ExcelReader reader;
    try {
        reader.OpenFile(path);
    } catch (const DamagedWorkbookError& damage) {
        return std::string("damaged open: ") + damage.what();
    } catch (const std::runtime_error& failure) {
        return std::string("open: ") + failure.what();
    }
    for (const char* sheet : {"Devices", "Signals", "DataExport", "Data"}) {
        outcome += std::string("sheet ") + sheet + "\n";
        try {
            for (const RowMap row : reader.SheetRead(sheet)) {
                outcome += "row " + std::to_string(row.Number()) + "\n";
                for (const auto& [column, text] : row) {
                    outcome += "  " + column + " = " + std::string(text) + "\n";
                }
            }
        } catch (const DamagedWorkbookError& damage) {
            outcome += std::string("damaged: ") + damage.what() + "\n";
        } catch (const std::runtime_error& failure) {
            outcome += std::string("failed: ") + failure.what() + "\n";
        }
    }
    return outcome;
}

// How a workbook is read: its parts streamed into expat, inflated whole and
// scanned, or scanned with every sheet's rows after its header read in pieces
// on several threads.
enum class Reading { Streaming, Whole, Pieces };

// What SheetsOutcome gives and the lines the reader prints meanwhile.
std::string SheetsRead(const std::string& path, Reading reading) {
    ZipArchive::PartReadingSet(reading == Reading::Streaming ? PartReading::Streaming : PartReading::Whole);
    ExcelReader::PieceBytesSet(reading == Reading::Pieces ? 1 : ExcelReader::kPieceBytes);
    std::ostringstream printed;
    std::streambuf* const console = std::cout.rdbuf(printed.rdbuf());
    std::string outcome = SheetsOutcome(path);
    std::cout.rdbuf(console);
    return outcome + "printed:\n" + printed.str();
}

}  // namespace

// A workbook given as text sections (see fuzz::WorkbookPack), read streamed
// into expat, with its parts inflated whole and scanned, and with its rows
// read in pieces: every line, cell, text and failure must be the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchFolderGet() + "/book.xlsx";
    if (!fuzz::WorkbookPack(std::string_view(reinterpret_cast<const char*>(data), size), path)) {
        return 0;
    }
    const std::string streamed = SheetsRead(path, Reading::Streaming);
    const std::string scanned = SheetsRead(path, Reading::Whole);
    const std::string pieces = SheetsRead(path, Reading::Pieces);
    if (scanned != streamed || pieces != streamed) {
        std::cout << "streamed into expat:\n"
                  << streamed << "\nwhole parts scanned:\n"
                  << scanned << "\nrows read in pieces:\n"
                  << pieces << std::endl;
        std::abort();
    }
    return 0;
}
