#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzSupport.h"
#include "excel/ExcelReader.h"

// Arbitrary bytes as a workbook file: every sheet the program reads is read
// whole. Damage must end as a std::runtime_error; any other exception, a
// crash, a hang or a leak is a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchFileWrite("book.xlsx", data, size);
    ExcelReader reader;
    try {
        reader.OpenFile(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const char* sheet : {"Devices", "Signals", "DataExport"}) {
        try {
            reader.SheetRead(sheet);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
