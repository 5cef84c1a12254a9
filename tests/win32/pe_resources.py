#!/usr/bin/env python3
"""pe_resources.py EXE [--ico ICO]: what a Windows program carries, read back
from the file itself as Windows reads it, one fact a line:

    machine 8664 subsystem 2               (x86-64, Windows GUI)
    timestamp 0                            (link time in the header; 0: none)
    import KERNEL32.dll
    version FileVersion 1.0.0.0            (the fixed numbers)
    string CompanyName 霁县…               (StringFileInfo, decoded UTF-16)
    translation 0804 04b0
    manifest <the XML, on one line>
    icon 1 images 1
    ico same|differs                     (with --ico: the icon group against the file)

Only the standard library: it runs wherever the tests do.
"""
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        self.machine, sections, self.timestamp = struct.unpack_from("<HHI", data, pe + 4)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        if magic != 0x20B:
            raise ValueError("not a 64-bit (PE32+) program")
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        self.directories = [struct.unpack_from("<II", data, opt + 112 + 8 * i)
                            for i in range(struct.unpack_from("<I", data, opt + 108)[0])]
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            vsize, va, rsize, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((va, max(vsize, rsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("address %#x is in no section" % rva)

    def cstring(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        rva, _ = self.directories[1]
        names = []
        at = self.offset(rva)
        while True:
            lookup, _, _, name, thunk = struct.unpack_from("<IIIII", self.data, at)
            if not (lookup or name or thunk):
                return names
            names.append(self.cstring(name))
            at += 20

    def resources(self):
        """{(type, id): [data bytes, one per language]} of the resource tree."""
        rva, _ = self.directories[2]
        base = self.offset(rva)
        found = {}

        def entries(at):
            named, ids = struct.unpack_from("<12xHH", self.data, base + at)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + at + 16 + 8 * i)
                yield ident, target

        for rtype, t in entries(0):
            for rid, n in entries(t & 0x7FFFFFFF):
                for _, leaf in entries(n & 0x7FFFFFFF):
                    data_rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(data_rva)
                    found.setdefault((rtype, rid), []).append(self.data[at:at + size])
        return found


def align4(n):
    return (n + 3) & ~3


def version_blocks(data, at=0):
    """One VS_VERSIONINFO-style block: (key, value bytes, type, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    key_at = at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = align4(key_end + 2)
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = align4(value_at + value_size)
    while child < at + length:
        block = version_blocks(data, child)
        children.append(block[:4])
        child = align4(block[4])
    return key, value, kind, children, at + length


def describe_version(data):
    key, fixed, _, children, _ = version_blocks(data)
    lines = []
    if key != "VS_VERSION_INFO":
        return ["version-error key %r" % key]
    signature, _, ms, ls, pms, pls = struct.unpack_from("<IIIIII", fixed)
    if signature != 0xFEEF04BD:
        lines.append("version-error signature %#x" % signature)
    lines.append("version FileVersion %d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
    lines.append("version ProductVersion %d.%d.%d.%d"
                 % (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))
    for name, _, _, tables in children:
        if name == "StringFileInfo":
            for table, _, _, strings in tables:
                lines.append("table %s" % table)
                for s, value, _, _ in strings:
                    text = value.decode("utf-16-le").split("\0", 1)[0]
                    lines.append("string %s %s" % (s, text))
        elif name == "VarFileInfo":
            for var, value, _, _ in tables:
                if var == "Translation":
                    for i in range(0, len(value) - 3, 4):
                        lang, codepage = struct.unpack_from("<HH", value, i)
                        lines.append("translation %04x %04x" % (lang, codepage))
    return lines


def icon_images(group, icons):
    """The images of an icon group as an .ico file would hold them."""
    _, _, count = struct.unpack_from("<HHH", group)
    images = []
    for i in range(count):
        entry = group[6 + 14 * i:6 + 14 * i + 14]
        ident = struct.unpack_from("<H", entry, 12)[0]
        images.append((entry[:12], icons[(RT_ICON, ident)][0]))
    return images


def ico_images(data):
    _, kind, count = struct.unpack_from("<HHH", data)
    if kind != 1:
        raise ValueError("not an .ico file")
    images = []
    for i in range(count):
        entry = data[6 + 16 * i:6 + 16 * i + 16]
        size, at = struct.unpack_from("<II", entry, 8)
        images.append((entry[:12], data[at:at + size]))
    return images


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--ico"):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    pe = Pe(open(argv[1], "rb").read())
    print("machine %04x subsystem %d" % (pe.machine, pe.subsystem))
    print("timestamp %d" % pe.timestamp)
    for dll in pe.imports():
        print("import", dll)
    res = pe.resources()
    for data in res.get((RT_VERSION, 1), []):
        for line in describe_version(data):
            print(line)
    for data in res.get((RT_MANIFEST, 1), []):
        print("manifest", " ".join(data.decode("utf-8").split()))
    for (rtype, rid), groups in sorted(res.items()):
        if rtype == RT_GROUP_ICON:
            print("icon %d images %d" % (rid, len(icon_images(groups[0], res))))
    if len(argv) == 4:
        group = res.get((RT_GROUP_ICON, 1))
        same = group and icon_images(group[0], res) == ico_images(open(argv[3], "rb").read())
        print("ico", "same" if same else "differs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
