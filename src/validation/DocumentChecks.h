#pragma once

#include <functional>
#include <vector>

#include <rapidjson/document.h>

#include "validation/SchemaValidator.h"

/// Finds, on a few threads at once, which documents of a run are valid
/// against their schemas, so that only the others need be validated again,
/// one after another, for their messages. Prints nothing. While Run() lasts
/// the documents, schemas and cells are only read, from several threads:
/// nothing may change them meanwhile.
class DocumentChecks {
public:
    /// Gives the schema of a check when the check runs (reads a file, say).
    using SchemaRead = std::function<rapidjson::Document()>;

    /// Adds the check of `document` against `schema`; both must outlive
    /// Run(). Checks are numbered from 0 in the order added.
    void Add(const rapidjson::Value& document, const rapidjson::Value& schema);
    /// Adds the check of `document` against the schema that `read()` gives
    /// when the check runs, on the check's thread.
    void Add(const rapidjson::Value& document, SchemaRead read);

    /// Runs the checks, the ones added first begun first; for each, by its
    /// number, whether its document is valid. A check that cannot finish (a
    /// schema that cannot be read or compiled, a "$ref" loop) counts as not
    /// valid: validating that document again tells why. `cells`, when given,
    /// are the workbook cells that the schemas' checks read beside the documents.
    std::vector<bool> Run(const SchemaRowCells* cells) const;

private:
    struct Check {
        const rapidjson::Value* document;
        const rapidjson::Value* schema;  // null: `read` gives it
        SchemaRead read;
    };

    static bool Valid(const Check& check, const SchemaRowCells* cells);

    std::vector<Check> checks_;
};
