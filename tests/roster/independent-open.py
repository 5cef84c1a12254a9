#!/usr/bin/env python3
"""Opens a record of a payload file the way the README's "Sealed format"
describes it, with Python's hashlib for BLAKE2b and libsodium's primitives
called directly for Argon2id, ChaCha20 and XChaCha20-Poly1305, and none of
the program's code: an independent check of the format.

Usage: independent-open.py PAYLOAD ID TICKET NAME SCORE
       independent-open.py PAYLOAD ID TICKET --none
       independent-open.py PAYLOAD --values TITLE PHONE VERSION
Prints the slot, name and score of the one record the pair opens; exits 1
unless they are NAME and SCORE (or, with --none, unless nothing opens), and 2
if the payload does not read or more than one slot opens or matches under
the pair's key. With --values, checks the build values instead.
Arguments arrive as UTF-8 and are hashed as UTF-16 code units."""
import ctypes
import hashlib
import struct
import sys

sodium = ctypes.CDLL("libsodium.so.23")
if sodium.sodium_init() < 0:
    sys.exit("libsodium could not be initialised")

COLUMNS = ("ticket", "name", "id", "score")


class Payload:
    def __init__(self, data):
        magic, version, header_size, total = struct.unpack_from("<8sIIQ", data, 0)
        if magic != b"SQ-PAYLD" or total > len(data):
            raise ValueError("not a payload, or cut short")
        data = data[:total]
        if hashlib.blake2b(data[:-32], digest_size=32).digest() != data[-32:]:
            raise ValueError("the digest does not match")
        if version != 1 or header_size != 76:
            raise ValueError(f"format version {version}, header of {header_size} bytes")
        self.ops, self.mem = struct.unpack_from("<QQ", data, 24)
        self.salt = data[40:56]
        self.slots, *sizes = struct.unpack_from("<5I", data, 56)
        self.sizes = dict(zip(COLUMNS, sizes))
        at = 76
        self.tables = {}
        for column in COLUMNS:
            length = self.slots * self.sizes[column]
            self.tables[column] = data[at:at + length]
            at += length
        self.values = []
        for _ in range(3):
            (units,) = struct.unpack_from("<I", data, at)
            self.values.append(data[at + 4:at + 4 + 2 * units].decode("utf-16-le", "surrogatepass"))
            at += 4 + 2 * units
        if at != total - 32:
            raise ValueError("the values do not end where the digest begins")

    def entry(self, column, slot):
        size = self.sizes[column]
        return self.tables[column][(slot - 1) * size:slot * size]


def units(text):
    raw = text.encode("utf-16-le", "surrogatepass")
    return struct.pack("<I", len(raw) // 2) + raw


def pair_key(id_card, ticket, p):
    password = units(id_card) + units(ticket)
    key = ctypes.create_string_buffer(32)
    rc = sodium.crypto_pwhash(key, ctypes.c_ulonglong(32), password,
                              ctypes.c_ulonglong(len(password)), p.salt,
                              ctypes.c_ulonglong(p.ops), ctypes.c_size_t(p.mem), 2)
    if rc != 0:
        sys.exit("key derivation failed")
    return key.raw


def subkey(key, number, context):
    """crypto_kdf_derive_from_key: BLAKE2b keyed with K, the number as salt,
    the context as personalisation."""
    return hashlib.blake2b(b"", digest_size=32, key=key, salt=struct.pack("<Q", number) + bytes(8),
                           person=context + bytes(8)).digest()


def digests(key, slots):
    """Block n of the ChaCha20 (IETF) stream under the digests' subkey, zero
    nonce: the ticket digest, then the ID digest of slot n."""
    stream_key = subkey(key, 0, b"SQdg-key")
    out = ctypes.create_string_buffer(64 * slots)
    sodium.crypto_stream_chacha20_ietf_xor_ic(out, bytes(64 * slots), ctypes.c_ulonglong(64 * slots),
                                              bytes(12), ctypes.c_uint32(1), stream_key)
    return out.raw


def open_text(key, slot, context, entry):
    nonce, sealed = entry[:24], entry[24:]
    plain = ctypes.create_string_buffer(len(sealed))
    plain_len = ctypes.c_ulonglong(0)
    ad = context + struct.pack("<I", slot)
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
    args = sys.argv[1:]
    values = len(args) == 5 and args[1] == "--values"
    expect_none = len(args) == 4 and args[3] == "--none"
    if len(args) != 5 and not expect_none:
        sys.exit(__doc__)
    try:
        p = Payload(open(args[0], "rb").read())
    except (ValueError, struct.error) as e:
        print("the payload does not read:", e)
        return 2
    if values:
        print("values:", p.values)
        return 0 if p.values == args[2:] else 1

    key = pair_key(args[1], args[2], p)
    stream = digests(key, p.slots)
    hits = []
    for slot in range(1, p.slots + 1):
        ticket_ok = stream[64 * (slot - 1):64 * (slot - 1) + 32] == p.entry("ticket", slot)
        id_ok = stream[64 * (slot - 1) + 32:64 * slot] == p.entry("id", slot)
        name = open_text(key, slot, b"SQxm-key", p.entry("name", slot))
        score = open_text(key, slot, b"SQcj-key", p.entry("score", slot))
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
    print(f"slot {slot} of {p.slots}: {name} {score}")
    if expect_none or (name, score) != (args[3], args[4]):
        print("expected", args[3], args[4])
        return 1
    return 0


sys.exit(main())
