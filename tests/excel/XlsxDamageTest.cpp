// Damaged workbooks end with a failure that says what is wrong: never a
// crash, a hang, or rows silently dropped.
#include <algorithm>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "PackageFixture.h"

namespace {

using excel_test::ContentTypes;
using excel_test::DataPackage;
using excel_test::Rels;
using excel_test::Workbook;
using excel_test::Worksheet;

// Adds nothing to the fixture; a suite name of its own lets the tests below be instantiated once
// with each Reading. Each expected text therefore has to come out the same in all three.
class XlsxDamageTest : public excel_test::PackageTest {};
EXCEL_TEST_EVERY_READING(XlsxDamageTest);

const char* const kHeader = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>v</t></is></c></row>)";
const char* const kSheetPart = "xl/worksheets/sheet1.xml";

// The usual package with one member's content replaced.
support::ZipMembers Replaced(support::ZipMembers members, const std::string& name, const std::string& content) {
    for (auto& member : members) {
        // A name that matches no member leaves the package as it was, without an error, so the
        // name has to be spelled exactly as in DataPackage. The list is taken by value and the
        // caller's copy stays unchanged.
        if (member.first == name) {
            member.second = content;
        }
    }
    return members;
}

// Removes the member alone. Relationships that point to it stay, which is how the cases below get
// a reference to a part that is not there.
support::ZipMembers Without(support::ZipMembers members, const std::string& name) {
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const auto& member) { return member.first == name; }),
                  members.end());
    return members;
}

// The header row, then `row` as row 2 (both on line 2 of the part).
support::ZipMembers WithRow(const std::string& row, const std::string& sharedItems = "") {
    return DataPackage(kHeader + row, sharedItems);
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

TEST_P(XlsxDamageTest, WorkbooksThatCannotBeOpened) {
    // One text serves every damaged package here, whichever part is at fault, so the case name in
    // the assertion is what tells them apart.
    const std::string failure = "damaged: Failed to open file - " + path_ + ".";
    struct Case {
        const char* name;
        support::ZipMembers members;
    };
    const Case cases[] = {
        {"no workbook part",
         {{"[Content_Types].xml", ContentTypes("/xl/workbook.xml")}, {"docProps/app.xml", "<a/>"}}},
        {"workbook part malformed",
         {{"_rels/.rels", Rels({{"r1", "officeDocument", "xl/workbook.xml"}})},
          {"xl/workbook.xml", "<workbook><sheets></workbook>"}}},
        {"package relationships malformed", {{"_rels/.rels", "<Relationships"}, {"xl/workbook.xml", Workbook({})}}},
        {"workbook relationships malformed",
         {{"_rels/.rels", Rels({{"r1", "officeDocument", "xl/workbook.xml"}})},
          {"xl/workbook.xml", Workbook({{"Data", "r1"}})},
          {"xl/_rels/workbook.xml.rels", "<Relationships>&bad;</Relationships>"}}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same path_ and goes through the same reader_, so this also
        // covers opening again after a failed open.
        EXPECT_EQ(OpenFailure(c.members), failure) << c.name;
    }

    // The first content starts with a zip local header signature but has no archive behind it; the
    // second leaves a file of zero bytes.
    for (const char* content : {"PK\x03\x04 this is no zip archive", ""}) {
        support::WriteTextFile(path_, content);
        EXPECT_EQ(excel_test::FailureOf([&] { reader_.OpenFile(path_); }), failure) << '"' << content << '"';
    }
    const std::string missing = folder_.Path() + "/none.xlsx";
    // There is no "damaged: " prefix here: a file that does not exist is reported by an exception
    // other than DamagedWorkbookError.
    EXPECT_EQ(excel_test::FailureOf([&] { reader_.OpenFile(missing); }), "Failed to open file - " + missing + ".");
}

TEST_P(XlsxDamageTest, DamagedSheets) {
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">" +
        [] {
            std::string entities;
            for (char c = 'b'; c <= 'k'; ++c) {
                // c - 1 is an int, so it is cast back to char to be appended as the letter of the
                // entity before; for c = 'b' this gives ten times "&a;".
                entities +=
                    std::string("<!ENTITY ") + c + " \"" + Repeated(std::string("&") + char(c - 1) + ";", 10) + "\">";
            }
            return entities;
        }() +
        "]>\n<worksheet><sheetData><row><c t=\"str\"><v>&k;</v></c></row></sheetData></worksheet>";
    struct Case {
        const char* name;
        support::ZipMembers members;
        std::string failure;  // after "damaged: Failed to read sheet - Data. "
    };
    const Case cases[] = {
        {"mismatched tag", DataPackage(std::string(kHeader) + "\n<row r=\"2\">\n<c r=\"A2\"><v>1</c></row>"),
         "Malformed XML at line 4: mismatched tag."},
        {"truncated part",
         Replaced(DataPackage(""), kSheetPart,
                  "<worksheet><sheetData>\n" + std::string(kHeader) + R"(<row r="2"><c r)"),
         "Malformed XML at line 2: unclosed token."},
        {"part ending inside an element",
         Replaced(DataPackage(""), kSheetPart, "<worksheet><sheetData>\n" + std::string(kHeader) + R"(<row r="2">)"),
         "Malformed XML at line 2: no element found."},
        {"damage after the last row",
         Replaced(DataPackage(""), kSheetPart,
                  "<worksheet><sheetData>" + std::string(kHeader) +
                      R"(<row r="2"><c r="A2"><v>1</v></c></row></sheetData>)"
                      "\n<mergeCells><mergeCell ref=\"A1:B1\"></mergeCells></worksheet>"),
         "Malformed XML at line 2: mismatched tag."},
        {"a control character before the document element",
         Replaced(DataPackage(""), kSheetPart,
                  "<?xml version=\"1.0\"?>\n\x07worksheet><sheetData>" + std::string(kHeader)),
         "Malformed XML at line 2: not well-formed (invalid token)."},
        {"text after the document element",
         Replaced(DataPackage(""), kSheetPart,
                  "<worksheet><sheetData>" + std::string(kHeader) + "</sheetData></worksheet>\nx"),
         "Malformed XML at line 2: junk after document element."},
        {"undefined entity", WithRow(R"(<row r="2"><c r="A2" t="str"><v>&nbsp;</v></c></row>)"),
         "Malformed XML at line 2: undefined entity."},
        {"an attribute given twice", WithRow(R"(<row r="2"><c r="A2" t="str" r="B2"><v>1</v></c></row>)"),
         "Malformed XML at line 2: duplicate attribute."},
        {"a control character in an attribute value",
         WithRow("<row r=\"2\"><c r=\"A2\" s=\"a\x01\"><v>1</v></c></row>"),
         "Malformed XML at line 2: not well-formed (invalid token)."},
        {"bytes that are no UTF-8", WithRow("<row r=\"2\"><c r=\"A2\" t=\"str\"><v>\xff</v></c></row>"),
         "Malformed XML at line 2: not well-formed (invalid token)."},
        {"nesting without end", WithRow(R"(<row r="2"><c r="A2"><v>1</v>)" + Repeated("<x>", 100000)),
         "Elements nested deeper than 256 levels at line 2."},
        {"entities expanding without end", Replaced(DataPackage(""), kSheetPart, laughs),
         "Malformed XML at line 3: limit on input amplification factor (from DTD and entities) breached."},
        {"shared-string index past the end",
         WithRow(R"(<row r="2"><c r="A2" t="s"><v>2</v></c></row>)", "<si><t>a</t></si><si/>"),
         "Shared string index \"2\" out of range (2 shared strings) at line 2."},
        {"shared-string index beyond any integer",
         WithRow(R"(<row r="2"><c r="A2" t="s"><v>99999999999999999999999</v></c></row>)", "<si><t>a</t></si>"),
         "Shared string index \"99999999999999999999999\" out of range (1 shared strings) at line 2."},
        {"shared-string index without shared strings", WithRow(R"(<row r="2"><c r="A2" t="s"><v>0</v></c></row>)"),
         "Shared string index \"0\" out of range (0 shared strings) at line 2."},
        {"shared-string index that is no number",
         WithRow(R"(<row r="2"><c r="A2" t="s"><v>1x</v></c></row>)", "<si><t>a</t></si><si><t>b</t></si>"),
         "Shared string index \"1x\" not valid at line 2."},
        {"row number beyond 32 bits", WithRow(R"(<row r="4294967296"><c r="A2"><v>1</v></c></row>)"),
         "Row number \"4294967296\" out of range at line 2."},
        {"row number just beyond 32 bits", WithRow(R"(<row r="2147483648"/>)"),
         "Row number \"2147483648\" out of range at line 2."},
        {"row number 0", WithRow(R"(<row r="0"><c><v>1</v></c></row>)"), "Row number \"0\" out of range at line 2."},
        {"row number that is no number", WithRow(R"(<row r="2a"><c><v>1</v></c></row>)"),
         "Row number \"2a\" not valid at line 2."},
        {"row counted on past 32 bits", WithRow(R"(<row r="2147483647"/><row><c><v>1</v></c></row>)"),
         "Row number 2147483648 out of range at line 2."},
        {"cell reference naming row 2^40", WithRow(R"(<row><c r="A1099511627776"><v>1</v></c></row>)"),
         "Cell reference \"A1099511627776\" out of range at line 2."},
        {"absurd column letters", WithRow("<row><c r=\"" + std::string(60, 'Z') + "2\"><v>1</v></c></row>"),
         "Cell reference \"" + std::string(40, 'Z') + "...\" out of range at line 2."},
        {"column past XFD", WithRow(R"(<row><c r="XFE2"><v>1</v></c></row>)"),
         "Cell reference \"XFE2\" out of range at line 2."},
        {"reference without letters", WithRow(R"(<row><c r="12"><v>1</v></c></row>)"),
         "Cell reference \"12\" not valid at line 2."},
        {"reference without row", WithRow(R"(<row r="2"><c r="B"><v>1</v></c></row>)"),
         "Cell reference \"B\" not valid at line 2."},
        {"absolute reference", WithRow(R"(<row r="2"><c r="$A$2"><v>1</v></c></row>)"),
         "Cell reference \"$A$2\" not valid at line 2."},
        {"cell counted on past XFD", WithRow(R"(<row r="2"><c r="XFD2"><v>1</v></c><c><v>2</v></c></row>)"),
         "Cell beyond the last column XFD at line 2."},
        {"sheet part missing", Without(DataPackage(kHeader), kSheetPart),
         "The sheet's part xl/worksheets/sheet1.xml is missing."},
        {"sheet relationship missing",
         Replaced(DataPackage(kHeader), "xl/workbook.xml", Workbook({{"Data", "rId9"}})),
         "The sheet's relationship \"rId9\" is missing."},
        {"row number repeated",
         WithRow(R"(<row r="2"><c r="A2" t="str"><v>a</v></c></row><row r="2"><c r="A2" t="str"><v>b</v></c></row>)"),
         "Row number 2 appears twice."},
        {"header row number repeated", WithRow(R"(<row r="1"><c r="A1" t="str"><v>a</v></c></row>)"),
         "Row number 1 appears twice."},
        {"row number repeated after a later row",
         WithRow(R"(<row r="5"><c r="A5"><v>1</v></c></row><row r="3"><c r="A3"><v>2</v></c></row>)"
                 R"(<row r="5"><c r="A5"><v>3</v></c></row>)"),
         "Row number 5 appears twice."},
        {"cell repeated", WithRow(R"(<row r="2"><c r="AB2"><v>1</v></c><c r="AB2"><v>2</v></c></row>)"),
         "Column AB repeated in a row at line 2."},
        {"cell repeated after a later one",
         WithRow(R"(<row r="2"><c r="B2"><v>1</v></c><c r="C2"><v>2</v></c><c r="B2"><v>3</v></c></row>)"),
         "Column B repeated in a row at line 2."},
        {"shared strings part missing under a shared-string cell",
         Without(WithRow(R"(<row r="2"><c r="A2" t="s"><v>0</v></c></row>)", "<si><t>a</t></si>"),
                 "xl/sharedStrings.xml"),
         "Shared string index \"0\" needs the missing part xl/sharedStrings.xml at line 2."},
        {"shared strings malformed",
         Replaced(WithRow("", "<si/>"), "xl/sharedStrings.xml", "<sst>\n<si><t>a</si>\n</sst>"),
         "Malformed XML in xl/sharedStrings.xml at line 2: mismatched tag."},
    };
    for (const Case& c : cases) {
        // Open is not wrapped in FailureOf, so each of these packages has to open without an
        // exception; the damage may show only once the sheet is read. The one reader_ goes through
        // all the cases, each replacing the workbook before it.
        Open(c.members);
        EXPECT_EQ(Failure(), "damaged: Failed to read sheet - Data. " + c.failure) << c.name;
    }
}

// Storing without compression keeps the cell text readable in the archive, where it can be found
// and changed. "broken" is as long as "intact", so sizes and offsets still agree and the XML stays
// well-formed; only the checksum can reveal the change.
TEST_P(XlsxDamageTest, CorruptMemberData) {
    Open(DataPackage(std::string(kHeader) + R"(<row r="2"><c r="A2" t="str"><v>intact</v></c></row>)"),
         support::ZipCompression::Store);
    std::string archive = support::ReadFile(path_);
    archive.replace(archive.find("intact"), 6, "broken");
    support::WriteTextFile(path_, archive);
    // Open has already read the intact archive, so the changed file has to be opened anew.
    reader_.OpenFile(path_);
    EXPECT_EQ(Failure(), "damaged: Failed to read sheet - Data. Cannot read xl/worksheets/sheet1.xml: CRC error.");
}

// Deflated data damaged in the middle: the damage is told as the archive's
// own reader tells it, whichever way the part is read.
TEST_P(XlsxDamageTest, CorruptDeflatedData) {
    std::string rows = kHeader;
    for (int number = 2; number < 2000; ++number) {
        // Scatters the digits so that the rows deflate poorly and the compressed data reaches well
        // past the bytes damaged below. Row 13, for example, gives 13 * 7919 = 102947, less 100003
        // is 2944, and the cell holds "29442944".
        const std::string n = std::to_string(number * 7919 % 100003);
        rows += "<row><c t=\"str\"><v>" + n + n + "</v></c></row>";
    }
    Open(DataPackage(rows));
    std::string archive = support::ReadFile(path_);
    // The first match is the name in the member's local header, because the central directory,
    // which repeats it, stands at the end of the archive.
    const std::size_t sheet = archive.find("xl/worksheets/sheet1.xml");
    // The name is 24 characters long, so an offset of 200 lies beyond it, inside the deflated
    // data. XOR with a nonzero value changes each of the 60 bytes and keeps the archive's length,
    // leaving the headers and the central directory intact.
    for (std::size_t at = sheet + 200; at < sheet + 260; ++at) {
        archive[at] = static_cast<char>(archive[at] ^ 0x5A);
    }
    support::WriteTextFile(path_, archive);
    reader_.OpenFile(path_);
    EXPECT_EQ(Failure(),
              "damaged: Failed to read sheet - Data. Cannot read xl/worksheets/sheet1.xml: "
              "Zlib error: data error.");
}

// A part stored without compression, or compressed poorly, can still hold
// one endless text or token; the reader keeps a bounded amount of it and
// fails instead of exhausting memory.
TEST_P(XlsxDamageTest, EndlessTextOrTokenIsDamage) {
    // 65 MiB is 68157440 bytes, just over the limit of 67108864 (64 MiB). The same text is used as
    // a cell's value, as an attribute value and as a shared string, and each place has its own
    // message.
    const std::string endless(65 * 1024 * 1024, 'a');
    // Stored, because text this repetitive would deflate so far that the bound on inflation,
    // tested below, could end the read first.
    const auto store = support::ZipCompression::Store;
    Open(WithRow(R"(<row r="2"><c r="A2" t="str"><v>)" + endless + "</v></c></row>"), store);
    EXPECT_EQ(Failure(), "damaged: Failed to read sheet - Data. Row text longer than 67108864 bytes at line 2.");
    Open(WithRow(R"(<row r="2"><c r="A2" t=")" + endless + "\"/></row>"), store);
    EXPECT_EQ(Failure(), "damaged: Failed to read sheet - Data. XML token longer than 67108864 bytes at line 2.");
    // No cell refers to the shared string, yet reading the sheet is expected to fail, and the
    // message names the shared strings part rather than the sheet's.
    Open(WithRow("", "<si><t>" + endless + "</t></si>"), store);
    EXPECT_EQ(Failure(),
              "damaged: Failed to read sheet - Data. Shared string longer than 67108864 bytes in "
              "xl/sharedStrings.xml at line 2.");
}

// A zip bomb: a small member that inflates a thousandfold, or one whose
// archive entry declares less than it inflates to. It is refused before or
// while it is inflated, so the read ends soon whatever the member holds.
TEST_P(XlsxDamageTest, PartsThatInflateBeyondTheirBoundsAreDamage) {
    // Valid XML, so that only the bound can end the read: 65 MiB of blanks.
    const std::string rows = std::string(kHeader) + std::string(65 * 1024 * 1024, ' ');
    Open(DataPackage(rows));
    // The message counts the whole part, so the size is taken from the complete worksheet text,
    // with declaration and wrapping elements, and not from `rows` alone.
    const std::string inflated = std::to_string(Worksheet(rows).size());
    // rfind with position 0 returns 0 only when the text starts with the given prefix. The rest of
    // the message is left open because it depends on how small the member was compressed.
    EXPECT_EQ(Failure().rfind(
                  "damaged: Failed to read sheet - Data. Cannot read xl/worksheets/sheet1.xml: it inflates to " +
                      inflated + " bytes, more than 1000 times its ",
                  0),
              0u)
        << Failure();

    // The same member, stored, is within bounds.
    Open(DataPackage(rows), support::ZipCompression::Store);
    // The blanks pass the bounds and are parsed to the end; what remains is a sheet with a header
    // and no rows, which is an ordinary failure without the "damaged: " prefix.
    EXPECT_EQ(Failure(), "Failed to read any values in sheet - Data.");

    // An entry whose declared size (in the local header and the central
    // directory) is smaller than what its data inflates to.
    Open(DataPackage(std::string(kHeader) + std::string(4096, ' ')));
    std::string archive = support::ReadFile(path_);
    const std::string part = kSheetPart;
    // For each kind of record: its signature, the offset of the uncompressed size and the offset
    // of the member name, counted from the signature. The local header has them at 22 and 30, the
    // central directory entry at 24 and 46. Both are changed so that they agree on the false size.
    for (const auto& [signature, sizeOffset, nameOffset] :
         {std::tuple{std::string("PK\x03\x04"), 22u, 30u}, std::tuple{std::string("PK\x01\x02"), 24u, 46u}}) {
        // Each member has a record of either kind, so every match of the signature is visited and
        // the name decides which one belongs to the sheet part.
        for (std::size_t at = archive.find(signature); at != std::string::npos;
             at = archive.find(signature, at + 1)) {
            if (archive.compare(at + nameOffset, part.size(), part) == 0) {
                // The size is a little-endian 32-bit number, so 0x64 comes first. The length 4 is
                // passed explicitly because the string would otherwise end at the first zero byte.
                // Replacing four bytes by four leaves all offsets in the archive valid.
                archive.replace(at + sizeOffset, 4, std::string("\x64\x00\x00\x00", 4));  // 100 bytes
            }
        }
    }
    support::WriteTextFile(path_, archive);
    reader_.OpenFile(path_);
    // The part holds over 4096 bytes against the 100 declared, and is far too small to inflate a
    // thousandfold, so this bound and not the one above ends the read.
    EXPECT_EQ(Failure(),
              "damaged: Failed to read sheet - Data. Cannot read xl/worksheets/sheet1.xml: it inflates "
              "beyond its declared size of 100 bytes.");
}

}  // namespace
