// Inputs built to exhaust the program (nesting without end, reference loops,
// numbers beyond every range, archive members that inflate a thousandfold)
// end the run with a clear failure, in bounded memory and time.
#include <string>

#include <boost/filesystem.hpp>

#include "BadInputFixture.h"

namespace reliability {
namespace {

// A good header ahead of each damaged row, so that the failure comes from the row under test.
const char* const kHeaderRow = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>device_alias</t></is></c></row>)";

std::string Sheet(const std::string& rows) {
    return "<worksheet><sheetData>" + std::string(kHeaderRow) + rows + "</sheetData></worksheet>";
}

// `levels` times `open`, then `inner`, then as many `close`.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
    // Nested("[", "", "]", 3) gives "[[[]]]". The text is built in loops and not by recursion, so
    // a million levels cost no stack here.
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

// The compressed size of the sheet part, as the archive records it.
std::string CompressedSheetSize(const std::string& workbook) {
    // Read back from the archive because the size depends on the compressor, so the expected
    // message cannot hold a fixed number.
    return std::to_string(MemberSizes(workbook, "xl/worksheets/sheet1.xml").second);
}

TEST_F(BadInputTest, InputsBuiltToExhaustTheProgramEndWithAClearFailure) {
    // The limit counts the root object as a level. The cases below stand on both sides of it: 1000
    // levels are accepted and 1001 refused.
    const std::string deepSchema =
        "JSON fileschemas/Device_schema.json is incorrect: nested deeper than 1000 levels\n";
    const BadInput inputs[] = {
        {"a device schema of 100,000 nested arrays",
         [](const std::string& folder) { SchemaWrite(folder, "Device_schema.json", Nested("[", "", "]", 100000)); },
         1, deepSchema + Failure("Error in schema - schemas/Device_schema.json.")},
        {"a device schema nested to the limit inside an annotation",
         [](const std::string& folder) {
             // 999 nested objects and the root that WithMember adds them to make exactly 1000
             // levels, so this run still converts.
             SchemaWrite(folder, "Device_schema.json",
                         WithMember(PackSchema("Device_schema.json"),
                                    "\"note\": " + Nested("{\"a\":", "0", "}", 999)));
         },
         0, "Generated zrk file.\n"},
        {"a device schema whose properties nest to the limit",
         [](const std::string& folder) {
             // The root, "properties", then two levels per schema: 999 in all.
             const std::string deep = "\"deep\": " + Nested(R"({"type": "object", "properties": {"x": )",
                                                            R"({"type": "string"})", "}}", 498);
             // The count is 2 for the root and its "properties", 498 times 2 for the nested
             // schemas and 1 for the innermost string schema: 999. One more schema would add two
             // levels and pass the limit.
             std::string schema = PackSchema("Device_schema.json");
             const std::string properties = "\"properties\": {";
             // The first match is taken as the root's "properties", and the pack has to hold this
             // exact text, since the result of find is not checked. The added comma expects at
             // least one property to follow.
             schema.insert(schema.find(properties) + properties.size(), deep + ",");
             SchemaWrite(folder, "Device_schema.json", schema);
         },
         0, "Generated zrk file.\n"},
        {"a device schema nested one level too deep inside an annotation",
         [](const std::string& folder) {
             // One object more than in the accepted case: 1000 and the root make 1001 levels.
             SchemaWrite(folder, "Device_schema.json",
                         WithMember(PackSchema("Device_schema.json"),
                                    "\"note\": " + Nested("{\"a\":", "0", "}", 1000)));
         },
         1, deepSchema + Failure("Error in schema - schemas/Device_schema.json.")},
        {"a protocol schema of 100,000 nested objects",
         [](const std::string& folder) {
             SchemaWrite(folder, "modbus-tcp-master.json", Nested("{\"a\":", "0", "}", 100000));
         },
         1,
         "JSON fileschemas/modbus-tcp-master.json is incorrect: nested deeper than 1000 levels\n" +
             Failure("Error in schema - schemas/modbus-tcp-master.json.")},
        {"a \"$ref\" chain that loops",
         [](const std::string& folder) {
             // The added text holds two members. The definitions a and b only refer to each other,
             // and "allOf" makes the root use a, so following the references leads from a to b and
             // back to a without meeting a keyword that tests anything.
             SchemaWrite(
                 folder, "Device_schema.json",
                 WithMember(PackSchema("Device_schema.json"),
                            R"("definitions": {"a": {"$ref": "#/definitions/b"}, "b": {"$ref": "#/definitions/a"}},)"
                            R"( "allOf": [{"$ref": "#/definitions/a"}])"));
         },
         1,
         Failure("Schema reference loop at #/definitions/a: its references never reach a schema that tests the "
                 "value.")},
        {"a cell reference naming row 2^40",
         [](const std::string& folder) {
             // 1099511627776 is 2^40, whose low 32 bits are all zero, so a number cut to 32 bits
             // would look small. The row itself has no number; only the cell's reference is out of
             // range.
             DevicesSheetWrite(folder,
                               Sheet(R"(<row><c r="A1099511627776" t="inlineStr"><is><t>d</t></is></c></row>)"));
         },
         1, Failure("Failed to read sheet - Devices. Cell reference \"A1099511627776\" out of range at line 1.")},
        {"a row numbered 2^40",
         [](const std::string& folder) {
             // The same number on the row, with no reference on the cell, so the row's own check
             // has to catch it.
             DevicesSheetWrite(folder,
                               Sheet(R"(<row r="1099511627776"><c t="inlineStr"><is><t>d</t></is></c></row>)"));
         },
         1, Failure("Failed to read sheet - Devices. Row number \"1099511627776\" out of range at line 1.")},
        {"sheet XML nested 1,000,000 levels",
         [](const std::string& folder) {
             // The elements from "worksheet" to "v" already make five levels, so the 252nd "x" is
             // the 257th level and the rest need not be read.
             DevicesSheetWrite(folder, Sheet("<row><c><v>" + Nested("<x>", "", "</x>", 1000000) + "</v></c></row>"));
         },
         1, Failure("Failed to read sheet - Devices. Elements nested deeper than 256 levels at line 1.")},
        {"a workbook part nested 1,000,000 levels",
         [](const std::string& folder) {
             support::ZipMembers members = DevicesPackage(Sheet(""));
             // Relies on DevicesPackage putting the workbook part second. That part is read when
             // the file is opened, before any sheet, so the message names the file.
             members[1].second = "<workbook>" + Nested("<a>", "", "</a>", 1000000) + "</workbook>";
             support::WriteZip(folder + "/book.xlsx", members);
         },
         1, Failure("Failed to open file - book.xlsx.")},
    };
    for (const BadInput& input : inputs) {
        Check(input);
    }
}

// A sheet part of 65 MiB of blanks deflates a thousandfold; the reader
// refuses it from the sizes in the archive, before inflating it.
TEST_F(BadInputTest, AZipBombIsRefusedBeforeItIsInflated) {
    // Blanks between rows are legal XML, so nothing but the size is wrong. Deflate reaches at most
    // about 1032 to one, which puts this part just above the limit of 1000.
    const std::string sheet = Sheet(std::string(65 * 1024 * 1024, ' '));
    const support::TempFolder side;
    const std::string bomb = side.Path() + "/bomb.xlsx";
    // Written outside the test's folder, which Check empties and refills, and before the call,
    // since the expected message reads the compressed size from this file.
    support::WriteZip(bomb, DevicesPackage(sheet));
    Check({"zip bomb",
           [&](const std::string& folder) {
               // The refill has already put the example at this path, so the copy must be allowed
               // to overwrite it.
               boost::filesystem::copy_file(bomb, folder + "/book.xlsx",
                                            boost::filesystem::copy_options::overwrite_existing);
           },
           1,
           Failure("Failed to read sheet - Devices. Cannot read xl/worksheets/sheet1.xml: it inflates to " +
                   std::to_string(sheet.size()) + " bytes, more than 1000 times its " + CompressedSheetSize(bomb) +
                   " compressed bytes.")});
}

}  // namespace
}  // namespace reliability
