#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ProtocolTestSupport.h"
#include "protocol/Complex.h"

// A complex schema with all four levels: links by "channel_name", devices by
// "device_alias", jobs by "job_todo" with an integer "enable", tags.
inline const char* const kJobsSchema = R"({
    "properties": {
        "links": {"type": "array", "items": {"properties": {
            "channel_name": {"type": "string"},
            "baud": {"type": "integer", "default": 9600},
            "devices": {"type": "array", "items": {"properties": {
                "device_alias": {"type": "string"},
                "address": {"type": "integer"},
                "jobs": {"type": "array", "items": {"properties": {
                    "job_todo": {"type": "string"},
                    "job_id": {"type": "integer"},
                    "enable": {"type": "integer", "default": 0},
                    "tags": {"type": "array", "items": {"properties": {
                        "tag_job_todo": {"type": "string"},
                        "signal_alias": {"type": "string"}
                    }}}
                }}}
            }}}
        }}}
    }
})";

// Complex documents made from schemas that the tests write inline.
class ComplexTest : public ::testing::Test {
protected:
    /// A new Complex on `schema`, its paths checked.
    std::unique_ptr<Complex> Make(const std::string& schema) {
        auto complex = MakeUnchecked(schema);
        complex->CheckMainPaths();
        return complex;
    }

    /// A new Complex on `schema` whose paths are not checked.
    std::unique_ptr<Complex> MakeUnchecked(const std::string& schema) {
        const std::string name = "schema" + std::to_string(++schemas_) + ".json";
        return std::make_unique<Complex>(folder_.Write(schema, name), "complex test");
    }

    /// The compact JSON text of `value`.
    static std::string Json(const rapidjson::Value& value) { return protocol_test::Compact(value); }

    /// The compact JSON text of the "links" array of `complex`.
    static std::string Links(Complex& complex) { return Json(complex.DeviceReferenceGet()["links"]); }

    protocol_test::SchemaFolder folder_;
    int schemas_ = 0;
};
