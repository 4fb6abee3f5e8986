/*
 * Opens an XLSX package for reading: the constructor finds the workbook part, then its
 * relationships, then its sheet list, and both later steps need the part's name. Opening a sheet
 * goes from its name to a relationship id, from the id to a part of the archive, and from there to
 * an XlsxSheet. The shared strings are loaded once, by the first sheet that gets that far, and
 * lent to the sheets.
 */
#include "excel/XlsxWorkbook.h"

#include <algorithm>

#include "excel/ExcelReader.h"
#include "excel/XlsxSheet.h"
#include "excel/XmlRecords.h"
#include "excel/ZipMember.h"

namespace {

// Content types of a workbook part: workbook, macro-enabled, template and
// macro-enabled template.
const char* const kWorkbookContentTypes[] = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
    "application/vnd.ms-excel.template.macroEnabled.main+xml",
};

bool IsWorkbookContentType(const std::string& type) {
    return std::find(std::begin(kWorkbookContentTypes), std::end(kWorkbookContentTypes), type) !=
           std::end(kWorkbookContentTypes);
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    // Bytes outside A to Z are compared as they are, so accented letters match only in the same
    // case.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The size test comes first because std::equal takes its length from a alone and would read
    // past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(const std::string& path) : archive_(path) {
    workbook_part_ = WorkbookPartFind();
    relationships_ = Relationships::Read(archive_, workbook_part_);
    SheetsRead();
}

XlsxWorkbook::~XlsxWorkbook() = default;

// When two entries match the name, the first in workbook order is opened. An unknown name is an
// ordinary answer and gives null, while a listed sheet that leads to no part is damage and throws.
std::unique_ptr<XlsxSheet> XlsxWorkbook::SheetOpen(const std::string& name) {
    auto entry = std::find_if(sheets_.begin(), sheets_.end(),
                              [&](const SheetEntry& sheet) { return EqualsIgnoringAsciiCase(sheet.name, name); });
    if (entry == sheets_.end()) {
        return nullptr;
    }
    const Relationship* relationship = relationships_.FindById(entry->relationship_id);
    if (relationship == nullptr) {
        throw DamagedWorkbookError("The sheet's relationship \"" + entry->relationship_id + "\" is missing.");
    }
    std::unique_ptr<ZipMember> part = archive_.MemberOpen(relationship->target);
    if (!part) {
        throw DamagedWorkbookError("The sheet's part " + relationship->target + " is missing.");
    }
    // Loaded only once the sheet's part is known to exist, and before the sheet that looks its
    // strings up in shared_strings_ is built.
    SharedStringsLoad();
    return std::make_unique<XlsxSheet>(std::move(part), shared_strings_);
}

std::vector<std::string> XlsxWorkbook::SheetNamesGet() const {
    std::vector<std::string> names;
    for (const SheetEntry& sheet : sheets_) {
        names.push_back(sheet.name);
    }
    return names;
}

// The package relationship of type officeDocument names the workbook part;
// packages without a usable one are searched by content type.
std::string XlsxWorkbook::WorkbookPartFind() const {
    const Relationships package = Relationships::Read(archive_, "");
    const Relationship* main = package.FindByType("officeDocument");
    // A relationship to a part the archive lacks counts as none, so the search by content type
    // still gets its chance.
    if (main != nullptr && archive_.Contains(main->target)) {
        return main->target;
    }
    std::unique_ptr<ZipMember> types = archive_.MemberOpen("[Content_Types].xml");
    if (types) {
        for (const XmlRecords::Record& record :
             XmlRecords::Read(std::move(types), "[Content_Types].xml", {"Override"}, {"PartName", "ContentType"})) {
            std::string part = Relationships::TargetResolve("", record[0]);
            if (IsWorkbookContentType(record[1]) && archive_.Contains(part)) {
                return part;
            }
        }
    }
    throw DamagedWorkbookError("The archive has no workbook part.");
}

void XlsxWorkbook::SheetsRead() {
    for (XmlRecords::Record& record :
         XmlRecords::Read(archive_.MemberOpen(workbook_part_), workbook_part_, {"sheets", "sheet"}, {"name", "id"})) {
        // The fields come in the order the attributes were requested: the name, then the
        // relationship id.
        sheets_.push_back(SheetEntry{std::move(record[0]), std::move(record[1])});
    }
}

void XlsxWorkbook::SharedStringsLoad() {
    if (shared_strings_loaded_) {
        return;
    }
    const Relationship* relationship = relationships_.FindByType("sharedStrings");
    if (relationship != nullptr) {
        // Writers declare the part even when no cell uses it, and some then
        // leave it out: a cell that needs it reports the damage.
        std::unique_ptr<ZipMember> part = archive_.MemberOpen(relationship->target);
        if (part) {
            shared_strings_.Load(std::move(part), relationship->target);
        } else {
            shared_strings_.PartMissing(relationship->target);
        }
    }
    // Also set when the workbook names no shared strings, so later sheets skip the lookup. An
    // exception from Load leaves it false.
    shared_strings_loaded_ = true;
}
