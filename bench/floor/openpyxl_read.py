"""The peer of a conversion: a script that reads the workbook with openpyxl in
read-only mode and touches every cell value, as a user's own converter would
before validating anything. Prints the number of cells with a value."""
import sys

import openpyxl


def main(path):
    workbook = openpyxl.load_workbook(path, read_only=True, data_only=True)
    cells = 0
    for sheet in workbook.worksheets:
        for row in sheet.iter_rows(values_only=True):
            for value in row:
                if value is not None:
                    cells += 1
    workbook.close()
    print(f"cells {cells}")


if __name__ == "__main__":
    main(sys.argv[1])
