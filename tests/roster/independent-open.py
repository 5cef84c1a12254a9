#!/usr/bin/env python3
"""Opens a record of a generated sealed-roster source the way the README's
"Sealed format" describes it, with libsodium's primitives called directly and
none of the program's code: an independent check of the format.

Usage: independent-open.py SOURCE ID TICKET NAME SCORE
       independent-open.py SOURCE ID TICKET --none
Prints the slot, name and score of the one record the pair opens; exits 1
unless they are NAME and SCORE (or, with --none, unless nothing opens), and 2
if more than one slot opens or matches under the pair's key.
Arguments arrive as UTF-8 and are hashed as UTF-16 code units."""
import ctypes
import re
import struct
import sys

sodium = ctypes.CDLL("libsodium.so.23")
if sodium.sodium_init() < 0:
    sys.exit("libsodium could not be initialised")


def columns(source):
    """The four hex string columns and the SealedRoster initialiser."""
    text = open(source, encoding="utf-8").read()
    data = {}
    for name, body in re.findall(r"const char (k\w+)\[\] =\n((?:    \".*\"\n)+)    ;", text):
        hexes = "".join(re.findall(r'"((?:\\x[0-9a-f]{2})*)"', body))
        data[name] = bytes.fromhex(hexes.replace("\\x", ""))
    init = re.search(r"SealedRoster r\{\s*(\d+),\s*\{(\d+)u, (\d+)u, \{([\d, ]+)\}\}", text)
    count, ops, mem = int(init.group(1)), int(init.group(2)), int(init.group(3))
    salt = bytes(int(b) for b in init.group(4).split(","))
    sizes = dict(re.findall(r"\((k\w+)\), (\d+)u\}", text))
    return data, {k: int(v) for k, v in sizes.items()}, count, ops, mem, salt


def units(text):
    raw = text.encode("utf-16-le", "surrogatepass")
    return struct.pack("<I", len(raw) // 2) + raw


def pair_key(id_card, ticket, salt, ops, mem):
    password = units(id_card) + units(ticket)
    key = ctypes.create_string_buffer(32)
    rc = sodium.crypto_pwhash(key, ctypes.c_ulonglong(32), password,
                              ctypes.c_ulonglong(len(password)), salt,
                              ctypes.c_ulonglong(ops), ctypes.c_size_t(mem), 2)
    if rc != 0:
        sys.exit("key derivation failed")
    return key.raw


def subkey(key, slot, context):
    out = ctypes.create_string_buffer(32)
    sodium.crypto_kdf_derive_from_key(out, ctypes.c_size_t(32), ctypes.c_uint64(slot), context, key)
    return out.raw


def open_text(key, slot, context, entry):
    nonce, sealed = entry[:24], entry[24:]
    plain = ctypes.create_string_buffer(len(sealed))
    plain_len = ctypes.c_ulonglong(0)
    ad = context + struct.pack("<H", slot & 0xFFFF)
    if sodium.crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain, ctypes.byref(plain_len), None, sealed, ctypes.c_ulonglong(len(sealed)),
            ad, ctypes.c_ulonglong(len(ad)), nonce, subkey(key, slot, context)) != 0:
        return None
    unpadded = ctypes.c_size_t(0)
    if sodium.sodium_unpad(ctypes.byref(unpadded), plain, ctypes.c_size_t(plain_len.value),
                           ctypes.c_size_t(plain_len.value)) != 0:
        return None
    return plain.raw[:unpadded.value].decode("utf-16-le", "surrogatepass")


def main():
    expect_none = len(sys.argv) == 5 and sys.argv[4] == "--none"
    if len(sys.argv) != 6 and not expect_none:
        sys.exit(__doc__)
    data, sizes, count, ops, mem, salt = columns(sys.argv[1])
    key = pair_key(sys.argv[2], sys.argv[3], salt, ops, mem)

    def entry(column, slot):
        size = sizes[column]
        return data[column][(slot - 1) * size:slot * size]

    hits = []
    for slot in range(1, count + 1):
        id_ok = subkey(key, slot, b"SQid-dgt") == entry("kShenfenzhenghao", slot)
        ticket_ok = subkey(key, slot, b"SQtk-dgt") == entry("kZhunkaozhenghao", slot)
        name = open_text(key, slot, b"SQxm-key", entry("kXingming", slot))
        score = open_text(key, slot, b"SQcj-key", entry("kChengji", slot))
        if id_ok or ticket_ok or name is not None or score is not None:
            hits.append((slot, id_ok and ticket_ok, name, score))
    opened = [h for h in hits if h[1] and h[2] is not None and h[3] is not None]
    if not opened and not hits:
        print("no record opens")
        return 0 if expect_none else 1
    if not opened:
        print("a slot responds to the key but does not open:", [h[0] for h in hits])
        return 2
    if len(hits) != 1:
        print("more than one slot responds to the key:", [h[0] for h in hits])
        return 2
    slot, _, name, score = opened[0]
    print(f"slot {slot} of {count}: {name} {score}")
    if expect_none or (name, score) != (sys.argv[4], sys.argv[5]):
        print("expected", sys.argv[4], sys.argv[5])
        return 1
    return 0


sys.exit(main())
