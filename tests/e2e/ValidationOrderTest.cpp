// Which documents are valid is found on several threads; the messages still
// come document by document in the order of the run. A document that cannot
// be checked at all (its schema does not compile, the tag engine's schema is
// missing) is told in its turn: after the faults of the documents before it,
// and not at all when such a fault ends the run.
#include "RunFixture.h"

namespace e2e {
namespace {

struct OrderCase {
    const char* title;
    bool keepGoing;
    std::string modbusSchema;     // empty: the fixture's
    std::string tagEngineSchema;  // empty: none in the registry; "-": registered, but missing
    std::string afterSignals;     // what the run prints after "Found 1 signals."
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.title;
}

// The first line of every failed run's ending.
const std::string kInFile = "Error in file - book.xlsx.\n";
// The first document (iec104) lacks a required member.
const std::string kIec104Fault = "Required error. In device: d1. Missing input values:  ip. \n";
/// The fixture's modbus schema with a pattern that does not compile.
std::string ModbusBrokenPattern() {
    std::string schema = kModbusSchema;
    const std::string device = R"("device": {"type": "string")";
    return schema.replace(schema.find(device), device.size(), device + R"(, "pattern": "([")");
}
const std::string kPatternFailure =
    "Invalid regular expression \"([\" at #/properties/devices/items/properties/device/pattern: missing "
    "terminating ] for character class at offset 2.\n";
const std::string kEnableFault =
    "Enumerator error. In excel row: 2. In device: d1. In signal: s1. In column: enable. "
    "Provided value: 1. Enum value has to be one of: 0. \n";

class ValidationOrder : public RunTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(ValidationOrder, DocumentsAreToldInTheirOrder) {
    const OrderCase& c = GetParam();
    if (!c.modbusSchema.empty()) {
        Schema("modbus.json", c.modbusSchema);
    }
    if (!c.tagEngineSchema.empty()) {
        std::string registry = kDeviceSchema;
        registry.replace(registry.find("\"paths\": {"), 10,
                         R"("paths": {"tag engine": {"path": "tag_engine.json"},)");
        Schema("Device_schema.json", registry);
        if (c.tagEngineSchema != "-") {
            Schema("tag_engine.json", c.tagEngineSchema);
        }
    }
    Book({{"Devices",
           {{"device_alias", "protocol", "ip", "device"}, {"d1", "iec104"}, {"m1", "modbus", "", "/dev/ttyS1"}}},
          {"Signals", {{"device_alias", "signal_alias", "ioa"}, {"d1", "s1", "1"}}}});
    std::vector<std::string> args = {"-t", "0", "-i", "book.xlsx", "-o", "out", "-s", "schemas"};
    if (c.keepGoing) {
        args.push_back("-k");
    }
    const support::ProgramResult run = support::RunProgram(args, folder_.Path());
    EXPECT_EQ(run.out,
              "Found 2 devices.\n"
              "Device: d1 found.\n"
              "Device: m1 found.\n"
              "Found 1 signals.\n" +
                  c.afterSignals);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(OutputExists(""));
}

INSTANTIATE_TEST_SUITE_P(
    LaterDocuments, ValidationOrder,
    testing::Values(OrderCase{"a later schema that does not compile", false, ModbusBrokenPattern(), "",
                              kIec104Fault + kInFile + "Json validation failed. Terminating...\n"},
                    OrderCase{"a later schema that does not compile, going on", true, ModbusBrokenPattern(), "",
                              kIec104Fault + kInFile + kPatternFailure},
                    OrderCase{"a missing tag engine schema", false, "", "-",
                              kIec104Fault + kInFile + "Json validation failed. Terminating...\n"},
                    OrderCase{"a missing tag engine schema, going on", true, "", "-",
                              kIec104Fault + "JSON file schemas/tag_engine.json not found.\n" + kInFile +
                                  "Error in schema - schemas/tag_engine.json.\n"},
                    OrderCase{"a tag engine document with a fault in each tag, going on", true, "",
                              R"({"properties": {"tags": {"items": {"properties": {"enable": {"enum": [0]}}}}}})",
                              kIec104Fault + kEnableFault + kEnableFault + "Found 3 errors.\n"}));

}  // namespace
}  // namespace e2e
