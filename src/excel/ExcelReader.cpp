#include "excel/ExcelReader.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "excel/SheetRows.h"
#include "excel/XlsxSheet.h"
#include "excel/XlsxWorkbook.h"

namespace {

// A sheet's rows are read on at most this many threads.
constexpr std::size_t kMaxThreads = 4;
std::size_t g_piece_bytes = ExcelReader::kPieceBytes;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

ExcelReader::ExcelReader() = default;

ExcelReader::~ExcelReader() = default;

void ExcelReader::OpenFile(const std::string& path) {
    ReadAheadEnd();
    file_path_ = path;
    file_.reset();
    try {
        file_ = std::make_unique<XlsxWorkbook>(path);
    } catch (const DamagedWorkbookError&) {
        throw DamagedWorkbookError("Failed to open file - " + path + ".");
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Failed to open file - " + path + ".");
    }
}

RowTable ExcelReader::SheetRead(const std::string& sheetName) {
    Reading reading;
    if (ahead_.valid() && ahead_name_ == sheetName) {
        reading = ahead_.get();
    } else {
        reading = SheetLoad(sheetName);
    }
    for (std::size_t row = 0; row < reading.empty_rows; ++row) {
        std::cout << "Found empty row in excel, skipping.\n";
    }
    if (reading.failure) {
        std::rethrow_exception(reading.failure);
    }
    return std::move(reading.table);
}

void ExcelReader::SheetReadAhead(const std::string& sheetName) {
    ReadAheadEnd();
    ahead_name_ = sheetName;
    ahead_ = std::async(std::launch::async, [this, sheetName] { return SheetLoad(sheetName); });
}

void ExcelReader::ReadAheadEnd() {
    if (ahead_.valid()) {
        ahead_.wait();
        ahead_ = {};
    }
}

ExcelReader::Reading ExcelReader::SheetLoad(const std::string& sheetName) {
    std::unique_lock<std::mutex> lock(file_mutex_);
    Reading reading;
    try {
        if (!file_) {
            throw std::runtime_error("Failed to read sheet. No file is open.");
        }
        try {
            std::unique_ptr<XlsxSheet> sheet = file_->SheetOpen(sheetName);
            if (!sheet) {
                throw std::runtime_error("Failed to open sheet - " + sheetName + ".");
            }
            // A part held whole is read apart from the archive (the shared
            // strings, loaded by the opening, are only read from then on).
            if (sheet->PartHeldWhole()) {
                lock.unlock();
            }
            reading.table = RowsRead(*sheet, reading.empty_rows);
        } catch (const DamagedWorkbookError& damage) {
            throw DamagedWorkbookError("Failed to read sheet - " + sheetName + ". " + damage.what());
        }
        if (reading.table.empty()) {
            throw std::runtime_error("Failed to read any values in sheet - " + sheetName + ".");
        }
    } catch (const std::exception&) {
        reading.failure = std::current_exception();
    }
    return reading;
}

RowTable ExcelReader::RowsRead(XlsxSheet& sheet, std::size_t& emptyRows) {
    SheetRows rows;
    if (!rows.HeaderRead(sheet)) {
        return RowTable();
    }
    if (!PiecesRead(sheet, rows)) {
        rows.RestRead(sheet);
    }
    emptyRows = rows.EmptyRowsGet();
    return rows.TableTake();
}

// Reads the rest of `sheet` after its header in pieces, each on a thread of
// its own, into `rows`; false, leaving `rows` and `sheet` as they were, when
// the rest is not split or a piece cannot decide alone what it holds (reading
// the rest at once then tells what it does).
bool ExcelReader::PiecesRead(XlsxSheet& sheet, SheetRows& rows) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    std::vector<std::unique_ptr<XlsxSheet>> parts = sheet.RestSplit(threads, g_piece_bytes);
    if (parts.empty()) {
        return false;
    }
    std::vector<SheetRows> pieces;
    for (std::size_t piece = 0; piece < parts.size(); ++piece) {
        pieces.push_back(rows.PieceStart());
    }
    // Each future waits for its read when it goes, so the reads never outlive
    // what they read into.
    std::vector<std::future<bool>> reads;
    for (std::size_t piece = 1; piece < parts.size(); ++piece) {
        reads.push_back(std::async(std::launch::async,
                                   [&parts, &pieces, piece] { return pieces[piece].PieceRead(*parts[piece]); }));
    }
    bool decided = pieces[0].PieceRead(*parts[0]);
    for (std::future<bool>& read : reads) {
        decided = read.get() && decided;
    }
    if (!decided || !SheetRows::Ascending(pieces)) {
        return false;
    }
    rows.Join(std::move(pieces));
    return true;
}

void ExcelReader::PieceBytesSet(std::size_t bytes) {
    g_piece_bytes = bytes;
}

std::string ExcelReader::GetFilePath() const {
    return file_path_;
}

void ExcelReader::HeaderPlace(std::vector<std::optional<std::string>>& headers, std::size_t column,
                              std::string_view text) {
    if (column >= headers.size()) {
        headers.resize(column + 1);
    }
    if (!headers[column]) {
        headers[column] = HeaderNormalise(text);
    }
}

bool ExcelReader::HoldsValue(std::string_view text) {
    return !std::all_of(text.begin(), text.end(), IsBlank);
}

std::string ExcelReader::HeaderNormalise(std::string_view text) {
    std::string header;
    header.reserve(text.size());
    for (char c : text) {
        if (IsBlank(c)) {
            continue;
        }
        header += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return header;
}
