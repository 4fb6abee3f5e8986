"""Fills a workbook template with sheet sources, as a user would in a
spreadsheet program, and tells what openpyxl sees of the template.

    fill_template.py <template.xlsx> <filled.xlsx> <sheet.tsv>...

Prints one line per sheet of the template: its name, its frozen cell, the
number of headers, of headers with a note and of drop-down lists, then the
values of each list. Each source's rows go under the template's headers of
the same names; a source header the template lacks is an error (status 1).
"""
import os
import sys

import openpyxl


def describe(workbook):
    for sheet in workbook.worksheets:
        headers = [cell for cell in sheet[1] if cell.value is not None]
        notes = [cell for cell in headers if cell.comment is not None and cell.comment.text]
        lists = sheet.data_validations.dataValidation
        print(f"{sheet.title}: frozen {sheet.freeze_panes}, {len(headers)} headers, "
              f"{len(notes)} notes, {len(lists)} lists")
        for validation in lists:
            header = sheet.cell(row=1, column=next(iter(validation.sqref.ranges)).min_col).value
            print(f"  {header} ({validation.type}): {validation.formula1}")


def fill(workbook, source):
    name = os.path.splitext(os.path.basename(source))[0]
    sheet = workbook[name]
    columns = {cell.value: cell.column for cell in sheet[1] if cell.value is not None}
    with open(source, encoding="utf-8") as lines:
        rows = [line.rstrip("\r\n").split("\t") for line in lines]
    missing = [header for header in rows[0] if header and header not in columns]
    if missing:
        sys.exit(f"{name}: the template has no column {', '.join(missing)}")
    for number, cells in enumerate(rows[1:], start=2):
        for header, text in zip(rows[0], cells):
            if text:
                sheet.cell(row=number, column=columns[header], value=text)


def main():
    template, filled, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    workbook = openpyxl.load_workbook(template)
    describe(workbook)
    for source in sources:
        fill(workbook, source)
    workbook.save(filled)


if __name__ == "__main__":
    main()
