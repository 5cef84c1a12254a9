#!/usr/bin/env python3
"""Workbooks as an office keeps its list in Excel or WPS, written by openpyxl
(Debian's python3-openpyxl) and then given what Excel writes where openpyxl
differs: shared strings in place of inline ones.

    office_workbooks.py ROSTER.csv OUT_DIR
        the kit's practice workbooks from ROSTER.csv (the sample roster,
        whose candidates are made up): 练习名单.xlsx, a clean list, and
        练习名单-有错.xlsx, the same with the faults of PLANTED in it.

The same inputs give the same bytes: the document's dates and the zip's
entries are SOURCE_DATE_EPOCH's (1980-01-01 when it is unset).
tests/support/make-xlsx.py builds the tests' workbooks on these functions.
"""
import csv
import datetime
import io
import os
import re
import sys
import time
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import openpyxl

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

# The earliest time a zip entry holds.
ZIP_EPOCH = 315532800


def epoch():
    return max(int(os.environ.get("SOURCE_DATE_EPOCH") or ZIP_EPOCH), ZIP_EPOCH)


# --- zip members ------------------------------------------------------------

def members_of(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {name: z.read(name) for name in z.namelist()}


def zip_of(members, stored=()):
    """The members in their order, every entry dated epoch()."""
    stamp = time.gmtime(epoch())[:6]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members.items():
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return out.getvalue()


def saved(wb):
    """The workbook's bytes, created and modified at epoch() (openpyxl takes
    the clock's time when the workbook is made)."""
    when = datetime.datetime.fromtimestamp(epoch(), datetime.timezone.utc).replace(tzinfo=None)
    wb.properties.created = wb.properties.modified = when
    out = io.BytesIO()
    wb.save(out)
    return out.getvalue()


def share_strings(members, keep_inline=()):
    """Every inline string of every sheet moved into a shared-strings part, as
    Excel and WPS store text; the cells of `keep_inline` ("sheet2.xml!C5")
    stay inline."""
    ET.register_namespace("", MAIN)
    strings = []
    index = {}
    for part in [n for n in members if n.startswith("xl/worksheets/")]:
        root = ET.fromstring(members[part])
        for c in root.iter("{%s}c" % MAIN):
            if c.get("t") != "inlineStr" or "%s!%s" % (part.rsplit("/", 1)[1], c.get("r")) in keep_inline:
                continue
            t = c.find("{%s}is/{%s}t" % (MAIN, MAIN))
            text = t.text if t is not None and t.text else ""
            for child in list(c):
                c.remove(child)
            c.set("t", "s")
            # Each text once, as Excel keeps it.
            if text not in index:
                index[text] = len(strings)
                strings.append(text)
            ET.SubElement(c, "{%s}v" % MAIN).text = str(index[text])
        members[part] = ET.tostring(root, encoding="utf-8", xml_declaration=True)
    sst = ET.Element("{%s}sst" % MAIN, count=str(len(strings)), uniqueCount=str(len(strings)))
    for s in strings:
        t = ET.SubElement(ET.SubElement(sst, "{%s}si" % MAIN), "{%s}t" % MAIN)
        t.text = s
        # A text that begins or ends in white space keeps it, as Excel marks it.
        if s != s.strip():
            t.set("{http://www.w3.org/XML/1998/namespace}space", "preserve")
    members["xl/sharedStrings.xml"] = ET.tostring(sst, encoding="utf-8", xml_declaration=True)
    rels = members["xl/_rels/workbook.xml.rels"].decode()
    members["xl/_rels/workbook.xml.rels"] = rels.replace(
        "</Relationships>",
        '<Relationship Type="%s/sharedStrings" Target="sharedStrings.xml" Id="rIdShared"/>'
        "</Relationships>" % REL).encode()
    types = members["[Content_Types].xml"].decode()
    members["[Content_Types].xml"] = types.replace(
        "</Types>",
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>').encode()
    return strings


def as_excel(wb, keep_inline=()):
    members = members_of(saved(wb))
    share_strings(members, keep_inline)
    # Excel writes a number's exponent with a capital E (3.40828198408259E+17).
    for part in [n for n in members if n.startswith("xl/worksheets/")]:
        members[part] = re.sub(rb"<v>([-0-9.]+)e([-+][0-9]+)</v>", rb"<v>\1E\2</v>", members[part])
    return zip_of(members)


# --- the list as an office keeps it ------------------------------------------------

def read_roster(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))
    return rows[1:]


def zero_tickets(records):
    """The tickets' common prefix replaced by one that begins with 0: a
    ticket typed into a number cell loses it."""
    tickets = [r[1] for r in records]
    prefix = tickets[0]
    for t in tickets:
        while not t.startswith(prefix):
            prefix = prefix[:-1]
    assert prefix and prefix[0] != "0", prefix
    new = "0" + prefix[1:]
    return [[r[0], new + r[1][len(prefix):], r[2], r[3]] for r in records]


def score_value(text):
    if text == "缺考":
        return text
    return int(text) if "." not in text else float(text)


def office_sheet(records, numeric_ids=(), numeric_tickets=(), title=True,
                 id_header="身份证号码", score_format="0"):
    """The list under a merged title row, with the score column shown at
    `score_format`; the rows numbered in `numeric_ids` / `numeric_tickets`
    (0-based) have that cell as a number, the others as text. Returns the
    workbook, its sheet and the header's row."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "成绩"
    first = 1
    if title:
        ws["A1"] = "2024年霁县教师招聘笔试成绩表"
        ws.merge_cells("A1:D1")
        first = 2
    for col, name in enumerate([id_header, "准考证号", "姓名", "成绩"], 1):
        ws.cell(row=first, column=col, value=name)
    for i, (id_, ticket, name, score) in enumerate(records):
        row = first + 1 + i
        c = ws.cell(row=row, column=1, value=int(id_) if i in numeric_ids else id_)
        c.number_format = "0" if i in numeric_ids else "@"
        c = ws.cell(row=row, column=2, value=int(ticket) if i in numeric_tickets else ticket)
        c.number_format = "0" if i in numeric_tickets else "@"
        ws.cell(row=row, column=3, value=name)
        c = ws.cell(row=row, column=4, value=score_value(score))
        c.number_format = score_format
    return wb, ws, first


# --- the kit's practice workbooks ---------------------------------------------------

# The faults planted in 练习名单-有错.xlsx, each one an office makes, by the
# candidate's place in the list (0-based).
PLANTED = {
    "id-number": 2,        # an ID typed into a number cell: 15 significant digits kept
    "ticket-number": 6,    # a ticket typed into a number cell: its leading 0 gone
    "name-space": 10,      # a space after a name
    "name-invisible": 15,  # a zero-width space pasted in from a chat
    "score-decimals": 21,  # a score with three decimals, shown with one
    "score-unit": 28,      # a score typed as text with 分 after it
    "score-empty": 36,     # an absent candidate's score left empty
    "hidden": 44,          # a hidden row
}


def practice_workbooks(roster):
    records = zero_tickets(read_roster(roster))
    clean = as_excel(office_sheet(records, score_format="General")[0])

    at = PLANTED
    wb, ws, first = office_sheet(records, numeric_tickets={at["ticket-number"]}, score_format="General")
    cell = lambda key, column: ws.cell(row=first + 1 + at[key], column=column)
    record = lambda key: records[at[key]]
    c = cell("id-number", 1)
    c.value, c.number_format = float("%.15g" % int(record("id-number")[0])), "0"
    cell("name-space", 3).value = record("name-space")[2] + " "
    name = record("name-invisible")[2]
    cell("name-invisible", 3).value = name[0] + "\u200b" + name[1:]
    c = cell("score-decimals", 4)
    c.value, c.number_format = 45.555, "0.0"
    assert record("score-unit")[3] != "缺考"
    cell("score-unit", 4).value = record("score-unit")[3] + "分"
    cell("score-empty", 4).value = None
    ws.row_dimensions[first + 1 + at["hidden"]].hidden = True
    return {"练习名单.xlsx": clean, "练习名单-有错.xlsx": as_excel(wb)}


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    folder = Path(argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in practice_workbooks(argv[1]).items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv)
