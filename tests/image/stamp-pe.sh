#!/usr/bin/env bash
# stamp-pe.sh STAMP PAYLOAD_ECHO.exe SCORE_QUERY.exe: the stamp tool on real
# stock Windows programs of this build, run inside a Wine session
# (tests/win32/env). payload-echo.exe writes out the payload it finds in its
# own image: stamped with random bytes, it must give back exactly those, and
# again after a second stamp. Then signing after stamping: a throwaway
# self-signed code-signing certificate made here with openssl, the stamped
# programs signed with osslsigncode; verify passes trusting that certificate,
# the signed program still finds its payload, one byte changed inside the
# payload section makes verify fail, and a signed program is not stamped.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: stamp-pe.sh STAMP PAYLOAD_ECHO.exe SCORE_QUERY.exe" >&2; exit 2; }
stamp=$1 echo_stock=$2 program_stock=$3
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/stamp-pe.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
cd "$tmp" || exit 1
for tool in wine openssl osslsigncode python3; do
    command -v "$tool" >/dev/null || { fail "$tool is not installed (tools/deps/packages.sh win32)"; finish; }
done

payload() { { printf '\x5a'; head -c "$(($2 - 1))" /dev/urandom; } >"$1"; }
payload a 70000
payload b 513

# gives_back PROGRAM.exe PAYLOAD: the program, run under Wine, finds exactly
# PAYLOAD in its own image.
gives_back() { rm -f out && wine "$1" out </dev/null >/dev/null 2>&1 && cmp -s out "$2"; }
# The payload section's header in a PE file: "offset size" of its data.
payload_data() {
    python3 - "$1" <<'PY'
import struct, sys
f = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', f, 0x3c)[0]
count, optional = struct.unpack_from('<H', f, pe + 6)[0], struct.unpack_from('<H', f, pe + 20)[0]
table = pe + 24 + optional
for i in range(count):
    name, vsize, vaddr, rsize, rptr = struct.unpack_from('<8sIIII', f, table + 40 * i)
    if name == b'.payload':
        print(rptr, vsize)
PY
}

# "header computed" checksums of a PE file: the optional header's, and the
# one computed here as Microsoft describes it.
checksums() {
    python3 - "$1" <<'PY'
import struct, sys
f = open(sys.argv[1], 'rb').read()
at = struct.unpack_from('<I', f, 0x3c)[0] + 24 + 64
words = struct.unpack_from('<%dH' % (len(f) // 2), f + b'\0' * (len(f) % 2))
total = 0
for i, w in enumerate(words):
    if 2 * i not in (at, at + 2):
        total = (total & 0xffff) + (total >> 16) + w
total = (total & 0xffff) + (total >> 16)
print(struct.unpack_from('<I', f, at)[0], (total & 0xffff) + (total >> 16) + len(f))
PY
}
same_checksum() { read -r a b < <(checksums "$1") && [ "$a" = "$b" ]; }

check "the linker's checksum of the stock score-query.exe is the one computed here" \
    same_checksum "$program_stock"
cp "$echo_stock" echo.exe
wine echo.exe out0 </dev/null >/dev/null 2>&1
check "the stock program finds no payload in itself" test -f out0 -a ! -s out0
check "stamp stamps the stock program" "$stamp" --program echo.exe --payload a --out echo-a.exe
check "the stamped program finds the payload in its own image" gives_back echo-a.exe a
check "stamp --extract gives it back" bash -c '"$1" --extract echo-a.exe --out x && cmp -s x a' - "$stamp"
check "a stamped program is stamped again" "$stamp" --program echo-a.exe --payload b --out echo-ab.exe
check "... and finds the new payload" gives_back echo-ab.exe b
"$stamp" --program echo.exe --payload b --out echo-b.exe
check "... the same file as the stock program stamped once" cmp -s echo-ab.exe echo-b.exe
check "stamp stamps the stock score-query.exe" "$stamp" --program "$program_stock" --payload a --out sq-a.exe
check "... and reads the payload back" bash -c '"$1" --extract sq-a.exe --out x && cmp -s x a' - "$stamp"
check "... with the checksum brought up to date" same_checksum sq-a.exe
check "the stamped score-query.exe has one section more than the stock one" test \
    "$(x86_64-w64-mingw32-objdump -h sq-a.exe | grep -c '^ *[0-9]')" -eq \
    $(($(x86_64-w64-mingw32-objdump -h "$program_stock" | grep -c '^ *[0-9]') + 1))
check "... .payload: initialized, read-only data" \
    bash -c 'x86_64-w64-mingw32-objdump -h sq-a.exe | grep -A1 " \.payload " | tail -n 1 | grep -qx " *CONTENTS, ALLOC, LOAD, READONLY, DATA"'

# --- signing after stamping -------------------------------------------------------
if openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=score-query test signer" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout key.pem -out cert.pem >openssl.log 2>&1; then
    pass "openssl made a self-signed code-signing certificate"
else
    cat openssl.log
    fail "openssl could not make a certificate"
    finish
fi
sign() { osslsigncode sign -certs cert.pem -key key.pem -h sha256 -in "$1" -out "$2" >sign.log 2>&1; }
verify() { osslsigncode verify -CAfile cert.pem -in "$1" >verify.log 2>&1; }
fails() { ! "$@"; }
for exe in echo-a sq-a; do
    check "osslsigncode signs the stamped $exe.exe" sign $exe.exe $exe-signed.exe
    check "osslsigncode verify accepts it" verify $exe-signed.exe
    check "stamp --extract still reads the payload of the signed $exe.exe" \
        bash -c '"$1" --extract "$2" --out x && cmp -s x a' - "$stamp" $exe-signed.exe
    read -r offset size < <(payload_data $exe-signed.exe)
    cp $exe-signed.exe tampered.exe
    at=$((offset + size / 2))
    byte=$(od -An -tu1 -j "$at" -N1 tampered.exe | tr -d ' ')
    printf "\\x$(printf %02x $(((byte + 1) % 256)))" | dd of=tampered.exe bs=1 seek="$at" conv=notrunc status=none
    check "one byte changed inside the payload section makes verify fail" fails verify tampered.exe
done
check "the signed stamped program still runs and finds its payload" gives_back echo-a-signed.exe a
rm -f x
"$stamp" --program sq-a-signed.exe --payload b --out x 2>err
check "a signed program is not stamped (exit $?): $(cat err)" grep -q "签名" err
check "... and no file is left" test ! -e x
finish
