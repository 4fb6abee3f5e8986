"""Tells what openpyxl sees of an annotated workbook, one line per fact.

    describe_annotation.py <annotated.xlsx>

Per sheet in workbook order: "sheet <title> frozen <cell>", then, row by
row, every cell that holds a value, a fill or a comment: "<cell> <value>"
(the value as Python shows it: '5' is a text, 5 a number), " red" when it
is filled solid red, " note <text>" when it carries a comment, and
" link <location>" when it links into the workbook.
"""
import sys

import openpyxl


def describe(cell):
    parts = [cell.coordinate, repr(cell.value)]
    if cell.fill.fill_type == "solid" and cell.fill.fgColor.rgb == "FFFF0000":
        parts.append("red")
    if cell.comment is not None:
        parts.append("note " + repr(cell.comment.text))
    if cell.hyperlink is not None:
        parts.append("link " + str(cell.hyperlink.location))
    return " ".join(parts)


def main():
    workbook = openpyxl.load_workbook(sys.argv[1])
    for sheet in workbook.worksheets:
        print(f"sheet {sheet.title} frozen {sheet.freeze_panes}")
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None or cell.fill.fill_type is not None or cell.comment is not None:
                    print(describe(cell))


if __name__ == "__main__":
    main()
