#include "validation/DocumentChecks.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <thread>
#include <utility>

#include "app/IndexedTasks.h"
#include "validation/SchemaValidator.h"

namespace {

// The largest document of a plant, the tag engine's, takes about two fifths of
// the checks on its own: with four threads they already last about as long as
// that one, so more threads gain nothing.
constexpr unsigned kMostThreads = 4;

}  // namespace

void DocumentChecks::Add(const rapidjson::Value& document, const rapidjson::Value& schema) {
    checks_.push_back(Check{&document, &schema, nullptr});
}

void DocumentChecks::Add(const rapidjson::Value& document, SchemaRead read) {
    checks_.push_back(Check{&document, nullptr, std::move(read)});
}

std::vector<bool> DocumentChecks::Run(const SchemaRowCells* cells) const {
    // One byte per check: the threads write neighbouring results.
    std::vector<char> valid(checks_.size(), 0);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    std::vector<std::size_t> order(checks_.size());
    std::iota(order.begin(), order.end(), 0);
    IndexedTasks::Run(order, threads, [&](std::size_t index) { valid[index] = Valid(checks_[index], cells); });
    return std::vector<bool>(valid.begin(), valid.end());
}

bool DocumentChecks::Valid(const Check& check, const SchemaRowCells* cells) {
    try {
        rapidjson::Document read;
        if (check.schema == nullptr) {
            read = check.read();
        }
        const CompiledSchema compiled(check.schema == nullptr ? read : *check.schema);
        SchemaValidator validator(compiled, cells);
        return validator.Validate(*check.document);
    } catch (const std::exception&) {
        return false;
    }
}
