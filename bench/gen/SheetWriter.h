#pragma once

#include <map>
#include <string>
#include <vector>

#include <xlsxwriter.h>

/// Writes one worksheet of a constant-memory workbook row by row: a header row
/// of column titles, then data rows whose cells are addressed by the
/// normalised title (lower case, blanks removed), as the converter reads them.
class SheetWriter {
public:
    /// Adds the sheet `name` to `workbook` and writes `titles` as its first row.
    SheetWriter(lxw_workbook* workbook, const std::string& name, const std::vector<std::string>& titles);
    /// Starts the next data row; cells of the previous row can no longer be written.
    void RowBegin();
    /// Writes a text cell under `column`; throws when the sheet has no such column.
    void Text(const std::string& column, const std::string& value);
    /// Writes a number cell under `column`.
    void Number(const std::string& column, double value);
    /// Writes a formula cell with its cached text result under `column`.
    void Formula(const std::string& column, const std::string& formula, const std::string& result);
    /// The A1-style reference of `column` in the current row, for formulas.
    std::string CellReference(const std::string& column) const;
    /// The number of data rows begun so far.
    lxw_row_t RowsGet() const;

private:
    lxw_col_t ColumnGet(const std::string& column) const;
    static void Check(lxw_error error);

    lxw_worksheet* sheet_;
    std::map<std::string, lxw_col_t> columns_;
    lxw_row_t row_ = 0;
};
