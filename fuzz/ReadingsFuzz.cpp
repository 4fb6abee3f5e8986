#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "excel/ExcelReader.h"
#include "excel/ZipArchive.h"

namespace {

// What reading every sheet of the workbook at `path` gives: each sheet's
// rows and cells, or the text of the failure that ended it.
std::string SheetsRead(const std::string& path, PartReading reading) {
    ZipArchive::PartReadingSet(reading);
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

}  // namespace

// A workbook given as text sections (see fuzz::WorkbookPack), read once with
// its parts inflated whole and scanned and once streamed into expat: every
// cell, text and failure must be the same. The reader's own lines (rows it
// skips) are left out of the comparison: they follow from the cells.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchFolderGet() + "/book.xlsx";
    if (!fuzz::WorkbookPack(std::string_view(reinterpret_cast<const char*>(data), size), path)) {
        return 0;
    }
    std::cout.setstate(std::ios::failbit);
    const std::string scanned = SheetsRead(path, PartReading::Whole);
    const std::string streamed = SheetsRead(path, PartReading::Streaming);
    std::cout.clear();
    if (scanned != streamed) {
        std::cout << "whole parts scanned:\n" << scanned << "\nstreamed into expat:\n" << streamed << std::endl;
        std::abort();
    }
    return 0;
}
