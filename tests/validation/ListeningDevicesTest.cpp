// Devices that accept connections, across the documents of a run: which
// address and port pairs clash, and the message of a clash.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SchemaFixture.h"
#include "ValidatorCapture.h"
#include "validation/ListeningDevices.h"

namespace {

// The two protocols keep address and port under different member names, ip and port against host
// and tcp, so a clash between them is only found when the values are compared through this
// mapping.
const std::string kDeclaration = R"({"listening_devices": {"any_address": "0.0.0.0", "description": "One listener",
    "protocols": {"slave a": {"address": "ip", "port": "port"}, "slave b": {"address": "host", "port": "tcp"}}}})";

// The documents are added in the order listed to one checker. Each pair holds the protocol name
// and the JSON text of its device array, and clean is false when a clash is expected.
struct ListeningCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> documents;  // protocol, its device array
    bool clean;
};

void PrintTo(const ListeningCase& c, std::ostream* os) {
    *os << c.title;
}

class Listening : public testing::TestWithParam<ListeningCase> {};

// Runs one case through a single ListeningDevices, so that endpoints from earlier documents can
// clash with those of later ones. A clash must show both as a false result and as printed text.
TEST_P(Listening, ClashesOnOneAddressAndPort) {
    const ListeningCase& c = GetParam();
    const rapidjson::Document schema = SchemaJson(kDeclaration);
    // Every document is parsed before the first one is added, so the vector does not grow and move
    // documents already handed over. Being declared before the checker, it is also destroyed after
    // it.
    std::vector<rapidjson::Document> documents;
    for (const auto& document : c.documents) {
        documents.push_back(SchemaJson(document.second));
    }
    ListeningDevices listening(schema);
    bool clean = true;
    const std::string printed = PrintedBy([&] {
        // Stops at the first document that clashes, which keeps a later successful call from
        // overwriting the false result.
        for (std::size_t i = 0; clean && i < documents.size(); ++i) {
            clean = listening.DevicesAdd(c.documents[i].first, documents[i], nullptr);
        }
    });
    EXPECT_EQ(clean, c.clean);
    // Ties the message to the verdict: a clash has to print something, and a run without one has
    // to stay silent.
    EXPECT_EQ(printed.empty(), c.clean) << printed;
}

INSTANTIATE_TEST_SUITE_P(Devices, Listening,
                         testing::Values(ListeningCase{"SameAddressAndPort",
                                                       {{"slave a", R"([{"ip": "10.0.0.1", "port": 2404},
                                                        {"ip": "10.0.0.1", "port": 2404}])"}},
                                                       false},
                                         ListeningCase{"OtherAddressSamePort",
                                                       {{"slave a", R"([{"ip": "10.0.0.1", "port": 2404},
                                                          {"ip": "10.0.0.2", "port": 2404}])"}},
                                                       true},
                                         ListeningCase{"SameAddressOtherPort",
                                                       {{"slave a", R"([{"ip": "10.0.0.1", "port": 2404},
                                                          {"ip": "10.0.0.1", "port": 2405}])"}},
                                                       true},
                                         ListeningCase{"AnyAddressAfterAnAddress",
                                                       {{"slave a", R"([{"ip": "10.0.0.1", "port": 2404},
                                                              {"ip": "0.0.0.0", "port": 2404}])"}},
                                                       false},
                                         ListeningCase{"AnAddressAfterTheAnyAddress",
                                                       {{"slave a", R"([{"ip": "0.0.0.0", "port": 2404},
                                                                 {"ip": "10.0.0.1", "port": 2404}])"}},
                                                       false},
                                         ListeningCase{"AcrossProtocolsAndMemberNames",
                                                       {{"slave a", R"([{"ip": "0.0.0.0", "port": 2404}])"},
                                                        {"slave b", R"([{"host": "10.0.0.9", "tcp": 2404}])"}},
                                                       false},
                                         ListeningCase{"AcrossProtocolsOnOtherPorts",
                                                       {{"slave a", R"([{"ip": "0.0.0.0", "port": 2404}])"},
                                                        {"slave b", R"([{"host": "0.0.0.0", "tcp": 20000}])"}},
                                                       true},
                                         ListeningCase{"ADeviceWithoutAPortDoesNotListen",
                                                       {{"slave a", R"([{"ip": "0.0.0.0", "port": 2404},
                                                                      {"ip": "0.0.0.0"}])"}},
                                                       true},
                                         ListeningCase{"AProtocolNotDeclared",
                                                       {{"slave a", R"([{"ip": "0.0.0.0", "port": 2404}])"},
                                                        {"master c", R"([{"ip": "0.0.0.0", "port": 2404}])"}},
                                                       true}),
                         [](const testing::TestParamInfo<ListeningCase>& info) {
                             // The titles become part of the test names, so they must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(info.param.title);
                         });

// The second device uses the any address on the port of the first, so the clash is found while
// "slave b" is added and the message is about s2, with s1 as the other side.
TEST(ListeningMessage, NamesBothDevicesAndTheirEndpoints) {
    const rapidjson::Document schema = SchemaJson(kDeclaration);
    const rapidjson::Document first = SchemaJson(R"([{"device_alias": "s1", "ip": "10.0.0.1", "port": 2404}])");
    const rapidjson::Document second = SchemaJson(R"([{"device_alias": "s2", "host": "0.0.0.0", "tcp": 2404}])");
    ListeningDevices listening(schema);
    EXPECT_TRUE(listening.Declares("slave b"));
    EXPECT_FALSE(listening.Declares("master c"));
    const std::string printed = PrintedBy([&] {
        // This call has to come first and succeed, since it puts s1 on record for the next call to
        // clash with.
        EXPECT_TRUE(listening.DevicesAdd("slave a", first, nullptr));
        EXPECT_FALSE(listening.DevicesAdd("slave b", second, nullptr));
    });
    // Column lists the member names that "slave b" declares, host and tcp, with their values in
    // the same order. The earlier device is shown as address:port, and the declaration's
    // description closes the message.
    EXPECT_EQ(printed,
              "Listening error. In device: s2. In column: host, tcp. Provided value: 0.0.0.0, 2404. Clashes with "
              "device s1 on 10.0.0.1:2404. One listener. \n");
}

// Both devices share one endpoint, which would clash under kDeclaration. Without
// "listening_devices" in the schema no protocol is declared, so the call still succeeds.
TEST(ListeningMessage, WithoutADeclarationNothingIsChecked) {
    const rapidjson::Document schema = SchemaJson(R"({"properties": {}})");
    const rapidjson::Document devices = SchemaJson(R"([{"ip": "0.0.0.0", "port": 1}, {"ip": "0.0.0.0", "port": 1}])");
    ListeningDevices listening(schema);
    EXPECT_FALSE(listening.Declares("slave a"));
    EXPECT_TRUE(listening.DevicesAdd("slave a", devices, nullptr));
}

}  // namespace
