#!/usr/bin/env python3
"""Writes the .xlsx files that the sheet reader's tests read, by a writer
that is not the reader's: openpyxl (Debian's python3-openpyxl) for the
workbooks, Python's zipfile for the hostile ones. Where openpyxl writes what
Excel and WPS would not (inline strings where they share strings, formulas
with no saved result, "e+17" where Excel writes "E+17"), the XML it wrote is
changed afterwards, at named places, to what Excel writes.

    make-xlsx.py OUT_DIR          the test cases, one file each
    make-xlsx.py --seeds OUT_DIR  small valid workbooks for the fuzzer, whole
                                  and as parts (fuzz/FuzzXlsx.cpp)
    make-xlsx.py --roster ROSTER.csv [--records N] OUT_DIR
                                  the roster as an office keeps it, in the
                                  ways that a CSV export gets wrong, and
                                  truth.csv, what each record must answer;
                                  with --records, of its first N records, or
                                  of all of them and more made by the same
                                  rules up to N
"""
import csv
import datetime
import io
import random
import re
import struct
import sys
import zipfile
from pathlib import Path

import openpyxl

# The office's workbooks are the kit's writer's (its practice workbooks ship).
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "kit"))
from office_workbooks import (MAIN, as_excel, members_of, office_sheet, read_roster,  # noqa: E402
                              saved, share_strings, zero_tickets, zip_of)

ROSTER_SHEET = "xl/worksheets/sheet2.xml"


# --- what openpyxl wrote, changed at named places --------------------------

def replace_cell(members, part, ref, xml):
    """The cell `ref` of `part` as `xml` (openpyxl writes no nested cells)."""
    text = members[part].decode()
    pattern = re.compile(r'<c r="%s"[^>]*?(/>|>.*?</c>)' % ref)
    assert pattern.search(text), (part, ref)
    members[part] = pattern.sub(lambda _: xml, text, count=1).encode()


def replace_shared(members, old, new_si):
    """The shared string `old` as the <si> element `new_si`."""
    sst = members["xl/sharedStrings.xml"].decode()
    si = "<si><t>%s</t></si>" % old
    assert si in sst, old
    members["xl/sharedStrings.xml"] = sst.replace(si, new_si, 1).encode()


# --- the workbooks ------------------------------------------------------------

def roster_workbook(long_strings=True):
    """The roster as an office keeps it: an explanation first, the list on the
    second sheet under a merged title row, hidden sheets, rows and columns."""
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "说明"
    notes["A1"] = "第二个工作表是名单"
    ws = wb.create_sheet("名单")
    spare = wb.create_sheet("备用")
    spare.sheet_state = "hidden"
    spare["A1"] = "备用"
    internal = wb.create_sheet("内部")
    internal.sheet_state = "veryHidden"

    ws["A1"] = "2024年霁县教育系统公开招聘教师笔试成绩"
    ws.merge_cells("A1:E1")
    for column, header in zip("ABCDE", ["身份证号", "准考证号", "姓名", "成绩", "备注"]):
        ws[column + "2"] = header

    ws["A3"] = "340822199001010018"
    ws["B3"] = "0240301001"
    for ref in ("A3", "B3", "B5"):
        ws[ref].number_format = "@"
    ws["C3"] = "张伟"
    ws["D3"] = 45.5
    ws["D3"].number_format = "0"
    ws["E3"] = True

    ws["A4"] = 3.40828199208151e17
    ws["B4"] = 240301002
    ws["C4"] = "RICH-NAME"
    ws["D4"] = "=40+5.25"
    ws["D4"].number_format = "0.00"
    ws["E4"] = '=IF(D4>=60,"合格","不合格")'

    ws["A5"] = "34081119970707003X"
    ws["B5"] = "0240301003"
    ws["C5"] = "李娜"
    ws["D5"] = "缺考"
    ws["E5"] = "=D3+D4"
    ws.row_dimensions[5].hidden = True

    ws["A6"] = "340822199001010026"
    ws["D6"] = datetime.date(2024, 6, 15)
    ws["D6"].number_format = "yyyy-mm-dd"

    ws["A7"] = "#N/A"
    ws["B7"] = 45458
    ws["B7"].number_format = "mm-dd-yy"
    ws["C7"] = "ISO-DATE"
    ws["D7"] = 88.25
    ws["D7"].number_format = "0.0"
    ws["E7"] = 0.001
    ws["E7"].number_format = "[Red]0.00"

    if long_strings:
        # Excel's longest cell text, counted in UTF-16 units: 𠀀 counts two.
        ws["A9"] = "字" * 32765 + "𠀀"
    ws["B9"] = "LINE-BREAK"

    ws.column_dimensions["E"].hidden = True
    ws.column_dimensions.group("G", "H", hidden=True)

    members = members_of(saved(wb))
    share_strings(members, keep_inline={"sheet2.xml!C5"})
    # Excel's own text for a number of 15 significant digits.
    replace_cell(members, ROSTER_SHEET, "A4", '<c r="A4"><v>3.40828199208151E+17</v></c>')
    replace_cell(members, ROSTER_SHEET, "E7", '<c r="E7" s="%s"><v>1E-3</v></c>'
                 % re.search(r'<c r="E7" s="(\d+)"', members[ROSTER_SHEET].decode()).group(1))
    # Saved results, as Excel writes them after calculating; E5 has none.
    style = re.search(r'<c r="D4" s="(\d+)"', members[ROSTER_SHEET].decode()).group(1)
    replace_cell(members, ROSTER_SHEET, "D4", '<c r="D4" s="%s"><f>40+5.25</f><v>45.25</v></c>' % style)
    replace_cell(members, ROSTER_SHEET, "E4",
                 '<c r="E4" t="str"><f>IF(D4&gt;=60,"合格","不合格")</f><v>不合格</v></c>')
    replace_cell(members, ROSTER_SHEET, "C7", '<c r="C7" t="d"><v>2024-06-15T00:00:00</v></c>')
    # What a reader must pass over: attributes and elements it does not know.
    sheet = members[ROSTER_SHEET].decode()
    sheet = sheet.replace('<c r="C3" t="s">', '<c r="C3" t="s" cm="1" unknown="x">', 1)
    sheet = sheet.replace("<sheetData>", "<sheetData><notARow/>", 1)
    members[ROSTER_SHEET] = sheet.encode()
    replace_shared(members, "RICH-NAME",
                   '<si><r><t>王</t></r><r><rPr><b/></rPr><t xml:space="preserve"> 芳</t></r>'
                   "<rPh sb=\"0\" eb=\"1\"><t>ワン</t></rPh></si>")
    replace_shared(members, "LINE-BREAK", "<si><t>第一行_x000D_第二行_x005F_x0041_</t></si>")
    return members


def small_workbook(text="张伟", score=45.5):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "名单"
    ws["A1"] = "姓名"
    ws["B1"] = "成绩"
    ws["A2"] = text
    ws["B2"] = score
    return members_of(saved(wb))


def prefixed(members):
    """SpreadsheetML under a prefix, as some other writers put it."""
    for part in ("xl/workbook.xml", "xl/worksheets/sheet1.xml"):
        xml = members[part].decode()
        xml = re.sub(r"<(/?)(?![?!])([A-Za-z]+)(?=[\s/>])", r"<\1x:\2", xml)
        members[part] = xml.replace('xmlns="%s"' % MAIN, 'xmlns:x="%s"' % MAIN).encode()
    return members


def sheet_xml(rows_xml):
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>%s'
            "</sheetData></worksheet>" % (MAIN, rows_xml)).encode()


def with_sheet(xml, part="xl/worksheets/sheet1.xml"):
    members = small_workbook()
    members[part] = xml
    return members


def streamed_sheet(write):
    """The small workbook with its sheet written by write(f) as a stream,
    too big to build in memory first."""
    members = small_workbook()
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members.items():
            if name != "xl/worksheets/sheet1.xml":
                z.writestr(name, data)
        with z.open("xl/worksheets/sheet1.xml", "w") as f:
            write(f)
    return out.getvalue()


def million_rows():
    """A million rows, written as a stream."""
    def write(f):
        f.write(('<worksheet xmlns="%s"><sheetData>' % MAIN).encode())
        for start in range(1, 1_000_001, 10_000):
            f.write("".join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (n, n, n)
                            for n in range(start, start + 10_000)).encode())
        f.write(b"</sheetData></worksheet>")
    return streamed_sheet(write)


def bomb():
    """Well-formed XML that inflates about a thousand times."""
    def write(f):
        f.write(('<worksheet xmlns="%s">' % MAIN).encode())
        for _ in range(16):
            f.write(b"<x/>" * (1 << 18))
        f.write(b"<sheetData/></worksheet>")
    return streamed_sheet(write)


def understated(data, part, claimed):
    """`part`'s uncompressed size set to `claimed` in both its headers."""
    data = bytearray(data)
    info = zipfile.ZipFile(io.BytesIO(bytes(data))).getinfo(part)
    struct.pack_into("<I", data, info.header_offset + 22, claimed)
    name = part.encode()
    at = data.find(b"PK\x01\x02")
    while data[at + 46:at + 46 + len(name)] != name:
        at = data.find(b"PK\x01\x02", at + 4)
        assert at >= 0, part
    struct.pack_into("<I", data, at + 24, claimed)
    return bytes(data)


def damaged_inside(data, part):
    """Bytes changed in the middle of `part`'s deflated data."""
    data = bytearray(data)
    info = zipfile.ZipFile(io.BytesIO(bytes(data))).getinfo(part)
    name_len, extra_len = struct.unpack_from("<HH", data, info.header_offset + 26)
    start = info.header_offset + 30 + name_len + extra_len
    middle = start + info.compress_size // 2
    for i in range(middle, middle + 16):
        data[i] ^= 0x5A
    return bytes(data)


def changed_stored(members, part, old, new):
    """`part` stored, then `old` changed to `new` in the file's bytes: the
    XML is still well-formed, but its CRC no longer holds."""
    data = bytearray(zip_of(members, stored={part}))
    at = data.find(old)
    assert at >= 0 and len(old) == len(new)
    data[at:at + len(old)] = new
    return bytes(data)


BILLION_LAUGHS = (
    '<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">'
    + "".join('<!ENTITY %s "%s">' % (n, ("&%s;" % p) * 10) for p, n in zip("abcdefgh", "bcdefghi"))
    + ']><worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&i;</t></is>'
    "</c></row></sheetData></worksheet>" % MAIN).encode()


def external_entity(members):
    xml = members["xl/workbook.xml"].decode()
    xml = '<!DOCTYPE workbook [<!ENTITY e SYSTEM "file:///etc/hostname">]>' + xml
    members["xl/workbook.xml"] = xml.replace('name="名单"', 'name="&e;"').encode()
    return members


def renamed_sheets(members, first, second):
    xml = members["xl/workbook.xml"].decode()
    names = re.findall(r'name="([^"]*)"', xml)
    xml = xml.replace('name="%s"' % names[0], 'name="%s"' % first, 1)
    xml = xml.replace('name="%s"' % names[1], 'name="%s"' % second, 1)
    members["xl/workbook.xml"] = xml.encode()
    return members


def two_sheets():
    wb = openpyxl.Workbook()
    wb.active.title = "一"
    wb.create_sheet("二")
    return members_of(saved(wb))


def no_sheet():
    members = small_workbook()
    xml = members["xl/workbook.xml"].decode()
    members["xl/workbook.xml"] = re.sub(r"<sheets>.*</sheets>", "<sheets/>", xml).encode()
    return members


def ods():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr("content.xml", "<office:document-content/>", zipfile.ZIP_DEFLATED)
    return out.getvalue()


def docx():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("word/document.xml", "<w:document/>")
    return out.getvalue()


def cases():
    roster = zip_of(roster_workbook())
    # openpyxl cuts a string to Excel's 32,767 characters; this one is one more.
    huge_shared = small_workbook(text="HUGE")
    share_strings(huge_shared)
    replace_shared(huge_shared, "HUGE", "<si><t>%s</t></si>" % ("字" * 32768))
    return {
        "roster.xlsx": roster,
        "prefixed.xlsx": zip_of(prefixed(small_workbook())),
        "renamed.csv": roster,
        "spreadsheet.ods": ods(),
        "document.docx": docx(),
        "truncated.xlsx": roster[: len(roster) * 6 // 10],
        "deflate-damaged.xlsx": damaged_inside(roster, ROSTER_SHEET),
        "crc-mismatch.xlsx": changed_stored(small_workbook(), "xl/worksheets/sheet1.xml",
                                            b"<v>45.5</v>", b"<v>46.5</v>"),
        "bomb.xlsx": bomb(),
        "bomb-understated.xlsx": understated(bomb(), "xl/worksheets/sheet1.xml", 1000),
        "doctype-entities.xlsx": zip_of(with_sheet(BILLION_LAUGHS)),
        "doctype-external.xlsx": zip_of(external_entity(small_workbook())),
        "million-rows.xlsx": million_rows(),
        "huge-shared-string.xlsx": zip_of(huge_shared),
        "huge-inline-string.xlsx": zip_of(small_workbook(text="𠀀" * 16384)),
        "duplicate-sheets.xlsx": zip_of(renamed_sheets(two_sheets(), "名单", "名单")),
        "duplicate-sheets-case.xlsx": zip_of(renamed_sheets(two_sheets(), "Roster", "ROSTER")),
        "no-sheet.xlsx": zip_of(no_sheet()),
        "bad-shared-index.xlsx": zip_of(with_sheet(sheet_xml(
            '<row r="1"><c r="A1" t="s"><v>9999</v></c></row>'))),
        "beyond-xfd.xlsx": zip_of(with_sheet(sheet_xml('<row r="1"><c r="XFE1"><v>1</v></c></row>'))),
        "rows-out-of-order.xlsx": zip_of(with_sheet(sheet_xml(
            '<row r="2"><c r="A2"><v>1</v></c></row><row r="1"><c r="A1"><v>1</v></c></row>'))),
    }


def seeds():
    """Small workbooks, whole, and as the fuzzer's parts input: "X", then the
    workbook, its relationships, the styles, the shared strings and the
    sheets in order, separated by NUL bytes."""
    roster = roster_workbook(long_strings=False)
    small = small_workbook()
    out = {"roster.xlsx": zip_of(roster), "small.xlsx": zip_of(small)}
    head = ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml"]
    for name, members in (("roster", roster), ("small", small)):
        sheets = sorted((n for n in members if n.startswith("xl/worksheets/sheet")),
                        key=lambda n: int(re.search(r"(\d+)\.xml$", n).group(1)))
        out[name + ".parts"] = b"X" + b"\0".join(members.get(n, b"") for n in head + sheets)
    return out


# --- rosters as offices keep them ------------------------------------------------

ID_WEIGHTS = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]


def check_character(first17):
    return "10X98765432"[sum(int(c) * w for c, w in zip(first17, ID_WEIGHTS)) % 11]


def more_records(records, count):
    """`records` and more up to `count`, made by the sample roster's rules:
    valid IDs on its counties, born 1980 to 2003; tickets on its prefix in
    rooms after its last, 30 seats a room; names of its own surnames and
    given characters; scores of up to two decimals. The same every run."""
    rng = random.Random(count)
    areas = sorted({r[0][:6] for r in records})
    surnames = sorted({r[2][0] for r in records})
    given = sorted({ch for r in records for ch in r[2][1:]})
    prefix = records[0][1][:6]
    room = max(int(r[1][6:9]) for r in records if r[1].startswith(prefix))
    ids = {r[0] for r in records}
    out = [list(r) for r in records]
    seat = 30
    while len(out) < count:
        while True:
            birth = datetime.date(rng.randint(1980, 2003), 1, 1) + datetime.timedelta(rng.randrange(365))
            first17 = "%s%s%03d" % (rng.choice(areas), birth.strftime("%Y%m%d"), rng.randrange(1000))
            id_ = first17 + check_character(first17)
            # An ID ending in 000 would need confirming.
            if id_ not in ids and not id_.endswith("000"):
                break
        ids.add(id_)
        if seat == 30:
            room, seat = room + 1, 0
        seat += 1
        name = rng.choice(surnames) + "".join(rng.choice(given) for _ in range(rng.choice((1, 2, 2))))
        score = rng.choice(("%d" % rng.randint(40, 95), "%.2f" % rng.uniform(40, 95), "0"))
        out.append([id_, "%s%03d%02d" % (prefix, room, seat), name, score.rstrip("0").rstrip(".") or "0"])
    return out


def truth_csv(records):
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\n")
    w.writerow(["身份证号", "准考证号", "姓名", "成绩"])
    w.writerows(records)
    return out.getvalue().encode("utf-8")


def confirm_ids(count):
    """Valid IDs whose last three characters are 000."""
    out = []
    for month in range(1, 13):
        for day in range(1, 29):
            for area in ("340826", "340811", "110105", "440305"):
                for seq in range(0, 10):
                    f17 = "%s1990%02d%02d%d00" % (area, month, day, seq)
                    if check_character(f17) == "0":
                        out.append(f17 + "0")
                        break
                if len(out) == count:
                    return out
    return out


def office_rosters(sample, count=None):
    records = read_roster(sample)
    if count is not None:
        records = records[:count] if count <= len(records) else more_records(records, count)
    records = zero_tickets(records)
    files = {"truth.csv": truth_csv(records)}

    # (a) the scores shown at 0 decimals, stored as they are.
    files["a-shown-rounded.xlsx"] = as_excel(office_sheet(records)[0])

    # (b) the same with the IDs typed into number cells (those ending in X
    # cannot be one).
    numeric = {i for i, r in enumerate(records) if r[0][-1] != "X"}
    files["b-numeric-ids.xlsx"] = as_excel(office_sheet(records, numeric_ids=numeric)[0])

    # (c) planted faults, one a row, in a short list.
    few = [list(r) for r in records[:12]]
    few[5][3] = "45.555"
    few[6][2] = few[6][2][0] + "\u200b" + few[6][2][1:]
    wb, ws, first = office_sheet(few, numeric_tickets={1}, score_format="0.0")
    row = lambda i: first + 1 + i
    ws.cell(row=row(2), column=4, value=datetime.date(2024, 6, 15)).number_format = "yyyy-mm-dd"
    ws.cell(row=row(3), column=4, value=True)
    ws.cell(row=row(4), column=4, value="=80+0.5")
    ws.row_dimensions[row(8)].hidden = True
    ws.row_dimensions[row(9)].hidden = True
    files["c-faults.xlsx"] = as_excel(wb)
    files["c-faults.txt"] = "\n".join([
        "B%d" % row(1), "D%d" % row(2), "D%d" % row(3), "D%d" % row(4), "D%d" % row(5),
        "C%d" % row(6), "%d、%d" % (row(8), row(9))]).encode() + b"\n"

    # (d) IDs that truly end in 000, confirmed; then the same list in which
    # another ID is a number cell.
    confirmed = confirm_ids(2)
    need = [list(r) for r in records[:20]]
    need[3][0], need[11][0] = confirmed
    files["d-confirm.xlsx"] = as_excel(office_sheet(need)[0])
    files["d-confirm-numeric.xlsx"] = as_excel(
        office_sheet(need, numeric_ids={7} if need[7][0][-1] != "X" else {8})[0])
    files["d-confirmed-ids.txt"] = ("\n".join(confirmed) + "\n").encode()
    files["d-truth.csv"] = truth_csv(need)
    return files


def main(argv):
    if len(argv) == 3 and argv[1] == "--seeds":
        files, folder = seeds(), Path(argv[2])
    elif len(argv) == 4 and argv[1] == "--roster":
        files, folder = office_rosters(argv[2]), Path(argv[3])
    elif len(argv) == 6 and argv[1] == "--roster" and argv[3] == "--records" and argv[4].isdigit():
        files, folder = office_rosters(argv[2], int(argv[4])), Path(argv[5])
    elif len(argv) == 2:
        files, folder = cases(), Path(argv[1])
    else:
        sys.exit(__doc__)
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv)
