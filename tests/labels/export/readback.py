#!/usr/bin/python3
# Reads an exported file back with an independent reader and prints what it found, one line per row,
# for the export tests to compare:
#   csv  FILE   python's csv module; each row as the repr of its list of strings
#   tab  FILE   python's csv module with the TAB dialect; each row as the repr of its list
#   dbf  FILE   dbfread; a first line "fields:" with name/type/length/decimals, then each record as the
#               repr of its list of values
#   fixed FILE W1,W2,...  the lines cut by the declared widths, each column followed by one blank;
#               each row as the repr of its list of columns (blanks kept, so alignment shows)
#   xls  FILE   xlrd; a first line "rows: N cols: M", then each row as its cells, "n:" + number or
#               "t:" + repr(text) or "e:" for an empty cell, joined by " | "; only the first and last
#               LIMIT rows when LIMIT is given as a third argument
import csv
import sys


def read_csv(path, delimiter):
    with open(path, newline='', encoding='cp1252') as f:
        for row in csv.reader(f, delimiter=delimiter):
            print(repr(row))


def read_dbf(path):
    import dbfread
    table = dbfread.DBF(path, encoding='cp1252', char_decode_errors='strict')
    print('fields: ' + ' '.join('%s/%s/%d/%d' % (f.name, f.type, f.length, f.decimal_count)
                                for f in table.fields))
    print('count: %d' % len(table))
    for record in table:
        print(repr(list(record.values())))


def read_fixed(path, widths):
    with open(path, 'rb') as f:
        data = f.read()
    if not data.endswith(b'\r\n'):
        sys.exit('the last line does not end with CR LF')
    for number, line in enumerate(data[:-2].split(b'\r\n'), 1):
        text = line.decode('cp1252')
        if len(text) != sum(w + 1 for w in widths):
            sys.exit('line %d is %d characters long' % (number, len(text)))
        columns, at = [], 0
        for w in widths:
            if text[at + w] != ' ':
                sys.exit('line %d: no blank after the column at %d' % (number, at))
            columns.append(text[at:at + w])
            at += w + 1
        print(repr(columns))


def read_xls(path, limit):
    import xlrd
    import xlrd.sheet
    # xlrd holds sheets of the BIFF versions before 8 to 16,384 rows; the worksheet's row numbers are
    # 16-bit, so the reader is let see all of them.
    plain_init = xlrd.sheet.Sheet.__init__

    def init_all_rows(self, *args, **kwargs):
        plain_init(self, *args, **kwargs)
        self.utter_max_rows = 65536

    xlrd.sheet.Sheet.__init__ = init_all_rows
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    print('rows: %d cols: %d' % (sheet.nrows, sheet.ncols))
    rows = range(sheet.nrows)
    if limit is not None and sheet.nrows > 2 * limit:
        rows = list(range(limit)) + list(range(sheet.nrows - limit, sheet.nrows))
    for r in rows:
        cells = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                cells.append('n:%r' % cell.value)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                cells.append('t:%r' % cell.value)
            else:
                cells.append('e:')
        print('%d: %s' % (r, ' | '.join(cells)))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == 'csv':
        read_csv(path, ',')
    elif kind == 'tab':
        read_csv(path, '\t')
    elif kind == 'dbf':
        read_dbf(path)
    elif kind == 'fixed':
        read_fixed(path, [int(w) for w in sys.argv[3].split(',')])
    elif kind == 'xls':
        read_xls(path, int(sys.argv[3]) if len(sys.argv) > 3 else None)
    else:
        sys.exit('unknown kind ' + kind)


if __name__ == '__main__':
    main()
