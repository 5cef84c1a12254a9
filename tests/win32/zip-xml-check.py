#!/usr/bin/env python3
"""zip-xml-check.py CMD...: writes a zip with Python's zipfile (a stored text
member, then a deflated XML sheet of 120 rows with Chinese and escaped
texts), runs CMD ZIP sheet.xml (zip-xml-check, under Wine or natively) and
checks that it prints the member's method and sizes as zipfile wrote them
and every cell's text as written."""
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

if len(sys.argv) < 2:
    sys.exit("usage: zip-xml-check.py CMD...")

rows = [("身份证号", "姓名 & 成绩")] + [
    (f"3401021990010{i:05d}", f"考生{i}号 <{60 + i % 40}.5>") for i in range(1, 121)]
cells = [(f"{col}{r}", text) for r, row in enumerate(rows, 1) for col, text in zip("AB", row)]
xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<sheet>'
       + "".join(f"<cell ref={quoteattr(ref)}>{escape(text)}</cell>" for ref, text in cells)
       + "</sheet>\n").encode()

with tempfile.TemporaryDirectory() as tmp:
    path = Path(tmp) / "sheet.zip"
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("readme.txt", "not the sheet\n", compress_type=zipfile.ZIP_STORED)
        z.writestr("sheet.xml", xml, compress_type=zipfile.ZIP_DEFLATED)
        info = z.getinfo("sheet.xml")
    run = subprocess.run(sys.argv[1:] + [str(path), "sheet.xml"], capture_output=True, timeout=60)

want = (f"sheet.xml: method 8, {info.compress_size} -> {info.file_size} bytes\n"
        + "".join(f"{ref}={text}\n" for ref, text in cells))
got = run.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
if run.returncode != 0 or got != want:
    sys.stderr.write(run.stderr.decode("utf-8", "replace"))
    wrong = [(w, g) for w, g in zip(want.splitlines(), got.splitlines()) if w != g]
    print(f"FAIL: exit {run.returncode}, {len(got.splitlines())} lines of {len(want.splitlines())}; "
          f"first difference: {wrong[:1] or 'the line count'}")
    sys.exit(1)
print(f"ok: {len(cells)} cells of a deflated sheet.xml ({info.compress_size} of {info.file_size} bytes) "
      "read from memory by minizip and zlib, parsed by expat")
