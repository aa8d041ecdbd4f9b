# Reads a continuous-values recording the way an outside program would (the 30000-byte header
# area, its XML up to the first NUL, rows of a u64 time stamp and one 4-byte cell per column) and
# checks every value cell against the simulator's deterministic formula.
#   python3 recording_check.py <file> consecutive|any
# consecutive: row r was made from record r. any: each row's record number is taken from the
# digital-input words when recorded (else only its phase, the number modulo 8, is known).
# Prints "comment <text>", "rowsattr <n>", "columns <name:channel:index>...", "rows <n>", "row <r> <stamp> <record or phase>
# <date seconds> <date milliseconds>" and one "problem <text>" line for each cell that is wrong;
# the milliseconds are DATE_MS's seconds with TIME_MS's part of the second (-1 without both).
import struct
import sys
import xml.etree.ElementTree as ET

HEADER = 30000


def formula(name, channel, index, record):
    s = sum(ord(ch) for ch in name.upper())
    c = max(channel, 0)
    k = max(index, 0)
    return (s % 100) * 10000.0 + c * 1000.0 + k + (record % 8) / 8.0


def main():
    path, mode = sys.argv[1], sys.argv[2]
    data = open(path, 'rb').read()
    head = data[:HEADER].split(b'\0', 1)[0].decode('latin-1')
    root = ET.fromstring(head)
    print('comment ' + root.find('comment').get('text', ''))
    recordset = root.find('recordset')
    print('rowsattr ' + recordset.get('rows'))
    columns = []
    for rq in recordset.findall('request'):
        lo, hi = int(rq.get('minlist')), int(rq.get('maxlist'))
        for k in (range(lo, hi + 1) if lo >= 0 else [-1]):
            columns.append((rq.get('value'), int(rq.get('channel')), k,
                            int(rq.get('datatype')), rq.get('request_string')))
    print('columns ' + ' '.join('%s:%d:%d' % (c[0], c[1], c[2]) for c in columns))
    width = 8 + 4 * len(columns)
    body = data[HEADER:]
    rows = len(body) // width
    print('rows %d' % rows)
    for r in range(rows):
        at = r * width
        stamp = struct.unpack_from('<Q', body, at)[0]
        cells = [struct.unpack_from('<f' if c[3] == 2 else '<i', body, at + 8 + 4 * i)[0]
                 for i, c in enumerate(columns)]
        words = {c[1]: v for c, v in zip(columns, cells) if c[0] == 'DIST'}
        date = next((v for c, v in zip(columns, cells) if c[0] == 'DATE_MS'), -1)
        ms_of_day = next((v for c, v in zip(columns, cells) if c[0] == 'TIME_MS'), -1)
        millis = date * 1000 + ms_of_day % 1000 if date >= 0 and ms_of_day >= 0 else -1
        if mode == 'consecutive':
            record = r
        elif words:
            record = words.get(-1, words.get(0, 0)) if len(words) == 1 else \
                words.get(1, 0) + 64 * words.get(2, 0)
        else:
            first = next(((c, v) for c, v in zip(columns, cells)
                          if not c[4].startswith('*') and c[0] != 'DIST'), None)
            record = round((first[1] - formula(first[0][0], first[0][1], first[0][2], 0)) * 8) \
                if first else 0
        for c, v in zip(columns, cells):
            name, channel, k, dtype, request = c
            if request.startswith('*'):
                continue
            if name == 'DIST':
                word = 0 if channel < 1 else channel - 1
                want = (record >> (6 * word)) % 64
            else:
                want = formula(name, channel, k, record)
                if dtype != 2:
                    want = int(want)
            if v != want:
                print('problem row %d %s:%d:%d is %r, the formula gives %r for record %d'
                      % (r, name, channel, k, v, want, record))
        print('row %d %d %d %d %d' % (r, stamp, record, date, millis))


main()
