#!/usr/bin/python3
"""damaged-payloads.py PAYLOAD OUTDIR

From an intact payload (rostergen payload), writes the damaged ones a stamped
program must refuse, each in OUTDIR:
  truncated.payload        its first half
  wrong-digest.payload     one byte in the middle of the tables changed
  unknown-version.payload  format version 2 with its digest made right again,
                           so that only the version is unknown
First checks that the payload's digest is BLAKE2b-256 over everything before
it, as computed here (README, "Sealed format"), so that the last file is an
intact payload of another version and not simply a damaged one.
Exit 0 when written, 1 otherwise.
"""
import hashlib
import os
import struct
import sys

VERSION_AT, TOTAL_AT, DIGEST = 8, 16, 32


def digest(body):
    return hashlib.blake2b(body, digest_size=DIGEST).digest()


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    data = open(sys.argv[1], 'rb').read()
    total, = struct.unpack_from('<Q', data, TOTAL_AT)
    if total != len(data) or digest(data[:-DIGEST]) != data[-DIGEST:]:
        print('damaged-payloads: %s is no intact payload (size or digest)' % sys.argv[1],
              file=sys.stderr)
        return 1
    out = {}
    out['truncated'] = data[:len(data) // 2]
    changed = bytearray(data)
    changed[len(data) // 2] ^= 0x01
    out['wrong-digest'] = bytes(changed)
    newer = bytearray(data)
    struct.pack_into('<I', newer, VERSION_AT, struct.unpack_from('<I', data, VERSION_AT)[0] + 1)
    newer[-DIGEST:] = digest(bytes(newer[:-DIGEST]))
    out['unknown-version'] = bytes(newer)
    for name, body in out.items():
        with open(os.path.join(sys.argv[2], name + '.payload'), 'wb') as f:
            f.write(body)
    return 0


if __name__ == '__main__':
    sys.exit(main())
