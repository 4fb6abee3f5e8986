// Throughput of the schema engine on a protocol-like document: 2,000 devices
// with 50 signals each, validated against a schema with patterns, enums,
// limits, "modular", oneOf, $ref and required lists on every object.

#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "validation/SchemaValidator.h"

namespace {

constexpr int kDevices = 2000;
constexpr int kSignals = 50;

// In this raw string a doubled backslash is a JSON escape, so the regular expression engine gets
// "\d" where the text has "\\d". MakeDocument must keep to these limits, or
// BM_ValidateProtocolDocument stops with an error.
const char* const kSchema = R"({
  "definitions": {
    "alias": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_]{0,31}$"},
    "ipv4": {"type": "string",
             "pattern": "^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"}
  },
  "type": "object",
  "required": ["name", "devices"],
  "properties": {
    "name": {"type": "string", "minLength": 1},
    "devices": {
      "type": "array", "minItems": 1,
      "items": {
        "type": "object",
        "required": ["device_alias", "ip", "port", "protocol", "signals"],
        "additionalProperties": false,
        "properties": {
          "row": {"type": "integer", "minimum": 2},
          "device_alias": {"$ref": "#/definitions/alias"},
          "ip": {"$ref": "#/definitions/ipv4"},
          "port": {"type": "integer", "minimum": 1, "maximum": 65535},
          "protocol": {"type": "string", "enum": ["iec104", "modbus tcp", "dnp3", "iec61850", "mqtt"]},
          "poll_ms": {"type": "integer", "minimum": 10, "maximum": 60000, "modular": 3600000},
          "signals": {
            "type": "array", "minItems": 1,
            "items": {
              "type": "object",
              "required": ["signal_alias", "ioa", "type"],
              "properties": {
                "row": {"type": "integer", "minimum": 2},
                "signal_alias": {"$ref": "#/definitions/alias"},
                "ioa": {"type": "integer", "minimum": 1, "maximum": 16777215},
                "type": {"type": "string", "enum": ["M_SP_NA_1", "M_DP_NA_1", "M_ME_NA_1", "M_ME_NC_1",
                                                     "M_IT_NA_1", "C_SC_NA_1", "C_DC_NA_1", "C_SE_NC_1"]},
                "scale": {"type": "number", "minimum": -1000000, "maximum": 1000000},
                "deadband": {"oneOf": [{"type": "integer", "minimum": 0}, {"type": "string", "pattern": "^\\d+%$"}]}
              }
            }
          }
        }
      }
    }
  }
})";

// Builds the same document on each call, bottom up: RapidJSON's AddMember and PushBack move their
// argument and leave it null, so every signal and device is filled before it is added to its
// parent. Strings made on the fly are copied into the document's allocator; literals are only
// referenced.
rapidjson::Document MakeDocument() {
    static const char* const kTypes[] = {"M_SP_NA_1", "M_DP_NA_1", "M_ME_NA_1", "M_ME_NC_1",
                                         "M_IT_NA_1", "C_SC_NA_1", "C_DC_NA_1", "C_SE_NC_1"};
    static const char* const kProtocols[] = {"iec104", "modbus tcp", "dnp3", "iec61850", "mqtt"};
    rapidjson::Document document(rapidjson::kObjectType);
    auto& a = document.GetAllocator();
    document.AddMember("name", "plant", a);
    rapidjson::Value devices(rapidjson::kArrayType);
    // Signal rows run on across devices, from 2, the schema's minimum, to 100001, whereas a
    // device's row depends on its own index alone.
    int row = 2;
    for (int d = 0; d < kDevices; ++d) {
        rapidjson::Value device(rapidjson::kObjectType);
        device.AddMember("row", d + 2, a);
        device.AddMember("device_alias", rapidjson::Value(("dev_" + std::to_string(d)).c_str(), a), a);
        // Dividing by 250 keeps both middle parts within an IPv4 octet and each address unique:
        // device 1999 gets 10.7.249.1.
        const std::string ip = "10." + std::to_string(d / 250) + "." + std::to_string(d % 250) + ".1";
        device.AddMember("ip", rapidjson::Value(ip.c_str(), a), a);
        device.AddMember("port", 2404, a);
        // StringRef stores the pointer without copying, which is valid because the literals
        // outlive the document. The remainder must match the array's length; it spreads the
        // devices over the enum's five values.
        device.AddMember("protocol", rapidjson::StringRef(kProtocols[d % 5]), a);
        device.AddMember("poll_ms", 1000, a);
        rapidjson::Value signals(rapidjson::kArrayType);
        for (int s = 0; s < kSignals; ++s) {
            rapidjson::Value signal(rapidjson::kObjectType);
            signal.AddMember("row", row++, a);
            // The std::string is a temporary, so its text has to be copied with the allocator; a
            // reference would dangle after this statement.
            signal.AddMember("signal_alias", rapidjson::Value(("sig_" + std::to_string(s)).c_str(), a), a);
            // Numbers are unique over the whole document and start at the schema's minimum of 1:
            // the last signal gets 1999 * 50 + 49 + 1 = 100000.
            signal.AddMember("ioa", d * kSignals + s + 1, a);
            signal.AddMember("type", rapidjson::StringRef(kTypes[s % 8]), a);
            signal.AddMember("scale", 0.1 * s, a);
            // Alternating forms make both oneOf branches match in turn: signal 2 holds the integer
            // 2, signal 3 the string "3%".
            if (s % 2 == 0) {
                signal.AddMember("deadband", s, a);
            } else {
                signal.AddMember("deadband", rapidjson::Value((std::to_string(s) + "%").c_str(), a), a);
            }
            signals.PushBack(signal, a);
        }
        device.AddMember("signals", signals, a);
        devices.PushBack(device, a);
    }
    document.AddMember("devices", devices, a);
    return document;
}

// Length in bytes of the value as compact JSON, since Writer adds no blanks or line feeds.
std::size_t TextSize(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetSize();
}

void BM_ValidateProtocolDocument(benchmark::State& state) {
    rapidjson::Document schema;
    schema.Parse(kSchema);
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled);
    const rapidjson::Document document = MakeDocument();
    // One untimed run first makes sure the document passes, so the loop measures a full successful
    // validation and not an early failure.
    if (!validator.Validate(document)) {
        state.SkipWithError("generated document is invalid");
        return;
    }
    for (auto _ : state) {
        // DoNotOptimize keeps the result in use; otherwise the compiler could drop the call.
        benchmark::DoNotOptimize(validator.Validate(document));
    }
    // An item is one signal, so each iteration counts 2000 * 50 = 100000 of them.
    state.SetItemsProcessed(state.iterations() * kDevices * kSignals);
    // The document is serialized after the loop has ended, so that cost stays out of the measured
    // time.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(TextSize(document)));
    state.counters["signals"] = kDevices * kSignals;
}
BENCHMARK(BM_ValidateProtocolDocument)->Unit(benchmark::kMillisecond);

// The same document with one bad value in its last signal: the cost of
// finding the first error and building its report.
void BM_ValidateFailingAtTheEnd(benchmark::State& state) {
    rapidjson::Document schema;
    schema.Parse(kSchema);
    const CompiledSchema compiled(schema);
    SchemaValidator validator(compiled);
    rapidjson::Document document = MakeDocument();
    // The last signal has an odd index and held "49%". The integer -1 fits neither oneOf branch:
    // it is below the minimum of 0 and is no string. All values before it stay valid.
    document["devices"][kDevices - 1]["signals"][kSignals - 1]["deadband"] = -1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(validator.Validate(document));
    }
    // Counts the same items as the passing case, so the two rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * kDevices * kSignals);
}
BENCHMARK(BM_ValidateFailingAtTheEnd)->Unit(benchmark::kMillisecond);

// The schema text is parsed once outside the loop; the time covers building and destroying a
// CompiledSchema. Handing over the object's address keeps its construction from being optimized
// away.
void BM_CompileSchema(benchmark::State& state) {
    rapidjson::Document schema;
    schema.Parse(kSchema);
    for (auto _ : state) {
        const CompiledSchema compiled(schema);
        benchmark::DoNotOptimize(&compiled);
    }
}
BENCHMARK(BM_CompileSchema)->Unit(benchmark::kMicrosecond);

}  // namespace
