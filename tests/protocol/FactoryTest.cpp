/*
 * Checks that the factory turns a kind number into the matching protocol class, passes on the name
 * and schema path, and throws for kinds outside the range and for schemas it cannot read. The
 * results are held as Protocol pointers, so a dynamic_cast reveals the class and the name of the
 * root array in the still empty document confirms it.
 */
#include "protocol/Factory.h"

#include "ProtocolTestSupport.h"
#include "protocol/Complex.h"
#include "protocol/EventsLog.h"
#include "protocol/Standard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using protocol_test::Compact;

class FactoryTest : public ::testing::Test {
protected:
    protocol_test::SchemaFolder folder_;
};

TEST_F(FactoryTest, CreatesTheKindOfTheRegistryNumber) {
    // One schema file serves all three kinds, so the differing root arrays come from the kind
    // number and not from the schema.
    const std::string schema = folder_.Write(R"({"output_folder": "out"})");

    const std::shared_ptr<Protocol> standard = Factory::Create(0, "modbus tcp", schema);
    EXPECT_NE(dynamic_cast<Standard*>(standard.get()), nullptr);
    EXPECT_EQ(standard->ProtocolGet(), "modbus tcp");
    EXPECT_EQ(standard->SchemaPathGet(), schema);
    // The folder name comes back with a slash appended: "out" in the schema gives "out/".
    EXPECT_EQ(standard->OutputFolderGet(), "out/");
    EXPECT_EQ(Compact(standard->DeviceReferenceGet()), R"({"devices":[]})");

    const std::shared_ptr<Protocol> complex = Factory::Create(1, "pooler combine", schema);
    EXPECT_NE(dynamic_cast<Complex*>(complex.get()), nullptr);
    EXPECT_EQ(complex->ProtocolGet(), "pooler combine");
    EXPECT_EQ(Compact(complex->DeviceReferenceGet()), R"({"links":[]})");

    const std::shared_ptr<Protocol> log = Factory::Create(2, "events-log-3", schema);
    EXPECT_NE(dynamic_cast<EventsLog*>(log.get()), nullptr);
    EXPECT_EQ(log->ProtocolGet(), "events-log-3");
    EXPECT_EQ(Compact(log->DeviceReferenceGet()), R"({"signals":[]})");
}

TEST_F(FactoryTest, UnknownKindsAndUnreadableSchemasThrow) {
    const std::string schema = folder_.Write("{}");
    // A lone opening brace exists as a file but does not parse, whereas the missing path below is
    // never written; the two cases lead to different messages.
    const std::string broken = folder_.Write("{", "broken.json");
    const std::string missing = folder_.Path() + "/missing.json";
    // Kinds 0 to 2 are valid, so -1 and 3 test the first number beyond either end.
    const struct {
        int kind;
        std::string path;
        std::string error;
    } cases[] = {
        {-1, schema, "Unrecognized schema type - -1"},        {3, schema, "Unrecognized schema type - 3"},
        {0, missing, "JSON file " + missing + " not found."}, {1, missing, "JSON file " + missing + " not found."},
        {2, broken, "JSON file" + broken + " is incorrect"},
    };
    for (const auto& c : cases) {
        try {
            Factory::Create(c.kind, "name", c.path);
            ADD_FAILURE() << c.kind << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.error);
        }
    }
}

}  // namespace
