// The reading layer on hand-written packages: what each kind of cell
// delivers, how rows and cells are numbered, and how parts are found.
#include <optional>

#include <gtest/gtest.h>

#include "PackageFixture.h"

namespace {

using excel_test::ContentTypes;
using excel_test::DataPackage;
using excel_test::Rels;
using excel_test::SharedStringsPart;
using excel_test::Workbook;
using excel_test::Worksheet;

// The fixture adds nothing of its own: Open, Read, Failure and printed_ are inherited from the
// base class. The tests are written with TEST_P, and GoogleTest runs such bodies only for a suite
// that has been instantiated with parameters.
class XlsxLayoutTest : public excel_test::PackageTest {};
EXCEL_TEST_EVERY_READING(XlsxLayoutTest);

// Header "v" in A1 as an inline string, then row 2 with the cell under test.
std::string UnderHeader(const std::string& cell) {
    // The cell text is pasted in unescaped, so it must be well-formed XML with its special
    // characters already written as entities. Row 1 gives column A the header "v", which is why
    // the expected tables built on this helper look like {2, {"v", ...}}.
    return R"(<row r="1"><c r="A1" t="inlineStr"><is><t>v</t></is></c></row><row r="2">)" + cell + "</row>";
}

// Cells refer to these entries by position, so their order matters: 0 is "plain", 1 is "Device"
// joined from two runs, 2 is empty and 3 follows it. Inserting or removing an entry shifts the
// indexes used in the cases below.
const char* const kSharedItems =
    R"(<si><t>plain</t></si>)"
    R"(<si><r><t>Dev</t></r><r><rPr><b/></rPr><t>ice</t></r><rPh sb="0" eb="3"><t>デバイス</t></rPh>)"
    R"(<phoneticPr fontId="1"/></si>)"
    R"(<si/>)"
    R"(<si><t>after the empty entry</t></si>)";

TEST_P(XlsxLayoutTest, CellTexts) {
    struct Case {
        const char* name;
        std::string cell;
        std::optional<std::string> text;  // none: the cell has no value
    };
    // In the case of character references, &#x41; is hexadecimal for A and &#66; decimal for B, so
    // the text ends in AB and a quote. The case with a line feed uses an ordinary literal because
    // \n in a raw string would stay two characters.
    const Case cases[] = {
        {"shared string", R"(<c r="A2" t="s"><v>0</v></c>)", "plain"},
        {"rich shared string without phonetic run", R"(<c r="A2" t="s"><v>1</v></c>)", "Device"},
        {"entries after an empty entry keep their place", R"(<c r="A2" t="s"><v>3</v></c>)", "after the empty entry"},
        {"inline string", R"(<c r="A2" t="inlineStr"><is><t>plc1</t></is></c>)", "plc1"},
        {"rich inline string",
         R"(<c r="A2" t="inlineStr"><is><r><rPr><i/></rPr><t>pl</t></r><r><t>c1</t></r>)"
         R"(<rPh sb="0" eb="1"><t>ピ</t></rPh></is></c>)",
         "plc1"},
        {"number as stored", R"(<c r="A2"><v>12.50</v></c>)", "12.50"},
        {"exponent as stored", R"(<c r="A2" t="n"><v>1E-3</v></c>)", "1E-3"},
        {"boolean", R"(<c r="A2" t="b"><v>1</v></c>)", "1"},
        {"error value", R"(<c r="A2" t="e"><v>#DIV/0!</v></c>)", "#DIV/0!"},
        {"date as its serial number", R"(<c r="A2" s="4"><v>45000.25</v></c>)", "45000.25"},
        {"formula with cached value", R"(<c r="A2"><f>1+1</f><v>2</v></c>)", "2"},
        {"string formula", R"(<c r="A2" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)", "ab"},
        {"entities and character references", R"(<c r="A2" t="str"><v>a &amp; b &lt;c&gt; &#x41;&#66;&quot;</v></c>)",
         "a & b <c> AB\""},
        {"blanks and line feeds kept", "<c r=\"A2\" t=\"inlineStr\"><is><t>  two\nlines </t></is></c>",
         "  two\nlines "},
        {"preserved blanks kept", R"(<c r="A2" t="inlineStr"><is><t xml:space="preserve"> x </t></is></c>)", " x "},
        {"carriage return reference kept", R"(<c r="A2" t="str"><v>a&#13;b</v></c>)", "a\rb"},
        {"escapes of the _xHHHH_ form in a value not decoded", R"(<c r="A2" t="str"><v>a_x000D_b</v></c>)",
         "a_x000D_b"},
        {"reference letters in lower case", R"(<c r="a2"><v>7</v></c>)", "7"},
        {"styled empty cell", R"(<c r="A2" s="3"/>)", std::nullopt},
        {"formula without cached value", R"(<c r="A2"><f>A1</f></c>)", std::nullopt},
        {"empty shared string", R"(<c r="A2" t="s"><v>2</v></c>)", std::nullopt},
        {"shared string cell without index", R"(<c r="A2" t="s"/>)", std::nullopt},
        {"empty inline string", R"(<c r="A2" t="inlineStr"><is><t></t></is></c>)", std::nullopt},
        {"empty value", R"(<c r="A2"><v></v></c>)", std::nullopt},
    };
    for (const Case& c : cases) {
        // A new package is opened for each case, with the shared entries present even where the
        // cell does not use them, so the cell is the one thing that differs between cases.
        Open(DataPackage(UnderHeader(c.cell), kSharedItems));
        if (c.text) {
            // The outer key is the row number in the sheet, not a running index, and the inner key
            // is the header text. The header row itself does not appear in the table.
            RowTable expected{{2, {{"v", *c.text}}}};
            EXPECT_EQ(Read(), expected) << c.name;
        } else {
            // Row 2 is the only row below the header, so when its cell has no value the sheet has
            // nothing to deliver. The read then fails with a message naming the sheet instead of
            // returning an empty table.
            EXPECT_EQ(Failure(), "Failed to read any values in sheet - Data.") << c.name;
            EXPECT_EQ(printed_, "") << c.name;
        }
    }
}

// Every case is read once as a shared string and once as an inline string.
TEST_P(XlsxLayoutTest, EscapesAreDecodedInSharedAndInlineStrings) {
    struct Case {
        const char* name;
        std::string stored;  // the content of the <t> element
        std::string text;
    };
    // The surrogate pair D83D DE00 combines as 10000 + 3D * 400 + 200 = 1F600, in hexadecimal. In
    // "_x005F_x0041_" the first seven characters become "_" and the rest, "x0041_", lacks an
    // opening underscore, so decoded text is not scanned again. In "_x00G1_x0042_" the first form
    // fails, and its last underscore is free to open the second, giving "_x00G1B". The case with
    // &#48; shows that XML references are resolved before escapes are looked for.
    const Case cases[] = {
        {"carriage return", "a_x000D_b", "a\rb"},
        {"control character and tab", "_x0001__x0009_", "\x01\t"},
        {"letter", "_x0041_", "A"},
        {"hexadecimal digits in either case", "_x00e9__x00C9_", "\u00e9\u00c9"},
        {"three bytes of UTF-8", "_x20AC_", "\u20ac"},
        {"surrogate pair", "_xD83D__xDE00_", "\U0001F600"},
        {"escaped underscore before a literal escape", "_x005F_x0041_", "_x0041_"},
        {"escaped underscore alone", "a_x005F_", "a_"},
        {"escape made of character references", "a_x00&#48;D_", "a\r"},
        {"high surrogate alone", "_xD83D_x", "_xD83D_x"},
        {"high surrogate before another escape", "_xD83D__x0041_", "_xD83D_A"},
        {"low surrogate alone", "_xDE00_", "_xDE00_"},
        {"NUL", "a_x0000_", "a_x0000_"},
        {"digit that is not hexadecimal", "_x00G1_", "_x00G1_"},
        {"form that is no escape before one", "_x00G1_x0042_", "_x00G1B"},
        {"three digits", "_x041_", "_x041_"},
        {"no closing underscore", "_x0041", "_x0041"},
        {"capital X", "_X0041_", "_X0041_"},
        {"underscores without escapes", "_a__b_", "_a__b_"},
    };
    for (const Case& c : cases) {
        // The stored text becomes the only shared entry, hence index 0 in the cell.
        Open(DataPackage(UnderHeader(R"(<c r="A2" t="s"><v>0</v></c>)"), "<si><t>" + c.stored + "</t></si>"));
        EXPECT_EQ(Read(), (RowTable{{2, {{"v", c.text}}}})) << "shared: " << c.name;
        // This package is built without shared items, so the text can come only from the cell
        // itself. The expected table is the same as for the shared form.
        Open(DataPackage(UnderHeader(R"(<c r="A2" t="inlineStr"><is><t>)" + c.stored + "</t></is></c>")));
        EXPECT_EQ(Read(), (RowTable{{2, {{"v", c.text}}}})) << "inline: " << c.name;
    }
    // Runs are decoded one by one and joined.
    Open(DataPackage(UnderHeader(R"(<c r="A2" t="s"><v>0</v></c>)"),
                     "<si><r><t>a_x000D_</t></r><r><t>_x000A_b</t></r></si>"));
    // The first run ends in an escape and the second begins with one, so the two underscores meet
    // at the join. Both escapes are still decoded, giving \r followed by \n.
    EXPECT_EQ(Read(), (RowTable{{2, {{"v", "a\r\nb"}}}}));
}

// Writers declare the shared-strings part even when no cell needs it, and
// some then leave it out; only a cell that needs it makes that damage.
// Forms that spreadsheet programs seldom write (comments, CDATA, character
// references, carriage returns, another encoding) in the middle of a sheet:
// the rows before and after them arrive once each, with the same texts.
TEST_P(XlsxLayoutTest, RarerFormsAmidTheRowsReadLikeThePlainOnes) {
    struct Case {
        const char* name;
        std::string form;  // in row 3, between its two cells
        std::string text;  // that row's text in column B
    };
    // XML turns a literal carriage return and line feed into a single line feed, so "a\r\nb"
    // arrives as "a\nb"; a carriage return written as a reference would survive. Inside CDATA the
    // angle brackets are plain text, so <3> is the value and not markup.
    const Case cases[] = {
        {"comment", "<!-- checked --><c r=\"B3\"><v>3</v></c>", "3"},
        {"processing instruction", "<?note x?><c r=\"B3\"><v>3</v></c>", "3"},
        {"CDATA", "<c r=\"B3\" t=\"inlineStr\"><is><t><![CDATA[<3>]]></t></is></c>", "<3>"},
        {"character reference", "<c r=\"B3\" t=\"str\"><v>&#51;</v></c>", "3"},
        {"carriage return and line feed", "<c r=\"B3\" t=\"str\"><v>a\r\nb</v></c>", "a\nb"},
        {"tab in an attribute value", "<c r=\"B3\" t=\"str\" s=\"\t1\"><v>3</v></c>", "3"},
        {"blanks around = and a tab between attributes", "<c r = \"B3\"\tt='str'><v>3</v></c>", "3"},
        {"named entities", "<c r=\"B3\" t=\"str\"><v>&lt;&amp;&gt;&quot;&apos;</v></c>", "<&>\"'"},
        {"text of several scripts", "<c r=\"B3\" t=\"str\"><v>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1</v></c>",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1"},
    };
    auto row = [](int number, const std::string& cells) {
        return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
    };
    // The row number serves as row attribute, cell reference and value at once: plainRow(2) yields
    // A2 and B2, both holding 2. A row that is lost, repeated or misplaced therefore shows up in
    // the comparison.
    auto plainRow = [&](int number) {
        const std::string n = std::to_string(number);
        return row(number, "<c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" + n + "</v></c>");
    };
    const std::string header = row(1, R"(<c r="A1" t="inlineStr"><is><t>a</t></is></c>)"
                                      R"(<c r="B1" t="inlineStr"><is><t>b</t></is></c>)");
    for (const Case& c : cases) {
        // The form comes after a plain A3, so the reader has already delivered rows and part of
        // the current row when it meets it. Row 4 then checks that reading resumes at the right
        // place.
        Open(DataPackage(header + plainRow(2) + row(3, "<c r=\"A3\"><v>3</v></c>" + c.form) + plainRow(4)));
        const RowTable expected{{2, {{"a", "2"}, {"b", "2"}}},
                                {3, {{"a", "3"}, {"b", c.text}}},
                                {4, {{"a", "4"}, {"b", "4"}}}};
        EXPECT_EQ(Read(), expected) << c.name;
    }
}

// A part in another encoding is read as UTF-8 texts.
TEST_P(XlsxLayoutTest, APartInAnotherEncodingIsRead) {
    // The package starts with an empty sheet, whose part is replaced as a whole below, because the
    // encoding has to be declared at the very start of the XML.
    support::ZipMembers members = DataPackage("");
    for (auto& member : members) {
        // The part is looked up by name, so the test does not depend on the order of members.
        // Without a match the sheet would stay empty and the expectation below would fail.
        if (member.first == "xl/worksheets/sheet1.xml") {
            member.second =
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>caf\xE9</v></c></row>"
                "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>cr\xE8me</v></c></row></sheetData></worksheet>";
        }
    }
    Open(members);
    // In ISO-8859-1 the single byte E9 is U+00E9, which takes the two bytes C3 A9 in UTF-8;
    // likewise E8 becomes C3 A8. The first text is a header, so keys are converted as well as
    // values.
    EXPECT_EQ(Read(), (RowTable{{2, {{"caf\xC3\xA9", "cr\xC3\xA8me"}}}}));
}

// The only cell holds an inline string, so the read must succeed without the shared entries ever
// being needed.
TEST_P(XlsxLayoutTest, AMissingSharedStringsPartIsNeededByNoCell) {
    support::ZipMembers members =
        DataPackage(UnderHeader(R"(<c r="A2" t="inlineStr"><is><t>x</t></is></c>)"), "<si><t>unused</t></si>");
    // Removal by position works only while DataPackage puts the shared strings last. If another
    // member were appended after them, this would drop that one instead and the test would no
    // longer check what it is for.
    members.pop_back();  // xl/sharedStrings.xml
    Open(members);
    EXPECT_EQ(Read(), (RowTable{{2, {{"v", "x"}}}}));
}

// A row without a number is one more than the row before it, and a cell without a reference is one
// column further right, starting at A. Empty elements count too: the first <row/> takes number 6,
// so the next row is 7, and the blank <c/> in row 10 moves c10 to column C.
TEST_P(XlsxLayoutTest, RowsAndCellsWithoutReferenceFollowThePreviousOne) {
    Open(DataPackage(
        R"(<row><c t="inlineStr"><is><t>a</t></is></c><c s="1"/><c t="inlineStr"><is><t>c</t></is></c></row>)"
        R"(<row r="4"><c><v>a4</v></c><c r="C4"><v>c4</v></c></row>)"
        R"(<row><c r="B5" s="2"/><c><v>c5</v></c></row>)"
        R"(<row/>)"
        R"(<row><c><v>a7</v></c></row>)"
        R"(<row><c r="A9"><v>a9</v></c></row>)"
        R"(<row><c><v>a10</v></c><c/><c><v>c10</v></c></row>)"
        R"(<row/><row r="40" spans="1:3"/><row><c s="1"/></row>)"));
    // The row after 7 would count as 8, but its cell says A9 and the cell's reference wins; the
    // following row then counts on from 9 to 10. Rows 6, 11, 40 and 41 hold no values and so are
    // absent.
    RowTable expected{
        {4, {{"a", "a4"}, {"c", "c4"}}},    {5, {{"c", "c5"}}}, {7, {{"a", "a7"}}}, {9, {{"a", "a9"}}},
        {10, {{"a", "a10"}, {"c", "c10"}}},
    };
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(printed_, "");
}

// Row 5 stands before row 3 in the sheet, yet both must be found under their own numbers. The last
// row number is the largest 32-bit signed integer, so computing a following number from it in that
// type would overflow. Its cell in XFD, the last column of the format, has no header and is
// dropped.
TEST_P(XlsxLayoutTest, RowsAreOrderedByNumber) {
    Open(DataPackage(
        R"(<row r="1"><c r="A1"><v>10</v></c><c r="B1"><v>20</v></c></row>)"
        R"(<row r="5"><c r="B5"><v>b5</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>a3</v></c></row>)"
        R"(<row r="2147483647"><c r="XFD2147483647"><v>ignored</v></c><c r="A2147483647"><v>last</v></c></row>)"));
    RowTable expected{
        {3, {{"10", "a3"}}},
        {5, {{"20", "b5"}}},
        {2147483647, {{"10", "last"}}},
    };
    EXPECT_EQ(Read(), expected);
}

// Cells need not come in column order; of two columns under the same header
// the cell delivered first is kept, whatever its column.
TEST_P(XlsxLayoutTest, CellsOutOfColumnOrderKeepTheFirstDeliveredOfAHeader) {
    // The headers x and X count as the same, so letter case is ignored. Row 2 delivers C2, B2, A2
    // and keeps b2; row 3 delivers A3 before B3 and keeps a3. The key is "x" either way, even when
    // the value comes from the column headed X.
    Open(DataPackage(R"(<row r="1"><c r="A1"><v>x</v></c><c r="B1"><v>X</v></c><c r="C1"><v>y</v></c></row>)"
                     R"(<row r="2"><c r="C2"><v>c2</v></c><c r="B2"><v>b2</v></c><c r="A2"><v>a2</v></c></row>)"
                     R"(<row r="3"><c r="A3"><v>a3</v></c><c r="C3"><v>c3</v></c><c r="B3"><v>b3</v></c></row>)"));
    RowTable expected{
        {2, {{"x", "b2"}, {"y", "c2"}}},
        {3, {{"x", "a3"}, {"y", "c3"}}},
    };
    EXPECT_EQ(Read(), expected);
}

TEST_P(XlsxLayoutTest, NamespacePrefixesAreIgnoredInEveryPart) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // The string is used twice: as the namespace behind the rel:id attribute and, with
    // "/officeDocument" appended, as the relationship type that leads to the workbook.
    const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Open({
        {"[Content_Types].xml", ContentTypes("/xl/workbook.xml")},
        {"_rels/.rels", R"(<p:Relationships xmlns:p="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        R"(<p:Relationship Id="rId1" Type=")" +
                            relationships +
                            R"(/officeDocument" Target="xl/workbook.xml"/>)"
                            R"(</p:Relationships>)"},
        {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + main + "\" xmlns:rel=\"" + relationships +
                                "\"><x:sheets><x:sheet name=\"Data\" sheetId=\"1\" rel:id=\"s1\"/></x:sheets>"
                                "</x:workbook>"},
        {"xl/_rels/workbook.xml.rels",
         Rels({{"s1", "worksheet", "worksheets/sheet1.xml"}, {"s2", "sharedStrings", "sharedStrings.xml"}})},
        {"xl/sharedStrings.xml", "<x:sst xmlns:x=\"" + main +
                                     "\"><x:si><x:t>alias</x:t></x:si><x:si><x:r><x:t>pl</x:t></x:r><x:r><x:t>c1"
                                     "</x:t></x:r></x:si></x:sst>"},
        {"xl/worksheets/sheet1.xml",
         "<x:worksheet xmlns:x=\"" + main +
             "\"><x:sheetData>"
             R"(<x:row x:r="1"><x:c x:r="A1" t="s"><x:v>0</x:v></x:c></x:row>)"
             R"(<x:row r="2"><x:c r="A2" x:t="s"><x:v>1</x:v></x:c><x:c r="B2"><x:v>9</x:v></x:c></x:row>)"
             R"(<x:row r="3"><x:c r="A3" t="inlineStr"><x:is><x:t>inline</x:t></x:is></x:c></x:row>)"
             "</x:sheetData></x:worksheet>"},
    });
    // Row and cell attributes appear both with and without a prefix, for example t="s" in A1 and
    // x:t="s" in A2, and must work alike. The 9 in B2 is missing here because B1 has no header.
    RowTable expected{{2, {{"alias", "plc1"}}}, {3, {{"alias", "inline"}}}};
    EXPECT_EQ(Read(), expected);
}

// The workbook is reached through the package relationships or the content types, and the sheet
// and shared strings through the workbook's own relationships, kept in a _rels folder beside it.
// No part may be assumed to have its customary name.
TEST_P(XlsxLayoutTest, PartsAreFoundThroughRelationshipsWhateverTheirNames) {
    const std::string sheet = Worksheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                                        R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row>)");
    const std::string strings = SharedStringsPart("<si><t>alias</t></si><si><t>plc1</t></si>");
    // This decoy sheet would read as {2, {"1", "2"}}, so choosing the wrong sheet cannot pass
    // unnoticed.
    const std::string other =
        Worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)");
    struct Case {
        const char* name;
        support::ZipMembers members;
    };
    // Relative targets are resolved against the folder of the part that owns them: from
    // book/main.xml, "../sheets/one.xml" is sheets/one.xml and "s/../texts.xml" is book/texts.xml,
    // although no folder s exists. "My%20Sheet.xml" is first decoded and then matched to "my
    // sheet.xml" without regard to case.
    const Case cases[] = {
        {"absolute targets",
         {{"[Content_Types].xml", ContentTypes("/book/main.xml")},
          {"_rels/.rels", Rels({{"r1", "officeDocument", "/book/main.xml"}})},
          {"book/main.xml", Workbook({{"Data", "r7"}})},
          {"book/_rels/main.xml.rels",
           Rels({{"r7", "worksheet", "/book/data/one.xml"}, {"r8", "sharedStrings", "/texts.xml"}})},
          {"book/data/one.xml", sheet},
          {"texts.xml", strings}}},
        {"relative targets with dot segments",
         {{"_rels/.rels", Rels({{"r1", "officeDocument", "./book/main.xml"}})},
          {"book/main.xml", Workbook({{"Data", "r7"}})},
          {"book/_rels/main.xml.rels",
           Rels({{"r7", "worksheet", "../sheets/one.xml"}, {"r8", "sharedStrings", "s/../texts.xml"}})},
          {"sheets/one.xml", sheet},
          {"book/texts.xml", strings}}},
        {"workbook found by content type",
         {{"[Content_Types].xml", ContentTypes("/wb.xml")},
          {"wb.xml", Workbook({{"Data", "r7"}})},
          {"_rels/wb.xml.rels", Rels({{"r7", "worksheet", "one.xml"}, {"r8", "sharedStrings", "texts.xml"}})},
          {"one.xml", sheet},
          {"texts.xml", strings}}},
        {"package relationship to a missing part, content type to the real one",
         {{"[Content_Types].xml", ContentTypes("/xl/workbook.xml")},
          {"_rels/.rels", Rels({{"r1", "officeDocument", "xl/gone.xml"}})},
          {"xl/workbook.xml", Workbook({{"Data", "r7"}})},
          {"xl/_rels/workbook.xml.rels",
           Rels({{"r7", "worksheet", "one.xml"}, {"r8", "sharedStrings", "texts.xml"}})},
          {"xl/one.xml", sheet},
          {"xl/texts.xml", strings}}},
        {"encoded target and part names differing in letter case",
         {{"_rels/.rels", Rels({{"r1", "officeDocument", "XL/Workbook.xml"}})},
          {"xl/workbook.xml", Workbook({{"Data", "r7"}})},
          {"xl/_rels/workbook.xml.rels",
           Rels({{"r7", "worksheet", "My%20Sheet.xml"}, {"r8", "sharedStrings", "sharedStrings.xml"}})},
          {"xl/my sheet.xml", sheet},
          {"xl/SharedStrings.xml", strings}}},
        {"sheet order and member order do not matter",
         {{"xl/worksheets/b.xml", sheet},
          {"xl/sharedStrings.xml", strings},
          {"xl/worksheets/a.xml", other},
          {"xl/_rels/workbook.xml.rels", Rels({{"rA", "worksheet", "worksheets/a.xml"},
                                               {"rB", "worksheet", "worksheets/b.xml"},
                                               {"rS", "sharedStrings", "sharedStrings.xml"}})},
          {"xl/workbook.xml", Workbook({{"Other", "rA"}, {"Data", "rB"}, {"Later", "rA"}})},
          {"_rels/.rels", Rels({{"r1", "officeDocument", "xl/workbook.xml"}})}}},
    };
    // One table serves every case, since the sheet and its strings stay the same and only the way
    // to them changes.
    RowTable expected{{2, {{"alias", "plc1"}}}};
    for (const Case& c : cases) {
        Open(c.members);
        EXPECT_EQ(Read(), expected) << c.name;
    }
}

}  // namespace
