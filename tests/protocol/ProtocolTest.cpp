/*
 * Pins down how Protocol reads and writes JSON files, searches documents by key, and derives
 * output names and folders from schema annotations. Tests that need a file on disk or a Standard
 * instance use the fixture; the others call static functions on parsed text. Where an instance is
 * needed, its document is filled by parsing JSON straight into the reference it hands out, so no
 * rows have to be added first. Written text is checked against literals and against RapidJSON's
 * PrettyWriter set to an indent of four spaces.
 */
#include "protocol/Protocol.h"

#include "ProtocolTestSupport.h"
#include "protocol/JsonFile.h"

#include <boost/filesystem.hpp>
#include <rapidjson/prettywriter.h>
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using protocol_test::Compact;
using protocol_test::Parse;

class ProtocolTest : public ::testing::Test {
protected:
    protocol_test::SchemaFolder folder_;
};

/// What Protocol::JSONWrite writes for `document`.
std::string Written(const rapidjson::Value& document) {
    std::ostringstream out;
    Protocol::JSONWrite(document, out);
    return out.str();
}

TEST_F(ProtocolTest, JSONReadReportsMissingAndIncorrectFiles) {
    // The directory gets the very path that the "folder" case below forms from its name, so
    // JSONRead meets something that exists but holds no readable text.
    boost::filesystem::create_directory(folder_.Path() + "/folder.json");
    const struct {
        const char* what;
        const char* content;  // null: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"folder", ""},  // opens, but cannot be read
        {"empty", ""},
        {"blanks only", "  \n"},
        {"two texts", "{} {}"},
        {"malformed", "{\"a\": }"},
        {"trailing comma", "[1, 2,]"},
        {"comment", "{} // note"},
        {"NaN", "[NaN]"},
    };
    for (const auto& c : cases) {
        const std::string path = folder_.Path() + "/" + c.what + ".json";
        // The directory test keeps the helper from writing a file over the folder made above. Its
        // content is still non-null, so the case expects "is incorrect" and not "not found".
        if (c.content != nullptr && !boost::filesystem::is_directory(path)) {
            support::WriteTextFile(path, c.content);
        }
        const std::string expected =
            c.content == nullptr ? "JSON file " + path + " not found." : "JSON file" + path + " is incorrect";
        try {
            Protocol::JSONRead(path);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), expected) << c.what;
        }
    }
}

TEST_F(ProtocolTest, JSONReadParsesOneTextWithTrailingWhiteSpace) {
    // Members keep the order of the text, `b` before `a`, and are not sorted. Line ends after the
    // value are accepted, unlike the second value in the "two texts" case above.
    const rapidjson::Document document = Protocol::JSONRead(folder_.Write("{\"b\": [1, \"x\"], \"a\": null}\n\n"));
    EXPECT_EQ(Compact(document), R"({"b":[1,"x"],"a":null})");
}

TEST(ProtocolWriteTest, JSONWriteProducesThePrettyFormat) {
    const rapidjson::Document document = Parse(R"({
        "zeta": "quote \" slash / back \\ tab \t line \n bell \u0001 umlaut \u00fc",
        "alpha": -12,
        "devices": [{"signals": [], "extra": {}}, null, true],
        "nested": {"inner": {"deep": 2147483647}}
    })");
    EXPECT_EQ(Written(document),
              "{\n"
              "    \"zeta\": \"quote \\\" slash / back \\\\ tab \\t line \\n bell \\u0001 umlaut \xc3\xbc\",\n"
              "    \"alpha\": -12,\n"
              "    \"devices\": [\n"
              "        {\n"
              "            \"signals\": [],\n"
              "            \"extra\": {}\n"
              "        },\n"
              "        null,\n"
              "        true\n"
              "    ],\n"
              "    \"nested\": {\n"
              "        \"inner\": {\n"
              "            \"deep\": 2147483647\n"
              "        }\n"
              "    }\n"
              "}");
}

TEST(ProtocolWriteTest, JSONWriteOfADocumentLargerThanItsOutputBlockIsThePrettyWritersText) {
    // Strings longer than a block in their escaped form, and many small values around them.
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    std::string controls;
    // The characters cycle through 0 to 31. Five of them have short escapes of two bytes and the
    // other 27 take six, so a cycle gives 5 * 2 + 27 * 6 = 172 bytes, and the 1250 cycles give
    // 215000 bytes for this one string.
    for (int i = 0; i < 40000; ++i) {
        controls += static_cast<char>(i % 32);
    }
    document.AddMember("controls", rapidjson::Value(controls, allocator), allocator);
    rapidjson::Value list(rapidjson::kArrayType);
    for (int i = 0; i < 30000; ++i) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("n", i - 15000, allocator);
        // Zero to six quotes, each written as two bytes, vary the entry length, so the edges of
        // the output blocks fall at changing places within the entries.
        entry.AddMember("s", rapidjson::Value(std::string(i % 7, '"'), allocator), allocator);
        list.PushBack(entry, allocator);
    }
    document.AddMember("list", list, allocator);
    document.AddMember("plain", rapidjson::Value(std::string(200000, 'x'), allocator), allocator);

    rapidjson::StringBuffer expected;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(expected);
    writer.SetIndent(' ', 4);
    document.Accept(writer);

    const std::string written = Written(document);
    // Guards the test itself: if the document were cut down to less than 1 MiB, it might no longer
    // exercise the change from block to block.
    EXPECT_GT(written.size(), std::size_t{1} << 20);
    // A plain comparison in EXPECT_TRUE keeps a failure from printing both texts of over a
    // megabyte. Comparing with a C string works here because control characters are escaped, so
    // the expected text contains no NUL.
    EXPECT_TRUE(written == expected.GetString()) << "the written text differs from the pretty writer's";
}

// Every byte value, in a member name and in a string, is written as RapidJSON's
// own pretty writer writes it: its escapes for quote, backslash and control
// characters (NUL included), every other byte as it is.
TEST(ProtocolWriteTest, JSONWriteWritesEveryByteAsThePrettyWriterDoes) {
    std::string everyByte;
    for (int c = 0; c < 256; ++c) {
        everyByte += static_cast<char>(c);
    }
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    // The string is copied with its length, so the NUL at its start does not end it. The bytes
    // from 0x80 up do not form valid UTF-8 in this order; RapidJSON's writer does not check that
    // by default and passes them through.
    document.AddMember(rapidjson::Value(everyByte, allocator), rapidjson::Value(everyByte, allocator), allocator);

    rapidjson::StringBuffer expected;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(expected);
    writer.SetIndent(' ', 4);
    document.Accept(writer);
    EXPECT_EQ(Written(document), std::string(expected.GetString(), expected.GetSize()));
}

TEST(ProtocolWriteTest, JSONWriteWritesAnEmptyRootAsBraces) {
    EXPECT_EQ(Written(Parse("{}")), "{}");
}

TEST(ProtocolWriteTest, JSONWriteRefusesARootThatIsNoObjectBeforeWritingAnything) {
    // Only the kind of the root matters: an empty array is refused, while the empty object of the
    // previous test is written.
    for (const char* root : {"[]", "null", "\"text\""}) {
        std::ostringstream out;
        try {
            Protocol::JSONWrite(Parse(root), out);
            ADD_FAILURE() << root << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Object is empty") << root;
        }
        // The check of the root has to come before the first output, so that a refused document
        // leaves the stream untouched.
        EXPECT_EQ(out.str(), "") << root;
    }
}

// The output folder begins the largest files first by this estimate: it stays
// near the written length, also for long arrays of which it reads a few elements.
TEST(ProtocolWriteTest, TextSizeEstimateIsNearTheWrittenLength) {
    rapidjson::Document plant(rapidjson::kObjectType);
    auto& allocator = plant.GetAllocator();
    rapidjson::Value devices(rapidjson::kArrayType);
    for (int d = 0; d < 300; ++d) {
        rapidjson::Value signals(rapidjson::kArrayType);
        // Devices hold 20 to 26 signals, so the array elements differ in length and an estimate
        // from a few of them cannot simply be exact.
        for (int s = 0; s < 20 + d % 7; ++s) {
            rapidjson::Value signal(rapidjson::kObjectType);
            signal.AddMember("tag", rapidjson::Value("signal-" + std::to_string(d * 100 + s), allocator), allocator);
            signal.AddMember("address", 40000 + s, allocator);
            signal.AddMember("scaled", s % 2 == 0, allocator);
            signals.PushBack(signal, allocator);
        }
        rapidjson::Value device(rapidjson::kObjectType);
        device.AddMember("alias", rapidjson::Value("device-" + std::to_string(d), allocator), allocator);
        device.AddMember("signals", signals, allocator);
        devices.PushBack(device, allocator);
    }
    plant.AddMember("devices", devices, allocator);
    const rapidjson::Document small = Parse(R"({"a": "some text", "b": {"c": [1, 2, 3], "d": ["x", "yy"]}})");
    const rapidjson::Value* const documents[] = {&plant, &small};
    for (const rapidjson::Value* document : documents) {
        const double written = static_cast<double>(Written(*document).size());
        const double estimate = static_cast<double>(JsonFile::TextSizeEstimate(*document));
        // The estimate may be off by a factor of 1.25 either way: for 1000 written bytes it must
        // lie between 800 and 1250.
        EXPECT_GT(estimate, 0.8 * written) << written;
        EXPECT_LT(estimate, 1.25 * written) << written;
    }
}

TEST(ProtocolQueryTest, FindInDocumentReturnsTheFirstNonEmptyStringOrNumberDepthFirst) {
    const rapidjson::Document document = Parse(R"({
        "links": [{"devices": [{"protocol": ""}, {"protocol": true}, {"other": {"protocol": 7}}]}],
        "protocol": "later",
        "name": "top"
    })");
    // The search goes into `links` first because it comes first. It passes over the empty string
    // and the boolean and finds 7 inside `other`, so the "later" at the top level is not reached
    // although it is nested less deeply.
    EXPECT_EQ(Protocol::FindInDocument(document, "protocol", ""), "7");
    EXPECT_EQ(Protocol::FindInDocument(document, "name", ""), "top");
    EXPECT_EQ(Protocol::FindInDocument(document, "missing", ""), "");
    // The name `value` was found under counts: a scalar found as the key is the result.
    EXPECT_EQ(Protocol::FindInDocument(document["name"], "name", "name"), "top");
    // Without the name it was found under, the same scalar matches nothing.
    EXPECT_EQ(Protocol::FindInDocument(document["name"], "name", ""), "");
    // Array elements have no name of their own, so only the empty key finds them.
    EXPECT_EQ(Protocol::FindInDocument(Parse(R"({"key": ["a", "b"]})"), "key", ""), "");
    // With the empty key the elements themselves match; `true` and the empty string are passed
    // over, which leaves "a" as the first result.
    EXPECT_EQ(Protocol::FindInDocument(Parse(R"({"key": [true, "", "a", "b"]})"), "", ""), "a");
}

TEST(ProtocolQueryTest, ObjectValueAsStringGivesTheTextOfScalars) {
    // Integers keep all their digits up to the largest unsigned 64-bit value. Numbers with a
    // fraction or an exponent are doubles and get six decimals, so 1e2 gives "100.000000". Null,
    // objects and arrays have no text and give an empty string.
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {"false", "false"},
        {"true", "true"},
        {"\"/dev/ttyS1\"", "/dev/ttyS1"},
        {"-5", "-5"},
        {"4294967295", "4294967295"},
        {"-9000000000", "-9000000000"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.5", "1.500000"},
        {"1e2", "100.000000"},
        {"null", ""},
        {"{\"a\": 1}", ""},
        {"[1]", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Protocol::ObjectValueAsString(Parse(c.json)), c.text) << c.json;
    }
}

TEST(ProtocolQueryTest, FindDeviceSeparatorJoinsTheNamedMembers) {
    const rapidjson::Document device = Parse(R"({"device": "/dev/ttyS1", "address": 3, "flag": false})");
    // The values are joined in the order of the separator list, not of the device, and with
    // nothing between them: "/dev/ttyS1" and 3 give "/dev/ttyS13". Names the device lacks and list
    // entries that are not strings add nothing.
    const struct {
        const char* separator;
        const char* key;
    } cases[] = {
        {R"(["device", "address"])", "/dev/ttyS13"},
        {R"(["address", "device"])", "3/dev/ttyS1"},
        {R"([])", ""},
        {R"(["missing", 5, null, "flag"])", "false"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Protocol::FindDeviceSeparator(Parse(c.separator), device), c.key) << c.separator;
    }
}

TEST_F(ProtocolTest, IsPoolerProtocolReadsTheFirstProtocolMemberAsA32BitInteger) {
    // A leading number is enough: " 12abc" counts as 12, with the blank skipped and the letters
    // ignored. Text without leading digits, a number beyond 32 bits and a document without the
    // member all give false.
    const struct {
        const char* document;
        bool pooler;
    } cases[] = {
        {R"({"devices": [{"protocol": 7}]})", true},
        {R"({"devices": [{"protocol": "7"}]})", true},
        {R"({"devices": [{"protocol": " 12abc"}]})", true},
        {R"({"devices": [{"protocol": "-3"}]})", true},
        {R"({"devices": [{"protocol": "modbus"}]})", false},
        {R"({"devices": [{"protocol": "99999999999"}]})", false},
        {R"({"devices": [{"name": "x"}]})", false},
        {R"({"devices": [{"protocol": ""}, {"protocol": "5"}]})", true},      // empty is passed over
        {R"({"devices": [{"protocol": "rtu"}, {"protocol": "5"}]})", false},  // first found decides
    };
    const auto standard = folder_.MakeStandard("{}");
    for (const auto& c : cases) {
        // Parsing replaces the previous content of the document, so one instance can serve all
        // cases.
        standard->DeviceReferenceGet().Parse(c.document);
        EXPECT_EQ(standard->IsPoolerProtocol(), c.pooler) << c.document;
    }
}

TEST_F(ProtocolTest, RequiresSeparateAndOutputFolderGetReadTheSchemaAnnotations) {
    // For the partition the mere presence of the member counts, even when it is null. The folder
    // must be a string and gets a slash appended, so an empty string gives "/", while a number or
    // a missing member gives an empty result. A schema whose root is an array is treated as having
    // neither.
    const struct {
        const char* schema;
        bool separate;
        const char* folder;
    } cases[] = {
        {R"({})", false, ""},
        {R"({"device_partition": null, "output_folder": "modbus"})", true, "modbus/"},
        {R"({"device_partition": ["device"], "output_folder": 5})", true, ""},
        {R"({"device_partition": "device", "output_folder": ""})", true, "/"},
        {R"([1, 2])", false, ""},
    };
    for (const auto& c : cases) {
        const auto standard = folder_.MakeStandard(c.schema);
        EXPECT_EQ(standard->RequiresSeparate(), c.separate) << c.schema;
        EXPECT_EQ(standard->OutputFolderGet(), c.folder) << c.schema;
    }
}

TEST_F(ProtocolTest, FormOutputNameJoinsTheFormatPartsOrFallsBackToTheProtocolName) {
    // A part beginning with "#" names a member to look up in the document, other strings are taken
    // literally, and parts that are not strings are skipped. Only the text from the last slash on
    // remains, and blanks and dots become hyphens: "a/b/c" with the name "v 1.2" gives "/cv-1-2".
    // When the parts yield nothing, or the format is no list, the protocol name is used with the
    // same replacement.
    const struct {
        const char* format;  // the schema's "output_format" member, or empty for none
        const char* protocol;
        const char* document;
        const char* name;
    } cases[] = {
        {"", "modbus tcp", R"({"devices": []})", "modbus-tcp.json"},
        {"", "iec.104", R"({"devices": []})", "iec-104.json"},
        {R"(["#device"])", "modbus rtu", R"({"devices": [{"device": "/dev/ttyS1"}]})", "/ttyS1.json"},
        {R"(["dev_", "#address"])", "x", R"({"devices": [{"address": 5}]})", "dev_5.json"},
        {R"(["#missing"])", "dnp3 slave", R"({"devices": [{"address": 5}]})", "dnp3-slave.json"},
        {R"(["#missing", "fixed"])", "x", R"({"devices": []})", "fixed.json"},
        {R"(["a/b/c", 5, "#name"])", "x", R"({"name": "v 1.2"})", "/cv-1-2.json"},
        {R"("#device")", "plain", R"({"devices": [{"device": "/dev/ttyS1"}]})", "plain.json"},
        {R"([])", "empty list", R"({})", "empty-list.json"},
    };
    for (const auto& c : cases) {
        // An empty format leaves the member out of the schema altogether, which is a different
        // case from the empty list `[]` in the last row.
        const std::string schema = *c.format == '\0' ? "{}" : std::string(R"({"output_format": )") + c.format + "}";
        const auto standard = folder_.MakeStandard(schema, c.protocol);
        standard->DeviceReferenceGet().Parse(c.document);
        EXPECT_EQ(standard->FormOutputName(), c.name) << c.format << " / " << c.protocol;
    }
}

}  // namespace
