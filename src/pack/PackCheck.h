#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "pack/SchemaPack.h"

/// Checks a schema folder before any workbook meets it: every schema of the
/// registry is read and compiled, and holds only known keywords; every rule
/// reference and alias names a column that the sheet feeding its level can
/// carry; every registry entry has a kind the program knows and a schema
/// file that exists. Each finding names the file and the JSON pointer of the
/// place in it.
class PackCheck {
public:
    /// Checks the folder `folder` and prints each finding on a line of its
    /// own to `out`, then a summary line; returns 1 when there was a finding,
    /// else 0.
    static int Run(const std::string& folder, std::ostream& out);

private:
    explicit PackCheck(std::string folder);

    void Add(const std::string& file, const std::string& pointer, const std::string& text);
    const rapidjson::Document* SchemaLoad(const std::string& file, const std::string& skipped);
    void KeywordsCheck(const std::string& file, const rapidjson::Value& schema, const std::string& pointer,
                       const std::string& skipped, int depth);
    void EntryCheck(const std::string& name, const rapidjson::Value& entry);
    void ColumnsGather(const rapidjson::Document& schema, const PackLevel& level);
    void ReferencesCheck(const std::string& file, const rapidjson::Document& schema, const PackLevel& level);
    void ReferenceCheck(const std::string& file, const std::string& pointer, const std::string& sheet,
                        const std::string& column, const char* what);

    std::string folder_;
    std::vector<std::string> findings_;
    std::map<std::string, rapidjson::Document> schemas_;          // file -> the parsed schema, when it parsed
    std::map<std::string, std::set<std::string>> sheet_columns_;  // sheet -> columns its rows can carry
};
