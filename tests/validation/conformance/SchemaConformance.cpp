// Runs the draft-4 cases of the JSON-Schema-Test-Suite through the schema
// engine and prints the counts. Usage: schema_conformance <draft4 folder>.
// Fails when a case fails that is not listed below, and when a listed case
// passes (the list must stay true).

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "validation/SchemaValidator.h"

namespace {

// Measures the schema engine against a folder of JSON test files and turns the outcome into an
// exit code. For each file, RunFile compiles a group's schema once, has RunCase validate every
// test of the group with it, and looks up the case in the exemption list given for that folder.
// Each file gets its own Tally, which is then added to the total of its folder. The exit code
// rests on problems, not on failures: a listed failure is tolerated, while an unlisted one, an
// outdated entry or an unreadable file is a problem.
struct Exemption {
    const char* name;  // "file.json" for a whole file, else "file.json: group: case"
    const char* reason;
};

// Cases whose failure is expected, each with its reason.
const Exemption kRequiredExemptions[] = {
    {"refRemote.json", "remote documents are never fetched: a \"$ref\" to another document is an empty schema"},
    {"ref.json: remote ref, containing refs itself: remote ref invalid",
     "refers to the draft-4 meta-schema by its remote address, which is never fetched"},
    {"definitions.json: invalid definition: invalid definition schema",
     "refers to the draft-4 meta-schema by its remote address, which is never fetched"},
};

// Used for the "optional" subfolder alone. File names are matched without their folder, so an
// entry here has no effect on a required file of the same name.
const Exemption kOptionalExemptions[] = {
    {"format.json", "\"format\" asserts nothing"},
    {"ecmascript-regex.json: ECMA 262 regex non-compliance: ECMA 262 has no support for \\Z anchor from .NET",
     "\"format\" asserts nothing"},
    {"bignum.json: integer: a bignum is an integer",
     "the DOM holds an integer beyond 64 bits as a double, which is not an integer"},
    {"bignum.json: integer: a negative bignum is an integer",
     "the DOM holds an integer beyond 64 bits as a double, which is not an integer"},
};

// The counters overlap: a case that passes although it is listed by name adds to both passed and
// problems. An unreadable file adds a problem without any case.
struct Tally {
    int cases = 0;
    int passed = 0;
    int expectedFailures = 0;
    int problems = 0;
};

// Taking the array by reference keeps its length, which the range loop needs, and lets lists of
// different lengths share the code.
template <std::size_t N>
const Exemption* FindExemption(const Exemption (&list)[N], const std::string& file, const std::string& name) {
    for (const Exemption& exemption : list) {
        // Both sides compare as text, since one of them is a std::string. An entry matches through
        // the bare file name or through the full case name.
        if (file == exemption.name || name == exemption.name) {
            return &exemption;
        }
    }
    return nullptr;
}

// A file that cannot be opened reads as empty text, which is a parse error, so it also gives
// false. The array check lets RunFile call GetArray on the root.
bool Parse(const std::filesystem::path& path, rapidjson::Document& document) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    document.Parse(text.c_str(), text.size());
    return !document.HasParseError() && document.IsArray();
}

// Outcome of one case: 1 passed, 0 failed; `detail` tells why it failed.
bool RunCase(const CompiledSchema* schema, const std::string& compileError, const rapidjson::Value& test,
             std::string& detail) {
    // Without a compiled schema every case of the group fails, even one that expects "invalid", so
    // a compile error cannot pass for a correct rejection.
    if (schema == nullptr) {
        detail = "schema does not compile: " + compileError;
        return false;
    }
    const bool expected = test["valid"].GetBool();
    try {
        // A new validator for each case keeps the outcome of one from reaching the next.
        SchemaValidator validator(*schema);
        const bool valid = validator.Validate(test["data"]);
        if (valid != expected) {
            detail = std::string("engine says ") + (valid ? "valid" : "invalid");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // An exception counts as a failure whatever the case expects.
        detail = std::string("engine throws: ") + e.what();
        return false;
    }
}

template <std::size_t N>
void RunFile(const std::filesystem::path& path, const Exemption (&exemptions)[N], Tally& total) {
    const std::string file = path.filename().string();
    rapidjson::Document groups;
    if (!Parse(path, groups)) {
        std::cout << "FAIL " << file << ": not a readable suite file\n";
        ++total.problems;
        return;
    }
    Tally tally;
    for (const auto& group : groups.GetArray()) {
        const std::string groupName = file + ": " + group["description"].GetString();
        // Stays null when compiling throws, which is how RunCase learns of it.
        std::unique_ptr<CompiledSchema> schema;
        std::string compileError;
        try {
            schema = std::make_unique<CompiledSchema>(group["schema"]);
        } catch (const std::exception& e) {
            compileError = e.what();
        }
        for (const auto& test : group["tests"].GetArray()) {
            const std::string name = groupName + ": " + test["description"].GetString();
            std::string detail;
            const bool passed = RunCase(schema.get(), compileError, test, detail);
            // Looked up for passing cases too, as that is how an outdated entry is found.
            const Exemption* exemption = FindExemption(exemptions, file, name);
            ++tally.cases;
            if (passed) {
                ++tally.passed;
                // An entry for a whole file does not claim that each of its cases fails, so a pass
                // inside refRemote.json is no problem.
                if (exemption != nullptr && exemption->name != file) {
                    std::cout << "FAIL " << name << ": listed as an expected failure but passes\n";
                    ++tally.problems;
                }
            } else if (exemption != nullptr) {
                ++tally.expectedFailures;
                std::cout << "expected failure: " << name << " (" << exemption->reason << ")\n";
            } else {
                std::cout << "FAIL " << name << ": " << detail << "\n";
                ++tally.problems;
            }
        }
    }
    std::printf("%-28s %3d of %3d pass\n", file.c_str(), tally.passed, tally.cases);
    total.cases += tally.cases;
    total.passed += tally.passed;
    total.expectedFailures += tally.expectedFailures;
    total.problems += tally.problems;
}

std::vector<std::filesystem::path> SuiteFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    // Does not descend into subfolders, so "optional" is left to its own pass with its own list.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes two runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

void PrintTotal(const char* title, const Tally& tally) {
    std::printf("%s: %d of %d cases pass, %d expected failures, %d unexpected results\n", title, tally.passed,
                tally.cases, tally.expectedFailures, tally.problems);
}

}  // namespace

// Exits with 0 when there are no problems, 1 for problems or no required cases, and 2 for wrong
// usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: schema_conformance <folder of the draft-4 cases>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    Tally required;
    for (const auto& path : SuiteFiles(folder)) {
        RunFile(path, kRequiredExemptions, required);
    }
    Tally optional;
    // The subfolder may be absent; iterating a folder that does not exist would throw.
    if (std::filesystem::is_directory(folder / "optional")) {
        for (const auto& path : SuiteFiles(folder / "optional")) {
            RunFile(path, kOptionalExemptions, optional);
        }
    }
    PrintTotal("required", required);
    PrintTotal("optional", optional);
    // Without this check an empty folder would have zero problems and count as success.
    if (required.cases == 0) {
        std::cout << "FAIL no cases found in " << folder << "\n";
        return 1;
    }
    return required.problems + optional.problems == 0 ? 0 : 1;
}
