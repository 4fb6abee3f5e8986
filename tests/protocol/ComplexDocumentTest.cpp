/*
 * Exercises the link and device side of Complex by feeding it rows and comparing the compact JSON
 * it builds, or the text of the error it throws, with exact literals. The schema string decides
 * member order, types and defaults, so editing a schema changes the texts expected from it. Most
 * tests get their object from Make, which checks the paths before a row is added; MakeUnchecked
 * serves where that check is itself tested or comes later. DeviceAdd, FindLink and
 * CheckContainsAlias leave a selected link and device behind, which later assertions read, so the
 * order of calls within a test matters.
 */
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "ComplexFixture.h"
#include "protocol/Factory.h"

namespace {

// These are JSON pointers into a schema, not into the built document, whose paths look like
// /links/1/devices/1. Each one extends the constant above it, so their order has to stay: strings
// at namespace scope are initialised from top to bottom.
const std::string kLinkPath = "/properties/links/items/properties";
const std::string kDevicePath = kLinkPath + "/devices/items/properties";
const std::string kJobPath = kDevicePath + "/jobs/items/properties";
const std::string kTagPath = kJobPath + "/tags/items/properties";

// A row of its own with the cells of `row` and those of `more` whose columns `row` lacks.
RowMap RowWith(const RowMap& row, std::initializer_list<std::pair<std::string_view, std::string_view>> more) {
    // The copy keeps Emplace away from the row passed in, which belongs to a const Case.
    RowMap with = protocol_test::RowCopy(row);
    for (const auto& [column, text] : more) {
        with.Emplace(column, text);
    }
    return with;
}

// The nested levels of a schema, innermost first, each wrapped in its parent.
std::string Level(const std::string& name, const std::string& inner) {
    // The result is a bare member without outer braces, so it can be passed on as the `inner` of
    // another call or joined to a sibling with a comma. An empty `inner` gives a level that exists
    // but declares nothing: Level("jobs", "") ends in "properties": {}.
    return "\"" + name + "\": {\"type\": \"array\", \"items\": {\"properties\": {" + inner + "}}}";
}

// A failure names the outermost level that is missing. With only "channel_name" inside the links,
// the devices, jobs and tags are all absent, yet the message gives the devices path.
TEST_F(ComplexTest, CheckMainPathsRequiresLinksDevicesAndJobsWithTagsUnlessDevicesHaveSignals) {
    const std::string tags = Level("tags", R"("tag_job_todo": {"type": "string"})");
    const std::string signals = Level("signals", R"("signal_alias": {"type": "string"})");
    struct Case {
        std::string properties;  // the members of the schema's root "properties"
        std::string container;   // the chosen container, or "" when the check fails
        std::string message;
    };
    // The third case holds both containers, and its "jobs" has no "tags". On its own such a "jobs"
    // fails, as the fifth case shows, so passing here means that "signals" is preferred and the
    // jobs level is then not required to be complete.
    const Case cases[] = {
        {Level("links", Level("devices", Level("jobs", tags))), "jobs", ""},
        {Level("links", Level("devices", signals)), "signals", ""},
        {Level("links", Level("devices", signals + "," + Level("jobs", ""))), "signals", ""},
        {Level("links", Level("devices", R"("device_alias": {})")), "", "Schema path: " + kJobPath + " not found."},
        {Level("links", Level("devices", Level("jobs", R"("job_todo": {})"))), "",
         "Schema path: " + kTagPath + " not found."},
        {Level("links", R"("channel_name": {})"), "", "Schema path: " + kDevicePath + " not found."},
        {Level("devices", Level("devices", signals)), "", "Schema path: " + kLinkPath + " not found."},
    };
    for (const Case& c : cases) {
        // Make would call CheckMainPaths itself and throw outside the try block below.
        auto complex = MakeUnchecked("{\"properties\": {" + c.properties + "}}");
        if (c.container.empty()) {
            try {
                complex->CheckMainPaths();
                // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
                // still run.
                ADD_FAILURE() << "no failure for " << c.properties;
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), c.message) << c.properties;
            }
        } else {
            EXPECT_NO_THROW(complex->CheckMainPaths()) << c.properties;
            EXPECT_EQ(complex->SignalContainerGet(), c.container) << c.properties;
        }
    }
}

TEST_F(ComplexTest, ConstructionReadsTheSchemaAndStartsAnEmptyLinksArray) {
    auto complex = Make(kJobsSchema);
    EXPECT_EQ(Json(complex->DeviceReferenceGet()), R"({"links":[]})");
    EXPECT_EQ(complex->SignalContainerGet(), "jobs");
    // Addresses are compared, so DeviceArrayGet has to return the array inside the document and
    // not an equal copy. The DeviceCopy test depends on this when it edits a channel name through
    // the returned reference.
    EXPECT_EQ(&complex->DeviceArrayGet(), &complex->DeviceReferenceGet()["links"]);

    // Nothing writes this file, and the error is expected from the constructor, before any path
    // check.
    const std::string missing = folder_.Path() + "/missing.json";
    EXPECT_THROW(Complex(missing, "complex test"), std::runtime_error);
    // The Make above wrote schema1.json: the fixture raises its counter from 0 before using it,
    // and gtest builds a new fixture for each test. The cast below then shows which class the
    // factory chose for this protocol name.
    const std::shared_ptr<Protocol> made = Factory::Create(1, "iec 61850", folder_.Path() + "/schema1.json");
    EXPECT_NE(dynamic_cast<Complex*>(made.get()), nullptr);
    EXPECT_EQ(made->ProtocolGet(), "iec 61850");
    EXPECT_EQ(Json(made->DeviceReferenceGet()), R"({"links":[]})");
}

// The third row returns to link 0 after the second opened link 1, so links are chosen by name and
// not by last use. D3 is then device 1 there, behind D1.
TEST_F(ComplexTest, DevicesShareTheLinkOfTheirChannelNameInRowOrder) {
    auto complex = Make(kJobsSchema);
    struct Row {
        RowMap cells;
        int link;
        int device;
    };
    Row rows[] = {
        {{{"channel_name", "/dev/ttyS1"}, {"device_alias", "D1"}, {"address", "1"}, {"baud", "19200"}}, 0, 0},
        {{{"channel_name", "/dev/ttyS2"}, {"device_alias", "D2"}, {"address", "2"}}, 1, 0},
        {{{"channel_name", "/dev/ttyS1"}, {"device_alias", "D3"}, {"address", "3"}}, 0, 1},
    };
    for (Row& row : rows) {
        complex->DeviceAdd(row.cells);
        EXPECT_EQ(complex->LinkIndexGet(), row.link) << row.cells.At("device_alias");
        EXPECT_EQ(complex->DeviceIndexGet(), row.device) << row.cells.At("device_alias");
        // After each row the working path is expected one level below the devices, at the jobs.
        EXPECT_EQ(complex->WorkingPathGet(), kJobPath);
    }
    // The link keeps the members of its first row.
    EXPECT_EQ(
        Links(*complex),
        R"([{"channel_name":"/dev/ttyS1","baud":19200,"devices":[)"
        R"({"device_alias":"D1","address":1,"jobs":[]},{"device_alias":"D3","address":3,"jobs":[]}]},)"
        R"({"channel_name":"/dev/ttyS2","baud":9600,"devices":[{"device_alias":"D2","address":2,"jobs":[]}]}])");
}

TEST_F(ComplexTest, ARowJoiningALinkGivesItsSettingsOrLeavesThemEmpty) {
    // The settings differ on purpose: "baud" has a default and an alias column, "parity" has a
    // default and is upper-cased, and "mode" has neither, so a link made without a "mode" cell has
    // no such member.
    const char* const schema = R"({"properties": {"links": {"type": "array", "items": {"properties": {
        "channel_name": {"type": "string", "alias": "device"},
        "kind": {"type": "integer", "rules": [2]},
        "baud": {"type": "integer", "default": 9600, "alias": "speed"},
        "parity": {"type": "string", "default": "E", "toupper": true},
        "mode": {"type": "string"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "address": {"type": "integer"},
            "signals": {"type": "array", "items": {"properties": {}}}
        }}}
    }}}}})";
    // Each refused row is row 7 with device D2, so only the column and the two values vary. The
    // column is the one the row used, "speed" and not "baud" when the value came through the
    // alias.
    const std::string clash =
        "Link error. Devices sheet. In row - 7. In link: /dev/ttyS1. In device: D2. In column: ";
    const std::string rule = ". The device rows of one link give the same link settings or leave them empty.";
    struct Case {
        const char* title;
        RowMap first;         // makes the link, in row 3
        RowMap second;        // joins it, in row 7
        std::string message;  // empty when the second row is taken
    };
    // Values are compared as the schema stores them, not as typed: "04800" equals 4800, and "o"
    // equals "O". A default counts as the link's value too, so "n" clashes with the E that the
    // first row never gave. The message still quotes the second row's own text, a small n.
    const Case cases[] = {
        {"the same values", {{"baud", "4800"}, {"parity", "N"}}, {{"baud", "4800"}, {"parity", "N"}}, ""},
        {"settings left empty", {{"baud", "4800"}, {"mode", "RTU"}}, {}, ""},
        {"the same value typed otherwise",
         {{"baud", "4800"}, {"parity", "o"}},
         {{"baud", "04800"}, {"parity", "O"}},
         ""},
        {"another value",
         {{"baud", "4800"}},
         {{"baud", "19200"}},
         clash + "baud. Provided value: 19200. The link made in row - 3 has 4800" + rule},
        {"another value than the default the first row left",
         {},
         {{"parity", "n"}},
         clash + "parity. Provided value: n. The link made in row - 3 has E" + rule},
        {"a value through the alias column",
         {{"baud", "4800"}},
         {{"speed", "1200"}},
         clash + "speed. Provided value: 1200. The link made in row - 3 has 4800" + rule},
        {"a value the link does not have",
         {},
         {{"mode", "ASCII"}},
         clash + "mode. Provided value: ASCII. The link made in row - 3 has no value" + rule},
    };
    for (const Case& c : cases) {
        auto complex = Make(schema);
        // Both rows give the channel name through its alias column "device", so joining the link
        // depends on that alias as well.
        RowMap first = RowWith(c.first, {{"device", "/dev/ttyS1"}, {"device_alias", "D1"}, {"address", "1"}});
        RowMap second = RowWith(c.second, {{"device", "/dev/ttyS1"}, {"device_alias", "D2"}, {"address", "2"}});
        complex->DeviceAdd(first, 3);
        // Taken after the first row, so that a refused second row can be shown to leave neither a
        // D2 device nor a changed setting behind.
        const std::string before = Links(*complex);
        try {
            complex->DeviceAdd(second, 7);
            // Reached only when nothing was thrown. In a case that should fail the message is not
            // empty, so the comparison reports it.
            EXPECT_EQ(c.message, "") << c.title;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.message) << c.title;
            EXPECT_EQ(Links(*complex), before) << c.title;
        }
    }
}

TEST_F(ComplexTest, ADeviceWithoutChannelNameGoesToTheFirstLinkOrFailsWithoutOne) {
    auto complex = Make(kJobsSchema);
    // The same row is refused while there is no link and accepted once there are two.
    RowMap lone{{"device_alias", "D0"}};
    try {
        complex->DeviceAdd(lone);
        ADD_FAILURE() << "a device without any link was added";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Required value for device D0: Device or Ip/Bind address is missing.");
    }
    // The refused device must not leave an empty link behind.
    EXPECT_EQ(Links(*complex), "[]");

    RowMap first{{"channel_name", "A"}, {"device_alias", "D1"}};
    RowMap second{{"channel_name", "B"}, {"device_alias", "D2"}};
    complex->DeviceAdd(first);
    complex->DeviceAdd(second);
    // Link 1 was used last, so index 0 shows that the row goes to the first link and not to the
    // selected one. D1 is already there, which makes D0 device 1.
    complex->DeviceAdd(lone);
    EXPECT_EQ(complex->LinkIndexGet(), 0);
    EXPECT_EQ(complex->DeviceIndexGet(), 1);
    // "address" is absent because the row has no such cell and the schema gives no default.
    EXPECT_EQ(Json(complex->DeviceArrayGet()[0]["devices"][1]), R"({"device_alias":"D0","jobs":[]})");
}

TEST_F(ComplexTest, ANumericChannelNameIsMatchedByItsTextAndOtherKindsAreRefused) {
    auto complex = Make(R"({"properties": {"links": {"items": {"properties": {
        "channel_name": {"type": "integer"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "signals": {"type": "array", "items": {"properties": {}}}
        }}}
    }}}}})");
    // The schema makes "channel_name" an integer, so the link stores the number 5 while the row
    // holds the text "5". The third row has to find link 0 across that difference instead of
    // opening a third link.
    RowMap rows[] = {{{"channel_name", "5"}, {"device_alias", "D1"}},
                     {{"channel_name", "7"}, {"device_alias", "D2"}},
                     {{"channel_name", "5"}, {"device_alias", "D3"}}};
    for (RowMap& row : rows) {
        complex->DeviceAdd(row);
    }
    EXPECT_EQ(Links(*complex), R"([{"channel_name":5,"devices":[{"device_alias":"D1","signals":[]},)"
                               R"({"device_alias":"D3","signals":[]}]},)"
                               R"({"channel_name":7,"devices":[{"device_alias":"D2","signals":[]}]}])");

    // The cell holds the four letters null, and the message asks for a text or a number, so this
    // value cannot name a link.
    RowMap null{{"channel_name", "null"}, {"device_alias", "D4"}};
    try {
        complex->DeviceAdd(null);
        ADD_FAILURE() << "a null channel name was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid channel_name for device D4: a text or a number is required.");
    }
    EXPECT_EQ(complex->DeviceArrayGet().Size(), 2u);
}

TEST_F(ComplexTest, FindLinkAndCheckContainsAliasSelectTheFirstMatchInDocumentOrder) {
    auto complex = Make(kJobsSchema);
    RowMap rows[] = {{{"channel_name", "A"}, {"device_alias", "A1"}},
                     {{"channel_name", "A"}, {"device_alias", "A2"}},
                     {{"channel_name", "B"}, {"device_alias", "B1"}},
                     {{"channel_name", "B"}, {"device_alias", "TWICE"}},
                     {{"channel_name", "B"}, {"device_alias", "B3"}}};
    for (RowMap& row : rows) {
        complex->DeviceAdd(row);
    }

    complex->FindLink("B");
    EXPECT_EQ(complex->LinkIndexGet(), 1);
    // An unknown name resets the link index to -1, unlike a miss in CheckContainsAlias, which
    // keeps the earlier selection.
    complex->FindLink("C");
    EXPECT_EQ(complex->LinkIndexGet(), -1);

    ASSERT_TRUE(complex->CheckContainsAlias("B1"));
    EXPECT_EQ(complex->LinkIndexGet(), 1);
    EXPECT_EQ(complex->DeviceIndexGet(), 0);
    // Aliases are matched exactly: "b1" differs in case, and "A" is a channel name, not a device
    // alias.
    EXPECT_FALSE(complex->CheckContainsAlias("b1"));
    EXPECT_FALSE(complex->CheckContainsAlias("A"));
    EXPECT_EQ(complex->LinkIndexGet(), 1);  // a miss keeps the selection
    EXPECT_EQ(complex->DeviceIndexGet(), 0);

    // A second TWICE on the first link comes first in document order, though it came later.
    RowMap again{{"channel_name", "A"}, {"device_alias", "TWICE"}};
    // Link A already holds A1 and A2, so this device gets index 2, the value expected at the end.
    complex->DeviceAdd(again);
    RowMap third{{"channel_name", "B"}, {"device_alias", "TWICE"}};
    // Adding to B moves the selection to link 1, so the link index 0 expected below comes from the
    // lookup and not from an earlier add.
    complex->DeviceAdd(third);
    ASSERT_TRUE(complex->CheckContainsAlias("TWICE"));
    EXPECT_EQ(complex->LinkIndexGet(), 0);
    EXPECT_EQ(complex->DeviceIndexGet(), 2);
}

TEST_F(ComplexTest, WorkingAndDevicePathsFollowTheLevels) {
    auto complex = Make(kJobsSchema);
    // The depths start at -1 for the schema's root properties, hence the depth + 1 when indexing.
    const std::string schemaPaths[] = {"/properties", kLinkPath, kDevicePath, kJobPath, kTagPath};
    for (int depth = -1; depth <= 3; ++depth) {
        complex->SetWorkingPath(depth);
        EXPECT_EQ(complex->WorkingPathGet(), schemaPaths[depth + 1]) << depth;
    }

    RowMap rows[] = {{{"channel_name", "A"}, {"device_alias", "A1"}},
                     {{"channel_name", "B"}, {"device_alias", "B1"}},
                     {{"channel_name", "B"}, {"device_alias", "B2"}}};
    for (RowMap& row : rows) {
        complex->DeviceAdd(row);
    }
    // B2 was added last, so link 1 and device 1 are selected. Depths here are one higher than for
    // SetWorkingPath: links are 1 instead of 0, and 0 is the document root. The jobs and tags
    // parts carry no index.
    const std::string documentPaths[] = {"", "/links/1", "/links/1/devices/1", "/links/1/devices/1/jobs",
                                         "/links/1/devices/1/jobs/tags"};
    for (int depth = 0; depth <= 4; ++depth) {
        EXPECT_EQ(complex->CurrentDevicePath(depth), documentPaths[depth]) << depth;
    }
}

TEST_F(ComplexTest, DeviceCopyAppendsIndependentCopiesThatLookupsFind) {
    auto combined = MakeUnchecked(kJobsSchema);
    {
        // The source is destroyed at the end of this block, before the combined document is read.
        // A copy that still pointed into the source's memory would not survive that.
        auto source = Make(kJobsSchema);
        RowMap rows[] = {{{"channel_name", "A"}, {"device_alias", "A1"}},
                         {{"channel_name", "B"}, {"device_alias", "B1"}}};
        for (RowMap& row : rows) {
            source->DeviceAdd(row);
        }
        for (const rapidjson::Value& link : source->DeviceArrayGet().GetArray()) {
            combined->DeviceCopy(link);
        }
        // A device of a device-list document is copied as it is, and holds no devices.
        rapidjson::Document device;
        device.Parse(R"({"device_alias": "S1", "signals": []})");
        combined->DeviceCopy(device);
        // Editing the source after the copy shows that the two share no value: "A" is still
        // expected in the combined document.
        source->DeviceArrayGet()[0]["channel_name"].SetString("changed");
    }
    EXPECT_EQ(Links(*combined), R"([{"channel_name":"A","baud":9600,"devices":[{"device_alias":"A1","jobs":[]}]},)"
                                R"({"channel_name":"B","baud":9600,"devices":[{"device_alias":"B1","jobs":[]}]},)"
                                R"({"device_alias":"S1","signals":[]}])");

    ASSERT_TRUE(combined->CheckContainsAlias("B1"));
    EXPECT_EQ(combined->LinkIndexGet(), 1);
    EXPECT_EQ(combined->DeviceIndexGet(), 0);
    // S1 lies among the links and has no "devices" array, so a search through the devices of each
    // link passes over it.
    EXPECT_FALSE(combined->CheckContainsAlias("S1"));
    combined->FindLink("B");
    EXPECT_EQ(combined->LinkIndexGet(), 1);

    // Copying and lookups worked without this check; it runs now because DeviceAdd follows, and
    // the object came from MakeUnchecked.
    combined->CheckMainPaths();
    RowMap joining{{"channel_name", "B"}, {"device_alias", "B2"}};
    combined->DeviceAdd(joining);
    EXPECT_EQ(combined->LinkIndexGet(), 1);
    EXPECT_EQ(combined->DeviceIndexGet(), 1);
}

TEST_F(ComplexTest, ADocumentWithoutLinksArrayIsRefusedByEveryOperationThatNeedsIt) {
    auto complex = Make(kJobsSchema);
    RowMap row{{"channel_name", "A"}, {"device_alias", "A1"}};
    complex->DeviceAdd(row);
    // The member stays but becomes an empty object, so the operations below meet a "links" of the
    // wrong type, not a missing one.
    complex->DeviceReferenceGet()["links"].SetObject();

    EXPECT_FALSE(complex->CheckContainsAlias("A1"));
    complex->FindLink("A");
    // -2 tells that there is no array to search, while -1 means that the array has no such link.
    EXPECT_EQ(complex->LinkIndexGet(), -2);
    // Only std::runtime_error is turned into text; an exception of another type would escape and
    // fail the test.
    const auto message = [](auto operation) {
        try {
            operation();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    RowMap next{{"channel_name", "A"}, {"device_alias", "A2"}};
    EXPECT_EQ(message([&] { complex->DeviceAdd(next); }),
              "Missing communication parameters (Serial port or Ip/Bind address) for A2 device");
    EXPECT_EQ(message([&] { complex->DeviceArrayGet(); }), "links is not an array.");
    EXPECT_EQ(message([&] { complex->DeviceCopy(rapidjson::Value(rapidjson::kObjectType)); }),
              "Failed to move device.");
    EXPECT_EQ(message([&] { complex->SeparateDevices(); }), "Separate devices is unsupported for complex schemas.");
}

}  // namespace
