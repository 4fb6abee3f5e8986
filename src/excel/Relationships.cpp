/*
 * Finds what a package part points to, by loading its relationships once and then answering
 * searches from memory. Read works out the name of the part that holds them, takes four attributes
 * from each record and passes every kept target through TargetResolve, so the stored names are
 * ready to open in the archive. Both searches scan the list in file order and return pointers into
 * it, which are good only while the object lives.
 */
#include "excel/Relationships.h"

#include "excel/XmlRecords.h"
#include "excel/ZipArchive.h"
#include "excel/ZipMember.h"

namespace {

// The relationships part of "xl/workbook.xml" is "xl/_rels/workbook.xml.rels".
std::string RelationshipsPartName(const std::string& sourcePart) {
    // With no slash the folder is empty, so the package itself, "", gives "_rels/.rels".
    std::size_t slash = sourcePart.rfind('/');
    std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    return sourcePart.substr(0, fileStart) + "_rels/" + sourcePart.substr(fileStart) + ".rels";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is kept as plain text: "%20" becomes a space,
        // while "%2" at the end stays "%2".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace

Relationships Relationships::Read(const ZipArchive& archive, const std::string& sourcePart) {
    Relationships relationships;
    std::string partName = RelationshipsPartName(sourcePart);
    std::unique_ptr<ZipMember> part = archive.MemberOpen(partName);
    if (!part) {
        return relationships;
    }
    // Each record holds its values in the order of the attribute list, so index 2 is Target and 3
    // is TargetMode.
    for (XmlRecords::Record& record :
         XmlRecords::Read(std::move(part), partName, {"Relationship"}, {"Id", "Type", "Target", "TargetMode"})) {
        if (record[3] == "External") {
            continue;
        }
        relationships.list_.push_back(
            Relationship{std::move(record[0]), std::move(record[1]), TargetResolve(sourcePart, record[2])});
    }
    return relationships;
}

const Relationship* Relationships::FindById(std::string_view id) const {
    for (const Relationship& relationship : list_) {
        if (relationship.id == id) {
            return &relationship;
        }
    }
    return nullptr;
}

const Relationship* Relationships::FindByType(std::string_view typeName) const {
    for (const Relationship& relationship : list_) {
        std::string_view type = relationship.type;
        // The strict size test leaves room for the slash looked up next, and that slash stops
        // "Strings" from matching a type ending in "/sharedStrings".
        if (type.size() > typeName.size() && type.substr(type.size() - typeName.size()) == typeName &&
            type[type.size() - typeName.size() - 1] == '/') {
            return &relationship;
        }
    }
    return nullptr;
}

// Joins the target to its base folder, then rebuilds the path from a stack of segments. From
// "xl/worksheets/sheet1.xml", "../sharedStrings.xml" becomes "xl/worksheets/../sharedStrings.xml";
// ".." pops "worksheets", leaving "xl/sharedStrings.xml". Decoding comes first, so an encoded
// slash separates segments too.
std::string Relationships::TargetResolve(const std::string& sourcePart, std::string_view target) {
    std::string path = PercentDecode(target);
    if (!path.empty() && path[0] == '/') {
        path.erase(0, 1);
    } else {
        std::size_t slash = sourcePart.rfind('/');
        path.insert(0, slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1));
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            // A ".." with nothing left to pop is ignored, so the result never climbs above the
            // archive root.
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments) {
        resolved += resolved.empty() ? segment : "/" + segment;
    }
    return resolved;
}
