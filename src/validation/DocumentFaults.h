#pragma once

#include <functional>

#include <rapidjson/document.h>

#include "app/ErrorRecord.h"
#include "validation/SchemaValidator.h"
#include "validation/WorkbookRows.h"

/// The errors of a document against its schema in the workbook's terms:
/// where the failed keyword's value came from (sheet, row, column, the cell
/// as typed, device) for the error list, and the validation of a document
/// whole, every error it holds rather than the first.
class DocumentFaults {
public:
    DocumentFaults() = delete;

    /// The place of the error a failed `validator` holds: the sheet row of
    /// the nearest signal or device (found through `rows`, else the nearest
    /// "row" member), the column as the message names it (the first missing
    /// name of a required error, the disallowed name of an additional
    /// property), the cell as typed or else the value the document holds,
    /// the nearest device alias and the failed keyword. The lines stay empty.
    static ErrorRecord Place(const SchemaValidator& validator, const rapidjson::Value& schema,
                             const rapidjson::Value& document, const WorkbookRows* rows);
    /// Validates `document` against `schema` and prints the messages of each
    /// error as DocumentValidateBySchema does, then hands its place to
    /// `found`. After an error the smallest array item holding it is left
    /// out and the rest is validated again, until what remains is valid or
    /// the error holds the document's top level. True when there was no error.
    /// With `named`, messages and places are taken from `named()` (see
    /// Validator::DocumentValidateBySchema), made only when there is an error.
    static bool ValidateWhole(const rapidjson::Document& document, const rapidjson::Document& schema,
                              const WorkbookRows* rows, const std::function<void(ErrorRecord)>& found,
                              const std::function<rapidjson::Document()>& named = nullptr);
};
