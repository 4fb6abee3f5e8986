"""Tells what openpyxl sees of an annotated workbook, one line per fact.

    describe_annotation.py [--json] <annotated.xlsx>

Per sheet in workbook order: "sheet <title> frozen <cell>", then, row by
row, every cell that holds a value, a fill or a comment: "<cell> <value>"
(the value as Python shows it: '5' is a text, 5 a number), " red" when it
is filled solid red, " note <text>" when it carries a comment, and
" link <location>" when it links into the workbook. With --json, the same
as one JSON object: sheet title -> {"frozen", "cells": cell -> {"value",
"red", "note", "link"}}, values as texts.
"""
import json
import sys

import openpyxl


def describe(cell):
    parts = [cell.coordinate, repr(cell.value)]
    if is_red(cell):
        parts.append("red")
    if cell.comment is not None:
        parts.append("note " + repr(cell.comment.text))
    if cell.hyperlink is not None:
        parts.append("link " + str(cell.hyperlink.location))
    return " ".join(parts)


def shown(cell):
    return cell.value is not None or cell.fill.fill_type is not None or cell.comment is not None


def is_red(cell):
    return cell.fill.fill_type == "solid" and cell.fill.fgColor.rgb == "FFFF0000"


def as_json(workbook):
    sheets = {}
    for sheet in workbook.worksheets:
        cells = {}
        for row in sheet.iter_rows():
            for cell in row:
                if shown(cell):
                    cells[cell.coordinate] = {
                        "value": None if cell.value is None else str(cell.value),
                        "red": is_red(cell),
                        "note": None if cell.comment is None else cell.comment.text,
                        "link": None if cell.hyperlink is None else cell.hyperlink.location,
                    }
        sheets[sheet.title] = {"frozen": sheet.freeze_panes, "cells": cells}
    return sheets


def main():
    if sys.argv[1] == "--json":
        print(json.dumps(as_json(openpyxl.load_workbook(sys.argv[2]))))
        return
    workbook = openpyxl.load_workbook(sys.argv[1])
    for sheet in workbook.worksheets:
        print(f"sheet {sheet.title} frozen {sheet.freeze_panes}")
        for row in sheet.iter_rows():
            for cell in row:
                if shown(cell):
                    print(describe(cell))


if __name__ == "__main__":
    main()
