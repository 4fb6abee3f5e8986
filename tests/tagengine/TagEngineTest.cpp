/*
 * Feeds signal rows to a tag engine and compares the JSON it builds, with its two arrays links and
 * tags. An ordinary row gives two tags, from in to rin and from rout to out; a row of the virtual
 * protocol gives one, from out to rout; a link is added when the row has source cells or its
 * virtual formula quotes topics. The engine may also write cells back into the row, so tests look
 * at the row after the call. Further tests cover value conversion and its failures, slave and
 * command detection and the named copy of the document.
 */
#include "tagengine/TagEngine.h"

#include <gtest/gtest.h>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Members are written in document order and repeated names stay, so comparing the texts is
// stricter than comparing JSON values.
std::string Compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// The expected JSON written readably, in the compact form the engine's
// document serialises to; member order and number-versus-string are kept.
std::string Json(const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and so cannot stand in
    // a function that returns a string.
    EXPECT_FALSE(document.HasParseError()) << rapidjson::GetParseError_En(document.GetParseError()) << " at "
                                           << document.GetErrorOffset() << " in " << text;
    return Compact(document);
}

class TagEngineTest : public testing::Test {
protected:
    std::string Document() { return Compact(engine_.DeviceReferenceGet()); }
    std::string Links() { return Compact(engine_.DeviceReferenceGet()["links"]); }
    std::string Tags() { return Compact(engine_.DeviceReferenceGet()["tags"]); }

    TagEngine engine_;
};

TEST_F(TagEngineTest, FreshDocumentHoldsTwoEmptyArraysInOrder) {
    EXPECT_EQ(Document(), R"({"links":[],"tags":[]})");
    EXPECT_EQ(engine_.FormOutputName(), "tag-engine.json");
}

TEST_F(TagEngineTest, OrdinarySignalWithOptionsAndSuppression) {
    RowMap row{{"device_alias", "d"},
               {"signal_alias", "s"},
               {"protocol", "modbus tcp master"},
               {"signal_name", "Pump"},
               {"min_value", "0"},
               {"max_value", "100"},
               {"threshold_units", "kW"},
               {"integral_threshold_interval", "5"},
               {"absolute_threshold", "2.5"},
               {"integral_threshold", "007"},
               {"enable", "0"},
               {"suppression_values", "0;1, 2"},
               {"suppression_time_ms", "500"}};
    engine_.SignalAdd(row);
    EXPECT_EQ(Document(), Json(R"({"links": [], "tags": [
        {"signal_name": "Pump", "min_value": 0, "max_value": 100, "threshold_units": "kW",
         "integral_threshold_interval": 5, "enable": 0,
         "redis_source_key": "tag/d/s/in", "redis_result_key": "tag/d/s/rin",
         "suppression": {"time_ms": 500, "values": ["0", "1", "2"]}},
        {"signal_name": "Pump", "min_value": 0, "max_value": 100, "threshold_units": "kW",
         "integral_threshold_interval": 5, "absolute_threshold": "2.5", "integral_threshold": 7, "enable": 0,
         "redis_source_key": "tag/d/s/rout", "redis_result_key": "tag/d/s/out",
         "suppression": {"time_ms": 500, "values": ["0", "1", "2"]}}]})"));
}

TEST_F(TagEngineTest, BareRowGetsEnableAndTopicsOnly) {
    // No "protocol" cell: the engine creates it empty and treats the row as ordinary.
    // Suppression values without a time give no suppression.
    RowMap row{{"device_alias", "d"}, {"signal_alias", "s"}, {"suppression_values", "1"}};
    engine_.SignalAdd(row);
    EXPECT_EQ(Tags(), Json(R"([
        {"enable": 1, "redis_source_key": "tag/d/s/in", "redis_result_key": "tag/d/s/rin"},
        {"enable": 1, "redis_source_key": "tag/d/s/rout", "redis_result_key": "tag/d/s/out"}])"));
    EXPECT_EQ(Links(), "[]");
    ASSERT_TRUE(row.Has("protocol"));
    EXPECT_EQ(row.At("protocol"), "");
}

// The same factor is used both ways: 50 on rout becomes 50 * 0.1 = 5 on out, and 5 on in becomes 5
// / 0.1 = 50 on rin.
TEST_F(TagEngineTest, ScaledSignalDividesInwardAndMultipliesOutward) {
    RowMap row{{"device_alias", "d"}, {"signal_alias", "s"}, {"protocol", "p"}, {"multiply", "0.1"}};
    engine_.SignalAdd(row);
    EXPECT_EQ(Tags(), Json(R"([
        {"enable": 1, "redis_source_key": "tag/d/s/in", "redis_result_key": "tag/d/s/rin",
         "math_expression": "(value) / 0.1"},
        {"enable": 1, "redis_source_key": "tag/d/s/rout", "redis_result_key": "tag/d/s/out",
         "math_expression": "value * 0.1"}])"));
}

// Picking out a bit cannot be undone, so the inward tag carries no expression at all.
TEST_F(TagEngineTest, BitSelectOnlyOnTheOutwardTag) {
    RowMap row{{"device_alias", "d"}, {"signal_alias", "s"}, {"protocol", "p"}, {"bit_select", "3"}};
    engine_.SignalAdd(row);
    // The delimiter j is needed because the expression ends in a parenthesis followed by a quote,
    // which would close a plain raw string.
    EXPECT_EQ(Tags(), Json(R"j([
        {"enable": 1, "redis_source_key": "tag/d/s/in", "redis_result_key": "tag/d/s/rin"},
        {"enable": 1, "redis_source_key": "tag/d/s/rout", "redis_result_key": "tag/d/s/out",
         "math_expression": "((value & (1 << 3)) >> 3)"}])j"));
}

// The row's own source pair d0 and s0 comes first, then the pairs found in the formula in reading
// order. The topic search drops raw after the blank, so the link gets tag/d2/s2/out, while the
// formula in the tag keeps the whole text with plain quotes. A virtual row has a single tag, so
// absolute_threshold stands there.
TEST_F(TagEngineTest, VirtualSignalGainsTheQuotedTopicsAsSources) {
    RowMap row{{"device_alias", "v"},
               {"signal_alias", "sum"},
               {"protocol", "virtual"},
               {"source_device_alias", "d0"},
               {"source_signal_alias", "s0"},
               {"signal_name", "Total"},
               {"absolute_threshold", "1"},
               {"math_expression", "\xE2\x80\x9Ctag/d1/s1/out\xE2\x80\x9D + \"tag/d2/s2/out raw\" * 2"}};
    engine_.SignalAdd(row);
    EXPECT_EQ(Document(), Json(R"({
        "links": [{"virtual": true, "target_topic": "tag/v/sum/in",
                   "source_topics": ["tag/d0/s0/out", "tag/d1/s1/out", "tag/d2/s2/out"]}],
        "tags": [{"signal_name": "Total", "absolute_threshold": 1, "enable": 1,
                  "redis_source_key": "tag/v/sum/out", "redis_result_key": "tag/v/sum/rout",
                  "math_expression": "\"tag/d1/s1/out\" + \"tag/d2/s2/out raw\" * 2", "virtual": true}]})"));
    // Later receivers of the row see the added pairs.
    EXPECT_EQ(row.At("source_device_alias"), "d0 d1 d2");
    EXPECT_EQ(row.At("source_signal_alias"), "s0 s1 s2");
}

// Each alias is added behind a blank, even to a cell that was just created empty, which explains
// the leading blank. The link is not affected, because blanks only separate.
TEST_F(TagEngineTest, VirtualSignalWithoutSourceCellsGetsThemCreated) {
    RowMap row{{"device_alias", "v"},
               {"signal_alias", "x"},
               {"protocol", "virtual"},
               {"math_expression", "\"tag/d1/s1/out\" - \"tag/d2/s2/out\""}};
    engine_.SignalAdd(row);
    EXPECT_EQ(row.At("source_device_alias"), " d1 d2");
    EXPECT_EQ(row.At("source_signal_alias"), " s1 s2");
    EXPECT_EQ(Links(), Json(R"([{"virtual": true, "target_topic": "tag/v/x/in",
                                 "source_topics": ["tag/d1/s1/out", "tag/d2/s2/out"]}])"));
}

// The hub hands the engine views of the Signals sheet's rows: the cells the
// engine adds are the sheet's, for the receivers after it.
TEST_F(TagEngineTest, CellsAddedThroughARowViewLandInItsSheet) {
    RowTable sheet{{2, {{"device_alias", "d"}, {"signal_alias", "s"}}},
                   {3,
                    {{"device_alias", "v"},
                     {"signal_alias", "x"},
                     {"protocol", "virtual"},
                     {"math_expression", "\"tag/d/s/out\" * 2"}}}};
    // Each row is a view held by value, so copying it copies no cells and SignalAdd still writes
    // to the sheet.
    for (RowMap row : sheet) {
        engine_.SignalAdd(row, row.Number());
    }
    EXPECT_EQ(sheet, (RowTable{{2, {{"device_alias", "d"}, {"signal_alias", "s"}, {"protocol", ""}}},
                               {3,
                                {{"device_alias", "v"},
                                 {"signal_alias", "x"},
                                 {"protocol", "virtual"},
                                 {"math_expression", "\"tag/d/s/out\" * 2"},
                                 {"source_device_alias", " d"},
                                 {"source_signal_alias", " s"}}}}));
    EXPECT_EQ(Links(),
              Json(R"([{"virtual": true, "target_topic": "tag/v/x/in", "source_topics": ["tag/d/s/out"]}])"));
}

// With no quoted topic the source cells are not even created, and without them no link is made.
// The expression then comes from the factor, as in an ordinary outward tag.
TEST_F(TagEngineTest, VirtualSignalWithoutQuotedTopicsHasNoLink) {
    RowMap row{{"device_alias", "v"}, {"signal_alias", "x"}, {"protocol", "virtual"}, {"multiply", "2"}};
    engine_.SignalAdd(row);
    EXPECT_FALSE(row.Has("source_device_alias"));
    EXPECT_FALSE(row.Has("source_signal_alias"));
    EXPECT_EQ(Document(), Json(R"({"links": [], "tags": [
        {"enable": 1, "redis_source_key": "tag/v/x/out", "redis_result_key": "tag/v/x/rout",
         "math_expression": "value * 2", "virtual": true}]})"));
}

// tag_type and protocol are separate matters: Virtual in tag_type, in exactly this spelling,
// changes the link's target from in to out and its operation from the operation cell to
// tag_job_todo, but the row still gives two tags.
TEST_F(TagEngineTest, LinksOfOrdinaryAndVirtualTags) {
    const struct {
        const char* title;
        RowMap extra;
        const char* link;
    } cases[] = {
        {"virtual tag takes its operation from tag_job_todo and feeds out",
         {{"tag_type", "Virtual"}, {"tag_job_todo", "3"}, {"operation", "set"}},
         R"({"operation": 3, "target_topic": "tag/d/s/out",
             "source_topics": ["tag/m1/a1/out", "tag/m2/a2/out"]})"},
        {"lower-case virtual is an ordinary tag",
         {{"tag_type", "virtual"}, {"tag_job_todo", "3"}, {"operation", "set"}},
         R"({"operation": "set", "target_topic": "tag/d/s/in",
             "source_topics": ["tag/m1/a1/out", "tag/m2/a2/out"]})"},
        {"virtual tag without tag_job_todo has no operation",
         {{"tag_type", "Virtual"}, {"operation", "set"}},
         R"({"target_topic": "tag/d/s/out", "source_topics": ["tag/m1/a1/out", "tag/m2/a2/out"]})"},
        {"ordinary tag without operation", {}, R"({"target_topic": "tag/d/s/in",
             "source_topics": ["tag/m1/a1/out", "tag/m2/a2/out"]})"},
    };
    for (const auto& c : cases) {
        TagEngine engine;
        RowMap row{{"device_alias", "d"},
                   {"signal_alias", "s"},
                   {"protocol", "p"},
                   {"source_device_alias", "m1;m2"},
                   {"source_signal_alias", "a1;a2"}};
        for (const auto& [column, text] : c.extra) {
            row.Emplace(column, text);
        }
        engine.SignalAdd(row);
        const rapidjson::Value& links = engine.DeviceReferenceGet()["links"];
        ASSERT_EQ(links.Size(), 1u) << c.title;
        EXPECT_EQ(Compact(links[0]), Json(c.link)) << c.title;
        EXPECT_EQ(engine.DeviceReferenceGet()["tags"].Size(), 2u) << c.title;
    }
}

// The cells are there, so a link is made, yet cutting them leaves no alias and its source list
// stays empty. Two cells that give no aliases count as paired.
TEST_F(TagEngineTest, SourceCellsOfSeparatorsOnlyGiveAnEmptySourceList) {
    RowMap row{{"device_alias", "d"},
               {"signal_alias", "s"},
               {"protocol", "p"},
               {"source_device_alias", " ;\n,\t"},
               {"source_signal_alias", ";;"}};
    engine_.SignalAdd(row);
    EXPECT_EQ(Links(), Json(R"([{"target_topic": "tag/d/s/in", "source_topics": []}])"));
}

// The first row names tag/d/b/out as a source before the row of signal b has been added, so a link
// may point to a signal that comes later. The third tag is the second row's only one.
TEST_F(TagEngineTest, RowsAppendInArrivalOrder) {
    RowMap first{{"device_alias", "d"},
                 {"signal_alias", "a"},
                 {"protocol", "p"},
                 {"source_device_alias", "d"},
                 {"source_signal_alias", "b"}};
    RowMap second{{"device_alias", "d"}, {"signal_alias", "b"}, {"protocol", "virtual"}};
    engine_.SignalAdd(first);
    engine_.SignalAdd(second);
    EXPECT_EQ(Document(), Json(R"({
        "links": [{"target_topic": "tag/d/a/in", "source_topics": ["tag/d/b/out"]}],
        "tags": [{"enable": 1, "redis_source_key": "tag/d/a/in", "redis_result_key": "tag/d/a/rin"},
                 {"enable": 1, "redis_source_key": "tag/d/a/rout", "redis_result_key": "tag/d/a/out"},
                 {"enable": 1, "redis_source_key": "tag/d/b/out", "redis_result_key": "tag/d/b/rout",
                  "virtual": true}]})"));
}

TEST_F(TagEngineTest, LinkKeepsUpTo255SourcePairsAndRejectsMore) {
    std::string devices;
    std::string signals;
    // Each cell ends in a semicolon, which adds no further alias, so the loop gives exactly 255
    // pairs, from s0 to s254.
    for (int i = 0; i < 255; ++i) {
        devices += "d;";
        signals += "s" + std::to_string(i) + ";";
    }
    RowMap row{{"device_alias", "t"},
               {"signal_alias", "x"},
               {"protocol", "p"},
               {"source_device_alias", devices},
               {"source_signal_alias", signals}};
    engine_.SignalAdd(row);
    const rapidjson::Value& sources = engine_.DeviceReferenceGet()["links"][0]["source_topics"];
    ASSERT_EQ(sources.Size(), 255u);
    EXPECT_STREQ(sources[254].GetString(), "tag/d/s254/out");

    row.Set("source_device_alias", devices + "d");
    row.Set("source_signal_alias", signals + "s255");
    try {
        engine_.SignalAdd(row);
        FAIL() << "256 source pairs accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Signals sheet. Device - t, signal - x. Given 256 source signals, a link holds at most 255.");
    }
}

TEST_F(TagEngineTest, VirtualFormulaQuotingADeviceWithoutSignalIsRejected) {
    // tag/d2/s2 has no suffix, so it names device d2 but no signal: the
    // pairs would shift and feed the link from the wrong topics.
    RowMap row{{"device_alias", "v"},
               {"signal_alias", "x"},
               {"protocol", "virtual"},
               {"math_expression", "\"tag/d1/s1/out\" + \"tag/d2/s2\""}};
    try {
        engine_.SignalAdd(row);
        FAIL() << "unpaired sources accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Signals sheet. Device - v, signal - x. Given different amount of "
                     "source_device_alias and source_signal_alias.");
    }
}

// const has no slash and names neither alias, but a blank is still added to both cells. That makes
// two blanks before d1 and s1, and since both cells are cut at blanks the pairs still match.
TEST_F(TagEngineTest, QuotedTextWithoutAliasesAddsOnlyBlanks) {
    RowMap row{{"device_alias", "v"},
               {"signal_alias", "x"},
               {"protocol", "virtual"},
               {"math_expression", "\"const\" + \"tag/d1/s1/out\""}};
    engine_.SignalAdd(row);
    EXPECT_EQ(row.At("source_device_alias"), "  d1");
    EXPECT_EQ(row.At("source_signal_alias"), "  s1");
    EXPECT_EQ(Links(), Json(R"([{"virtual": true, "target_topic": "tag/v/x/in",
                                 "source_topics": ["tag/d1/s1/out"]}])"));
}

// Only a text made wholly of digits becomes a number: 007 turns into 7, while a sign, point, blank
// or letter keeps the text as a string. 2147483647 is the largest value a 32-bit int holds.
TEST(TagEngineValues, ValueSetByType) {
    const struct {
        std::string text;
        const char* json;
    } cases[] = {
        {"15", "15"},     {"007", "7"},       {"0", "0"},         {"2147483647", "2147483647"},
        {"-5", "\"-5\""}, {"1.5", "\"1.5\""}, {"7.0", "\"7.0\""}, {"0x10", "\"0x10\""},
        {" 1", "\" 1\""}, {"+1", "\"+1\""},   {"a/b", "\"a/b\""},
    };
    rapidjson::Document document;
    for (const auto& c : cases) {
        rapidjson::Value value;
        TagEngine::ValueSetByType(value, c.text, document.GetAllocator());
        EXPECT_EQ(Compact(value), c.json) << c.text;
    }
}

// A second value under the same name is added behind the first and does not overwrite it, so a
// caller that wants a name once must place it once.
TEST(TagEngineValues, PlaceValueAppendsWithoutReplacing) {
    rapidjson::Document document;
    document.SetObject();
    TagEngine::PlaceValue(document, "k", "1", document.GetAllocator());
    TagEngine::PlaceValue(document, "k", "x", document.GetAllocator());
    EXPECT_EQ(Compact(document), R"({"k":1,"k":"x"})");
    EXPECT_EQ(TagEngine::TopicBaseForm("d", "s", "rout"), "tag/d/s/rout");
}

// Cell texts that no conversion accepts end the row with the standard
// conversion failure.
TEST(TagEngineFailures, UnconvertibleCellsThrowStandardConversionErrors) {
    // 2147483648 is one above the largest int and 4294967296 is 2 to the power 32; both consist of
    // digits, so they are taken for numbers and fail in the conversion. The last case needs its
    // source cells, since operation is written to a link.
    const struct {
        const char* title;
        RowMap extra;
        bool outOfRange;  // else invalid_argument
        const char* text;
    } cases[] = {
        {"empty enable", {{"enable", ""}}, false, "stoi"},
        {"enable beyond 32 bits", {{"enable", "2147483648"}}, true, "stoi"},
        {"option of many digits", {{"min_value", "99999999999999999999"}}, true, "stoi"},
        {"empty suppression time", {{"suppression_values", "1"}, {"suppression_time_ms", ""}}, false, "stoi"},
        {"factor not a number", {{"multiply", "abc"}}, false, "stof"},
        {"offset beyond float", {{"add", "1e99"}}, true, "stof"},
        {"link operation beyond 32 bits",
         {{"source_device_alias", "m"}, {"source_signal_alias", "a"}, {"operation", "4294967296"}},
         true,
         "stoi"},
    };
    for (const auto& c : cases) {
        TagEngine engine;
        RowMap row{{"device_alias", "d"}, {"signal_alias", "s"}, {"protocol", "p"}};
        for (const auto& [column, text] : c.extra) {
            row.Emplace(column, text);
        }
        try {
            engine.SignalAdd(row);
            ADD_FAILURE() << c.title << ": no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(c.outOfRange) << c.title;
            EXPECT_STREQ(e.what(), c.text) << c.title;
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.outOfRange) << c.title;
            EXPECT_STREQ(e.what(), c.text) << c.title;
        }
    }
}

// The engine answers from the protocols given to SetProtocolAlias; before that call it knows no
// device, and both questions are answered with false.
TEST(TagEngineProtocols, SlaveAndCommandTests) {
    TagEngine engine;
    EXPECT_FALSE(engine.CheckIfSlave("s"));
    EXPECT_FALSE(engine.CheckIsCommand("m", {{"data_type", "45"}}));

    engine.SetProtocolAlias({{"s104", "iec 60870-5-104 slave"},
                             {"mtcp", "modbus tcp slave"},
                             {"srv", "iec 61850 server"},
                             {"m104", "IEC 60870-5-104 Master"},
                             {"s104up", "IEC 60870-5-104 SLAVE"},
                             {"cli", "iec 61850 client"},
                             {"mb", "modbus tcp master"}});
    // The slave check wants the protocol name in lower case, so s104up is no slave, and it counts
    // an iec 61850 server as one.
    const struct {
        const char* device;
        bool slave;
    } slaves[] = {{"s104", true},    {"mtcp", true}, {"srv", true},     {"m104", false},
                  {"s104up", false}, {"cli", false}, {"unknown", false}};
    for (const auto& c : slaves) {
        EXPECT_EQ(engine.CheckIfSlave(c.device), c.slave) << c.device;
    }

    // For IEC 60870-5-104 devices the number in data_type decides: 45 and 64 count, 044 and 65 do
    // not, and 0064 is read as 64. Text that is not all digits or is too long for a number gives
    // false instead of an exception. For IEC 61850 da_fc decides, in capitals or small letters,
    // and each protocol ignores the other's column. Unlike the slave check, this one takes
    // protocol names in capitals as well.
    const struct {
        const char* device;
        RowMap row;
        bool command;
    } commands[] = {
        {"m104", {{"data_type", "45"}}, true},     {"m104", {{"data_type", "64"}}, true},
        {"m104", {{"data_type", "044"}}, false},   {"m104", {{"data_type", "0064"}}, true},
        {"m104", {{"data_type", "65"}}, false},    {"m104", {{"data_type", "-50"}}, false},
        {"m104", {{"data_type", "50.0"}}, false},  {"m104", {{"data_type", "99999999999999999999"}}, false},
        {"m104", {{"data_type", ""}}, false},      {"m104", {{"da_fc", "CO"}}, false},
        {"s104up", {{"data_type", "50"}}, true},   {"srv", {{"da_fc", "co"}}, true},
        {"cli", {{"da_fc", "CO"}}, true},          {"cli", {{"da_fc", "ST"}}, false},
        {"cli", {{"data_type", "50"}}, false},     {"mb", {{"data_type", "50"}, {"da_fc", "CO"}}, false},
        {"unknown", {{"data_type", "50"}}, false},
    };
    for (const auto& c : commands) {
        EXPECT_EQ(engine.CheckIsCommand(c.device, c.row), c.command) << c.device << " " << c.row;
    }
}

// A slave's expressions are swapped: 10 on in becomes 10 * 2 = 20 on rin, and 20 on rout becomes
// 20 / 2 = 10 on out. Its integral_threshold moves to the tag from in to rin. The command row
// loses the threshold in both tags. The map is set before the rows are added, so it is there when
// their tags are built.
TEST(TagEngineProtocols, FilledMapTurnsSlaveTagsAroundAndShortensCommands) {
    TagEngine engine;
    engine.SetProtocolAlias({{"sl", "iec 60870-5-104 slave"}, {"ma", "iec 60870-5-104 master"}});
    RowMap slave{{"device_alias", "sl"},
                 {"signal_alias", "s"},
                 {"protocol", "iec 60870-5-104 slave"},
                 {"multiply", "2"},
                 {"integral_threshold", "9"}};
    RowMap command{{"device_alias", "ma"},
                   {"signal_alias", "c"},
                   {"protocol", "iec 60870-5-104 master"},
                   {"data_type", "45"},
                   {"integral_threshold", "9"}};
    engine.SignalAdd(slave);
    engine.SignalAdd(command);
    EXPECT_EQ(Compact(engine.DeviceReferenceGet()["tags"]), Json(R"([
        {"integral_threshold": 9, "enable": 1, "redis_source_key": "tag/sl/s/in", "redis_result_key": "tag/sl/s/rin",
         "math_expression": "value * 2"},
        {"enable": 1, "redis_source_key": "tag/sl/s/rout", "redis_result_key": "tag/sl/s/out",
         "math_expression": "(value) / 2"},
        {"enable": 1, "redis_source_key": "tag/ma/c/in", "redis_result_key": "tag/ma/c/rin"},
        {"enable": 1, "redis_source_key": "tag/ma/c/rout", "redis_result_key": "tag/ma/c/out"}])"));
}

}  // namespace

namespace {

// Validation messages name a tag engine entry by its Signals row and aliases,
// which the written document does not carry.
TEST(TagEngineNamed, EveryLinkAndTagCarriesItsRowAndAliasesInTheCopyOnly) {
    TagEngine engine;
    RowMap ordinary{{"device_alias", "d"},
                    {"signal_alias", "s"},
                    {"protocol", "modbus tcp master"},
                    {"source_device_alias", "m"},
                    {"source_signal_alias", "a"}};
    RowMap computed{{"device_alias", "v"},
                    {"signal_alias", "w"},
                    {"protocol", "virtual"},
                    {"math_expression", "\"tag/d/s/out\" * 2"}};
    RowMap unnumbered{{"device_alias", "x"}, {"signal_alias", "y"}, {"protocol", "modbus tcp master"}};
    // The second argument is the row number; the third call leaves it out, and its entries then
    // have no row member in the copy.
    engine.SignalAdd(ordinary, 4);
    engine.SignalAdd(computed, 9);
    engine.SignalAdd(unnumbered);
    // Kept from before the copy is made, to show afterwards that making it changed nothing in the
    // engine's document.
    const std::string written = Compact(engine.DeviceReferenceGet());

    const rapidjson::Document named = engine.NamedDocumentGet();
    // Gives row and aliases as text with a blank behind each part, and a dash for a missing
    // member.
    const auto naming = [](const rapidjson::Value& entry) {
        std::string text;
        for (const char* member : {"row", "device_alias", "signal_alias"}) {
            text += entry.HasMember(member) ? Compact(entry[member]) : "-";
            text += " ";
        }
        return text;
    };
    std::vector<std::string> links;
    for (const auto& link : named["links"].GetArray()) {
        links.push_back(naming(link));
    }
    std::vector<std::string> tags;
    for (const auto& tag : named["tags"].GetArray()) {
        tags.push_back(naming(tag));
    }
    // The third row has no sources and so no link; its two tags follow the two of the first row
    // and the one of the second.
    EXPECT_EQ(links, (std::vector<std::string>{R"(4 "d" "s" )", R"(9 "v" "w" )"}));
    EXPECT_EQ(tags, (std::vector<std::string>{R"(4 "d" "s" )", R"(4 "d" "s" )", R"(9 "v" "w" )", R"(- "x" "y" )",
                                              R"(- "x" "y" )"}));
    EXPECT_EQ(Compact(engine.DeviceReferenceGet()), written);
    EXPECT_EQ(written.find("\"row\""), std::string::npos);
}

}  // namespace
