// --check-schemas: the bundled pack passes; each planted fault is found with
// the file and the JSON pointer of its place.
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "PackFixture.h"
#include "pack/KnownKeywords.h"
#include "support/RunProgram.h"

namespace {

// A copy of the bundled pack in which `from` becomes `to` in `file` (the
// file goes when `to` is null); throws when `from` is not there.
void Plant(const pack::PlantFolder& plant, const std::string& file, const std::string& from, const char* to) {
    const std::string path = plant.Path() + "/schemas/" + file;
    if (to == nullptr) {
        boost::filesystem::remove(path);
        return;
    }
    std::string text = support::ReadFile(path);
    // Only the first occurrence is replaced, so the text must be long enough to reach the intended
    // place first. A lone "{" hits the opening brace of the document.
    const std::string::size_type at = text.find(from);
    // A case whose text has vanished from the schema fails here with a clear reason, instead of
    // running the check on an unchanged pack.
    if (at == std::string::npos) {
        throw std::runtime_error(file + " holds no " + from);
    }
    // The replacement may be longer or shorter than the text it replaces; an empty one deletes it.
    support::WriteTextFile(path, text.replace(at, from.size(), to));
}

// Runs without "-s", so the schemas folder is found by default below the working directory. The
// output is compared whole, so adding a protocol or a schema file to the pack means updating the
// counts here.
TEST(PackCheck, TheBundledPackPasses) {
    const pack::PlantFolder plant;
    const support::ProgramResult run = support::RunProgram({"--check-schemas"}, plant.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Schema pack schemas: 13 protocols, 12 schema files, no findings.\n");
    EXPECT_EQ(run.err, "");
}

// Table test: each case plants one fault in a fresh copy of the pack, runs the check on it and
// looks for the expected finding in the output.
TEST(PackCheck, FindsEachPlantedFaultAtItsPlace) {
    struct Case {
        const char* title;
        // Name inside the schemas folder, without the folder.
        const char* file;
        // Must occur in the file exactly as written, blanks included; it is not used when the file
        // is removed.
        const char* from;
        // Null removes the file, while "" only deletes the matched text.
        const char* to;
        // Any part of the output that identifies the finding; some cases leave out the file or the
        // start of the pointer.
        const char* finding;
    };
    // To add a case, choose text whose first occurrence in the file is the place to break, and
    // give as much of the finding as is needed to tell it from others.
    const Case cases[] = {
        {"misspelt keyword", "Device_schema.json", "\"required\": [\"protocol\"", "\"requried\": [\"protocol\"",
         "schemas/Device_schema.json: /requried: unknown keyword \"requried\"; did you mean \"required\"?"},
        {"misspelt keyword deep in a level", "iec-60870-5-104-slave.json", "\"minimum\"", "\"minimun\"",
         "unknown keyword \"minimun\"; did you mean \"minimum\"?"},
        {"misspelt keyword in a definition", "dnp3-slave.json", "\"title\": \"Binary input\"",
         "\"titel\": \"Binary input\"",
         "schemas/dnp3-slave.json: /definitions/group_1/titel: unknown keyword \"titel\"; did you mean \"title\"?"},
        {"misspelt keyword in a branch", "dnp3-slave.json", "{\"$ref\": \"#/definitions/group_1\"}",
         "{\"$ref\": \"#/definitions/group_1\", \"priorty\": 1}",
         "/oneOf/0/priorty: unknown keyword \"priorty\"; did you mean \"priority\"?"},
        {"rule naming no column", "modbus-tcp-master.json", "\"#port\"", "\"#prot\"",
         "schemas/modbus-tcp-master.json: /properties/links/items/properties/channel_name/rules/2: reference "
         "\"prot\" names no column of the Devices sheet; did you mean \"port\"?"},
        {"alias naming no column", "events-log.json", "\"alias\": \"log_size\"", "\"alias\": \"log_sise\"",
         "schemas/events-log.json: /properties/signals/items/properties/log/alias: alias \"log_sise\" names no "
         "column of the Signals sheet; did you mean \"log_size\"?"},
        {"missing schema file", "dnp3-slave.json", "", nullptr,
         "schemas/Device_schema.json: /properties/paths/dnp3 slave/path: the schema file dnp3-slave.json does not "
         "exist"},
        {"kind 7", "Device_schema.json", "\"dnp3 slave\": {\"type\": 0", "\"dnp3 slave\": {\"type\": 7",
         "schemas/Device_schema.json: /properties/paths/dnp3 slave/type: kind 7 is out of range: 0 (devices), 1 "
         "(links and devices) or 2 (events log)"},
        {"kind as text", "Device_schema.json", "\"virtual\": {\"type\": 0", "\"virtual\": {\"type\": \"0\"",
         "schemas/Device_schema.json: /properties/paths/virtual/type: kind \"0\" is out of range"},
        {"entry without kind", "Device_schema.json", "\"virtual\": {\"type\": 0, ", "\"virtual\": {",
         "schemas/Device_schema.json: /properties/paths/virtual: the entry has no kind (\"type\")"},
        {"tag engine entry with a kind", "Device_schema.json", "\"tag engine\": {\"path\"",
         "\"tag engine\": {\"type\": 0, \"path\"",
         "schemas/Device_schema.json: /properties/paths/tag engine/type: the tag engine's entry names a schema only "
         "and has no kind"},
        {"misspelt keyword in the tag engine's schema", "tag-engine.json", "\"enum\": [0, 1]", "\"enmu\": [0, 1]",
         "unknown keyword \"enmu\"; did you mean \"enum\"?"},
        {"misspelt registry member", "Device_schema.json", "\"path\": \"virtual.json\"", "\"paht\": \"virtual.json\"",
         "schemas/Device_schema.json: /properties/paths/virtual/paht: unknown member \"paht\" of a registry entry; "
         "did you mean \"path\"?"},
        {"schema that is no JSON", "virtual.json", "{", "",
         "schemas/virtual.json: JSON fileschemas/virtual.json is incorrect"},
        {"pattern that does not compile", "events-log.json", "\"pattern\": \"^", "\"pattern\": \"(^",
         "schemas/events-log.json: Invalid regular expression"},
    };
    for (const Case& c : cases) {
        // The loop shares its assertions among all cases, so the title is what tells which one
        // failed.
        SCOPED_TRACE(c.title);
        // A new folder for each case keeps the faults apart; with a shared one, later runs would
        // also report the earlier faults.
        const pack::PlantFolder plant;
        Plant(plant, c.file, c.from, c.to);
        // The folder is given relative to the working directory, which is why the expected
        // findings start with "schemas/" and not with a temporary path.
        const support::ProgramResult run = support::RunProgram({"--check-schemas", "-s", "schemas"}, plant.Path());
        EXPECT_EQ(run.status, 1);
        // A search rather than a comparison, since the output also holds the summary line and may
        // hold further findings.
        EXPECT_NE(run.out.find(c.finding), std::string::npos) << run.out;
        const std::vector<std::string> lines = pack::Lines(run.out);
        // Calling back() on an empty list is undefined, so the test ends here if nothing was
        // printed.
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 matches only at the start of the line. The summary must come last
        // even when there are findings; its counts are left open because they can differ between
        // cases.
        EXPECT_EQ(lines.back().rfind("Schema pack schemas: ", 0), 0u) << lines.back();
    }
}

// Checks the suggestion behind "did you mean": the word must be unknown, its nearest keyword must
// be the expected one, and the distance must be the stated number of edits.
TEST(PackCheck, NearestKeywordIsTheFewestEditsAway) {
    struct Case {
        const char* word;
        const char* nearest;
        std::size_t distance;
    };
    // A swap of two neighbours counts as one edit, so "requried" is 1 away from "required" and not
    // 2. Case matters: "Rules" is unknown and one edit from "rules".
    const Case cases[] = {
        {"requried", "required", 1},     // two neighbours swapped
        {"propertie", "properties", 1},  // one letter short
        {"toUpper", "toupper", 1},
        {"pattern_example", "pattern_examples", 1},
        {"Rules", "rules", 1},
        {"device_partitions", "device_partition", 1},
        {"unique_member", "unique_members", 1},  // the schema engine's own keywords count too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_FALSE(KnownKeywords::IsKnown(c.word));
        EXPECT_EQ(KnownKeywords::Nearest(c.word), c.nearest);
        EXPECT_EQ(KnownKeywords::Distance(c.word, c.nearest), c.distance);
    }
    // From an empty word each letter has to be inserted, which makes 3 for "abc".
    EXPECT_EQ(KnownKeywords::Distance("", "abc"), 3u);
    // Three edits: k becomes s, e becomes i, and g is added at the end.
    EXPECT_EQ(KnownKeywords::Distance("kitten", "sitting"), 3u);
}

}  // namespace
