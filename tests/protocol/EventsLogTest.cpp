/*
 * Drives an EventsLog from rows to its JSON document and checks what it reports for a schema
 * without the signals path and for operations meant for devices. The tests write a schema through
 * the fixture, build the log from the resulting path, and then compare compact JSON or exception
 * messages. The messages are compared in full, so a change of wording alone makes a test fail.
 */
#include "protocol/EventsLog.h"

#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using protocol_test::Compact;

// The declared type decides how a cell is stored: `log` is an integer, so the row text "1" becomes
// the number 1, while `signal_alias` stays a string.
const char kSchema[] = R"({"properties": {"signals": {"items": {"properties": {
    "signal_alias": {"type": "string"},
    "log": {"type": "integer"}
}}}}})";

class EventsLogTest : public ::testing::Test {
protected:
    EventsLog Make(const std::string& schema = kSchema) const {
        return EventsLog(folder_.Write(schema), "events-log-1");
    }

    protocol_test::SchemaFolder folder_;
};

TEST_F(EventsLogTest, EntriesFollowTheRowsAndAnEmptyRowStillAddsOne) {
    EventsLog log = Make();
    EXPECT_EQ(Compact(log.DeviceReferenceGet()), R"({"signals":[]})");
    // A column the schema does not declare is dropped, so the middle row yields `{}`. A declared
    // column missing from a row yields no member rather than a null, as in the third entry.
    RowMap rows[] = {{{"signal_alias", "s1"}, {"log", "1"}}, {{"unrelated", "x"}}, {{"signal_alias", "s2"}}};
    for (RowMap& row : rows) {
        log.SignalAdd(row);
    }
    EXPECT_EQ(Compact(log.DeviceReferenceGet()),
              R"({"signals":[{"signal_alias":"s1","log":1},{},{"signal_alias":"s2"}]})");
    EXPECT_EQ(log.FormOutputName(), "events-log-1.json");
}

TEST_F(EventsLogTest, CheckMainPathsNamesTheSchemaAndTheMissingPath) {
    EventsLog good = Make();
    EXPECT_NO_THROW(good.CheckMainPaths());
    EventsLog bad = Make(R"({"properties": {"signals": {}}})");
    try {
        bad.CheckMainPaths();
        // ADD_FAILURE records the failure without throwing, so the test goes on to the checks
        // below.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "In schema: " + bad.SchemaPathGet() +
                                    ". Schema path: /properties/signals/items/properties not found.");
    }
    RowMap row = {{"signal_alias", "s1"}};
    EXPECT_THROW(bad.SignalAdd(row), std::runtime_error);  // the building error of the missing path
    // The refused row must leave no partly built entry behind.
    EXPECT_EQ(Compact(bad.DeviceReferenceGet()), R"({"signals":[]})");
}

TEST_F(EventsLogTest, DeviceOperationsAreRefusedAndChangeNothing) {
    EventsLog log = Make();
    RowMap row = {{"device_alias", "d1"}, {"signal_alias", "s1"}};
    // With one signal in place, an operation that cleared the array would be noticed as well as
    // one that added to it.
    log.SignalAdd(row);
    const std::string before = Compact(log.DeviceReferenceGet());
    const rapidjson::Value device(rapidjson::kObjectType);
    const struct {
        std::function<void()> operation;
        const char* error;
    } cases[] = {
        {[&] { log.DeviceAdd(row); }, "Use of DeviceAdd in EventsLog is unsupported."},
        {[&] { log.CheckContainsAlias("d1"); }, "Use of CheckContainsAlias in EventsLog is unsupported"},
        {[&] { log.DeviceCopy(device); }, "Use of DeviceCopy in EventsLog is unsupported"},
        {[&] { log.DeviceArrayGet(); }, "Use of DeviceArrayGet in EventsLog is unsupported"},
        {[&] { log.SeparateDevices(); }, "Use of SeparateDevices in EventsLog is unsupported"},
    };
    for (const auto& c : cases) {
        try {
            c.operation();
            ADD_FAILURE() << "no error, expected: " << c.error;
        } catch (const std::runtime_error& error) {
            // Both sides are C strings, so the characters are compared; EXPECT_EQ would compare
            // the two addresses.
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    EXPECT_EQ(Compact(log.DeviceReferenceGet()), before);
}

}  // namespace
