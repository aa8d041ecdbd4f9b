#!/usr/bin/env python3
"""Checks exported files against the recording they came from, without our code: the recording
is read with struct, the CSV parts with Python's csv, the workbook with Python's xml and with
LibreOffice, which converts each worksheet to CSV. Exits 1 with a reason on the first mismatch.

export_check.py RECORDING WORKBOOK CSVPART... --columns -1,0,... --step 3 --decimal , --sep ';'
                --digits 6 --work FOLDER
"""
import argparse
import csv
import math
import os
import re
import signal
import struct
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

HEADER = 30000
SS = "{urn:schemas-microsoft-com:office:spreadsheet}"


def fail(message):
    print("export_check: " + message, file=sys.stderr)
    sys.exit(1)


def read_recording(path):
    data = open(path, "rb").read()
    text = data[:HEADER].split(b"\0", 1)[0].decode("iso-8859-1")
    head = ET.fromstring(text)
    recordset = head.find("recordset")
    rows = int(recordset.get("rows"))
    columns = []  # (data type, name for the heading)
    for rq in recordset.findall("request"):
        first, last = int(rq.get("minlist")), int(rq.get("maxlist"))
        name = rq.get("value")
        channel = int(rq.get("channel"))
        if channel > 0:
            name += str(channel)
        unit = rq.get("unit")
        for k in range(last - first + 1 if first >= 0 else 1):
            heading = name + (" (:%d)" % (first + k) if first >= 0 else "")
            columns.append((int(rq.get("datatype")), heading + ("/" + unit if unit else "")))
    size = 8 + 4 * len(columns)
    if len(data) != HEADER + rows * size:
        fail("the recording's size does not match its rows")
    table = []
    for r in range(rows):
        at = HEADER + r * size
        stamp = struct.unpack_from("<Q", data, at)[0]
        cells = []
        for c, (kind, _) in enumerate(columns):
            fmt = "<f" if kind == 2 else "<i"
            cells.append(struct.unpack_from(fmt, data, at + 8 + 4 * c)[0])
        table.append((stamp, cells))
    return head, columns, table


def number(text, decimal):
    if decimal != ".":
        if "." in text:
            fail("a number with '.' beside the decimal separator %r: %r" % (decimal, text))
        text = text.replace(decimal, ".")
    if not re.fullmatch(r"-?\d+(\.\d+)?(E-?\d+)?", text):
        fail("not a value text: %r" % text)
    return float(text)


def last_place(text, decimal):
    """Half a unit of the text's last digit."""
    mantissa, _, exponent = text.replace(decimal, ".").partition("E")
    decimals = len(mantissa.partition(".")[2])
    return 0.5 * 10.0 ** (int(exponent or 0) - decimals)


def expected_text(kind, value, digits):
    if kind in (1, 4):
        return "%d" % value
    if kind in (3, 6):
        return time.strftime("%Y/%m/%d", time.localtime(value))
    if kind in (5, 7):
        seconds, ms = divmod(value & 0xFFFFFFFF, 1000)
        return time.strftime("%H:%M:%S", time.gmtime(seconds)) + ".%03d" % ms
    if kind == 8:
        return "".join("1" if value & (1 << (i % 32)) else "0" for i in range(digits))
    raise ValueError(kind)


def check_value(field, kind, value, decimal, digits, where):
    if kind == 2:
        if not math.isfinite(value):
            if field != "----":
                fail("%s: %r for a value that is no number" % (where, field))
            return
        got = number(field, decimal)
        allowed = last_place(field, decimal) * 1.0001 + abs(value) * 1e-12
        if abs(got - value) > allowed:
            fail("%s: %r is not %r" % (where, field, value))
    elif field != expected_text(kind, value, digits):
        fail("%s: %r, expected %r" % (where, field, expected_text(kind, value, digits)))


def strip(row):
    while row and row[-1] == "":
        row = row[:-1]
    return row


def check_csv_parts(parts, head, columns, table, args):
    chosen = [int(c) for c in args.columns.split(",")]
    comment = head.find("comment").get("text")
    idn = head.find("device").get("idn").split(",")
    headings = ["TIMESTAMP (ms)" if c < 0 else columns[c][1] for c in chosen]
    data_rows = []
    all_rows = []
    for part in parts:
        with open(part, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, delimiter=args.sep, quotechar='"', strict=True))
        if b"\r" in open(part, "rb").read():
            fail("%s: a carriage return; lines end in a line feed alone" % part)
        if len(rows) < 4:
            fail("%s: fewer than four lines" % part)
        device, date, note, heading = rows[:4]
        if device[1:] != [idn[0], idn[1], "SN: " + idn[2], "FW: " + idn[3]] or len(device) != 5:
            fail("%s: device line %r" % (part, device))
        if len(date) != 4 or not re.fullmatch(r"\d{4}/\d\d/\d\d", date[1]):
            fail("%s: date line %r" % (part, date))
        # The comment as typed, its line feed included, in one quoted field.
        if len(note) != 1 or not note[0].endswith(": " + comment):
            fail("%s: the comment is not one field: %r" % (part, note))
        if heading != headings:
            fail("%s: headings %r, expected %r" % (part, heading, headings))
        for row in rows[4:]:
            if len(row) != len(headings):
                fail("%s: %d fields under %d headings" % (part, len(row), len(headings)))
            data_rows.append(row)
        all_rows.append(rows)
    expected_rows = list(range(0, len(table), args.step))
    if len(data_rows) != len(expected_rows):
        fail("%d data rows, expected %d" % (len(data_rows), len(expected_rows)))
    first_stamp = table[0][0]
    for row, r in zip(data_rows, expected_rows):
        stamp, cells = table[r]
        for i, c in enumerate(chosen):
            where = "row %d column %r" % (r, headings[i])
            if c < 0:
                if row[i] != str(stamp - first_stamp):
                    fail("%s: %r" % (where, row[i]))
            else:
                check_value(row[i], columns[c][0], cells[c], args.decimal, args.digits, where)
    return all_rows, chosen


def check_workbook(workbook, csv_parts, chosen, columns, args):
    tree = ET.parse(workbook)  # well-formed, or this raises
    sheets = tree.getroot().findall(SS + "Worksheet")
    if len(sheets) != len(csv_parts):
        fail("%d worksheets for %d CSV parts" % (len(sheets), len(csv_parts)))
    for sheet, rows in zip(sheets, csv_parts):
        texts = [[(d.get(SS + "Type"), d.text or "") for d in r.iter(SS + "Data")]
                 for r in sheet.iter(SS + "Row")]
        if [strip([t for _, t in r]) for r in texts[:3]] != [strip(r) for r in rows[:3]]:
            fail("the workbook's information lines differ from the CSV's")
        for r in texts[4:]:
            for (kind, text), c in zip(r, chosen):
                if kind == "Number" and "," in text:
                    fail("a Number cell with a comma: %r" % text)
                if c >= 0 and columns[c][0] == 8 and kind != "String":
                    fail("a bit field typed %s" % kind)

    profile = os.path.join(args.work, "profile")
    out = os.path.join(args.work, "lo")
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, HOME=args.work)
    command = ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
               "--infilter=MS Excel 2003 XML", "--convert-to",
               "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
               "--outdir", out, workbook]
    try:
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   env=env, start_new_session=True)
    except FileNotFoundError:
        fail("soffice is missing: scripts/setup installs libreoffice-calc-nogui")
    try:
        output = process.communicate(timeout=args.timeout)[0].decode(errors="replace")
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        fail("LibreOffice did not finish within %d s" % args.timeout)
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)  # whatever it left running
        except ProcessLookupError:
            pass
    base = os.path.splitext(os.path.basename(workbook))[0]
    for k, rows in enumerate(csv_parts):
        converted = os.path.join(out, "%s-export %05d.csv" % (base, k))
        if not os.path.exists(converted):
            fail("LibreOffice wrote no %s:\n%s" % (converted, output))
        with open(converted, newline="", encoding="utf-8") as f:
            sheet = [strip(r) for r in csv.reader(f)]
        if len(sheet) != len(rows):
            fail("worksheet %d has %d rows, its CSV part %d" % (k, len(sheet), len(rows)))
        for r, (got, want) in enumerate(zip(sheet, rows)):
            want = strip(want)
            if r < 4:
                if got != want:
                    fail("worksheet %d line %d: %r, CSV %r" % (k, r, got, want))
                continue
            for i, c in enumerate(chosen):
                g, w = got[i] if i < len(got) else "", want[i]
                kind = 1 if c < 0 else columns[c][0]
                where = "worksheet %d row %d column %d" % (k, r, i)
                if w == "----":
                    if g != "#N/A":
                        fail("%s: %r for an invalid value" % (where, g))
                elif kind in (1, 2, 4):
                    a, b = float(g), number(w, args.decimal)
                    if not math.isclose(a, b, rel_tol=1e-12, abs_tol=0.0):
                        fail("%s: %r, CSV %r" % (where, g, w))
                elif kind in (3, 6):
                    year, month, day = (int(x) for x in w.split("/"))
                    dates = [(m.group(3), m.group(1), m.group(2))
                             for m in [re.fullmatch(r"(\d\d)/(\d\d)/(\d{4})", g)] if m]
                    dates += [(m.group(3), m.group(2), m.group(1))
                              for m in [re.fullmatch(r"(\d\d)\.(\d\d)\.(\d{4})", g)] if m]
                    dates += [(m.group(1), m.group(2), m.group(3))
                              for m in [re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)", g)] if m]
                    if [tuple(int(x) for x in d) for d in dates] != [(year, month, day)]:
                        fail("%s: %r is not the date %r" % (where, g, w))
                elif g != w:
                    fail("%s: %r, CSV %r" % (where, g, w))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("recording")
    p.add_argument("workbook")
    p.add_argument("parts", nargs="+")
    p.add_argument("--columns", required=True)
    p.add_argument("--step", type=int, default=1)
    p.add_argument("--decimal", default=".")
    p.add_argument("--sep", default=";")
    p.add_argument("--digits", type=int, default=6)
    p.add_argument("--work", required=True)
    p.add_argument("--timeout", type=int, default=300)
    args = p.parse_args()
    head, columns, table = read_recording(args.recording)
    csv_parts, chosen = check_csv_parts(args.parts, head, columns, table, args)
    check_workbook(args.workbook, csv_parts, chosen, columns, args)
    print("export_check: %d parts agree" % len(csv_parts))


if __name__ == "__main__":
    main()
