#!/usr/bin/python3
# Reads a saved report back with an independent reader, one line per row:
#   csv FILE   python's csv module on UTF-8; each row as the repr of its list of strings
#   xls FILE   xlrd; "rows: N", then the first and last LIMIT rows (third argument), each cell as
#              "n:" + number or "t:" + repr(text), joined by " | "
import csv
import sys


def read_csv(path):
    with open(path, newline='', encoding='utf-8') as f:
        for row in csv.reader(f):
            print(repr(row))


def read_xls(path, limit):
    import xlrd
    import xlrd.sheet
    # Sheets of the BIFF versions before 8 are held to 16,384 rows by xlrd; the row numbers of the
    # file are 16-bit, so the reader is let see all of them.
    plain_init = xlrd.sheet.Sheet.__init__

    def init_all_rows(self, *args, **kwargs):
        plain_init(self, *args, **kwargs)
        self.utter_max_rows = 65536
    xlrd.sheet.Sheet.__init__ = init_all_rows
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    print('rows: %d' % sheet.nrows)
    rows = list(range(sheet.nrows))
    if limit is not None and sheet.nrows > 2 * limit:
        rows = rows[:limit] + rows[-limit:]
    for r in rows:
        cells = []
        for cell in sheet.row(r):
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                cells.append('n:%r' % cell.value)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                cells.append('t:%r' % cell.value)
        print(' | '.join(cells))


kind, path = sys.argv[1], sys.argv[2]
if kind == 'csv':
    read_csv(path)
elif kind == 'xls':
    read_xls(path, int(sys.argv[3]) if len(sys.argv) > 3 else None)
else:
    sys.exit('unknown kind ' + kind)
