#!/usr/bin/env bash
# reproducible.sh TREE_A TREE_B: the stock programs of two build trees of the
# same sources (each as ./dev lays them out: bin/score-query, and
# win32/bin/score-query.exe where a Windows tree was built inside) must be
# byte-identical. For each program that is not, names what differs: the
# sections (ELF or PE) whose bytes differ, and a few of the texts found in
# one file's version of such a section and not in the other's, which usually
# shows the build path or time stamp that slipped in.
# Exit 0 when every program found in both trees is identical, 1 otherwise,
# 2 on bad usage or when a tree holds none of the programs.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: reproducible.sh TREE_A TREE_B" >&2; exit 2; }
a=$1 b=$2
programs=(bin/score-query win32/bin/score-query.exe)

# differences A B: what differs between two ELF or PE files, section by section.
differences() {
    python3 - "$1" "$2" <<'PY'
import re, struct, sys

def sections(f):
    """name -> (offset, size) of each section with data in the file, and the
    headers as a section of their own."""
    out = {}
    if f[:4] == b'\x7fELF':
        shoff, = struct.unpack_from('<Q', f, 40)
        shnum, shstrndx = struct.unpack_from('<HH', f, 60)
        hdr = lambda i: struct.unpack_from('<IIQQQQ', f, shoff + 64 * i)
        names = hdr(shstrndx)[4]
        for i in range(shnum):
            name, kind, _, _, off, size = hdr(i)
            if kind == 8:  # NOBITS
                continue
            end = f.index(b'\0', names + name)
            out[f[names + name:end].decode() or '(null)'] = (off, size)
        phoff, = struct.unpack_from('<Q', f, 32)
        phnum, = struct.unpack_from('<H', f, 56)
        out['(ELF and program headers)'] = (0, phoff + 56 * phnum)
        out['(section headers)'] = (shoff, 64 * shnum)
    elif f[:2] == b'MZ':
        pe, = struct.unpack_from('<I', f, 0x3c)
        count, optional = struct.unpack_from('<H', f, pe + 6)[0], struct.unpack_from('<H', f, pe + 20)[0]
        table = pe + 24 + optional
        headers = struct.unpack_from('<I', f, pe + 24 + 60)[0]
        out['(headers)'] = (0, headers)
        for i in range(count):
            name, _, _, rsize, rptr = struct.unpack_from('<8sIIII', f, table + 40 * i)
            out[name.rstrip(b'\0').decode(errors='replace')] = (rptr, rsize)
    return out

def texts(data):
    return set(re.findall(rb'[\x20-\x7e]{6,}', data))

fa, fb = (open(p, 'rb').read() for p in sys.argv[1:3])
sa, sb = sections(fa), sections(fb)
if not sa or not sb:
    print('  neither an ELF nor a PE file')
    sys.exit()
for name in sorted(set(sa) | set(sb)):
    if name not in sa or name not in sb:
        print('  %s: only in %s' % (name, 'A' if name in sa else 'B'))
        continue
    (oa, na), (ob, nb) = sa[name], sb[name]
    da, db = fa[oa:oa + na], fb[ob:ob + nb]
    if da == db:
        continue
    changed = sum(x != y for x, y in zip(da, db)) + abs(na - nb)
    print('  %s: %d bytes in A, %d in B, %d differ' % (name, na, nb, changed))
    ta, tb = texts(da), texts(db)
    for side, only in (('A', ta - tb), ('B', tb - ta)):
        for t in sorted(only)[:3]:
            print('      only in %s: %s' % (side, t.decode()[:100]))
PY
}

found=0 differ=0
for p in "${programs[@]}"; do
    if [ ! -f "$a/$p" ] || [ ! -f "$b/$p" ]; then
        [ -f "$a/$p" ] || [ -f "$b/$p" ] && echo "$p: only in one of the trees, not compared"
        continue
    fi
    found=$((found + 1))
    if cmp -s "$a/$p" "$b/$p"; then
        echo "same: $p ($(stat -c %s "$a/$p") bytes, sha256 $(sha256sum <"$a/$p" | cut -c1-16)…)"
    else
        differ=$((differ + 1))
        echo "DIFFERENT: $p ($(stat -c %s "$a/$p") bytes in A, $(stat -c %s "$b/$p") in B)"
        differences "$a/$p" "$b/$p"
    fi
done
[ $found -gt 0 ] || { echo "no stock program in both $a and $b" >&2; exit 2; }
[ $differ -eq 0 ]
