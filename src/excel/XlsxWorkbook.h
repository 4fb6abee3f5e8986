#pragma once

#include <memory>
#include <string>
#include <vector>

#include "excel/Relationships.h"
#include "excel/SharedStrings.h"
#include "excel/ZipArchive.h"

class XlsxSheet;

/// An XLSX workbook opened for reading: its archive, its workbook part with
/// the list of sheets, and (once a sheet is opened) its shared strings.
class XlsxWorkbook {
public:
    /// Opens the workbook at `path`: finds the workbook part through the
    /// package relationships or the content types and reads its sheet list.
    /// Throws std::runtime_error when the file cannot be read and
    /// DamagedWorkbookError when it is no readable workbook.
    explicit XlsxWorkbook(const std::string& path);
    ~XlsxWorkbook();

    /// Opens the sheet named `name`, compared ignoring ASCII letter case; null
    /// when there is no such sheet. Throws DamagedWorkbookError when its part
    /// is missing or damaged or the shared strings are damaged (a missing
    /// shared-strings part is damage only to a cell that needs it). The sheet
    /// must not outlive the workbook.
    std::unique_ptr<XlsxSheet> SheetOpen(const std::string& name);
    /// The names of the workbook's sheets in workbook order.
    std::vector<std::string> SheetNamesGet() const;

private:
    struct SheetEntry {
        std::string name;
        std::string relationship_id;
    };

    std::string WorkbookPartFind() const;
    void SheetsRead();
    void SharedStringsLoad();

    ZipArchive archive_;
    std::string workbook_part_;
    Relationships relationships_;
    std::vector<SheetEntry> sheets_;
    SharedStrings shared_strings_;
    bool shared_strings_loaded_ = false;
};
