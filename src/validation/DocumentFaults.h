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
    /// `found`. After a failure the rest is validated in passes: each takes
    /// the first error of every failing array item in document order, then
    /// leaves out what was at fault (the value alone when a keyword judged it
    /// alone, else the smallest item holding it), so that the next pass finds
    /// the further errors; errors that only follow from what was left out (a
    /// member now missing, too few items) are not told. A pass ends at an
    /// error outside every item, which is the last told when it cannot be
    /// left out. True when there was no error. Costs one validation when the
    /// document is valid, and as many as the most errors of one item else.
    /// With `named`, messages and places are taken from `named()` (see
    /// Validator::DocumentValidateBySchema), made only when there is an error.
    static bool ValidateWhole(const rapidjson::Document& document, const rapidjson::Document& schema,
                              const WorkbookRows* rows, const std::function<void(ErrorRecord)>& found,
                              const std::function<rapidjson::Document()>& named = nullptr);
};
