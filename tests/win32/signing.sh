#!/usr/bin/env bash
# signing.sh TEST_SIGNING.exe STAMP STOCK.exe STAMPED.exe STAMPED.facts DRIVER.exe: tools/signing
# under Wine in the caller's Chinese session. openssl makes, here and now, a
# test CA and code-signing certificates in .pfx files (never committed);
# the stock score-query.exe, a stamped one (STAMPED.exe, which the driver's
# facts describe) and a stamped one of about 1 MiB are signed, and each
# signature is checked by the module itself and by osslsigncode against the
# test CA. The signed stamped program still carries its payload (the host
# stamp reads it back) and still finds a record. Each bad certificate gives
# its own message, a changed byte fails both checks, a signed file is not
# signed again, and no key container is left in the Wine prefix.
set -uo pipefail
[ $# -eq 6 ] || {
    echo "usage: signing.sh TEST_SIGNING.exe STAMP STOCK.exe STAMPED.exe STAMPED.facts DRIVER.exe" >&2
    exit 2
}
tester=$1 stamp=$2 stock=$3 stamped=$4 facts=$5 driver=$6
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/signing-win32.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
cd "$tmp" || exit 1
for tool in wine openssl osslsigncode python3; do
    command -v "$tool" >/dev/null || { fail "$tool is not installed (tools/deps/packages.sh win32)"; finish; }
done

# --- certificates, made for this run ---------------------------------------------
# shellcheck source=test-certificates.sh
. "$src/tests/win32/test-certificates.sh"
password='Exam-2027!ok'
if make_certificates "$password" >openssl.log 2>&1; then
    pass "openssl made a test CA and certificates for code signing, for servers, and expired"
else
    cat openssl.log
    fail "openssl could not make the certificates"
    finish
fi
good_until=$(date -d "$(openssl x509 -enddate -noout -in good.pem | cut -d= -f2)" +%Y年%-m月%-d日)

sign() { wine "$tester" sign "$@" </dev/null 2>/dev/null | tr -d '\r'; }
verify() { wine "$tester" verify "$1" </dev/null 2>/dev/null | tr -d '\r'; }
oss_verify() { osslsigncode verify -CAfile ca.pem -in "$1" >"$1.oss" 2>&1; }
fails() { ! "$@"; }
# text_offset FILE: the middle of the .text section's data.
text_offset() {
    python3 - "$1" <<'PY'
import struct, sys
f = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', f, 0x3c)[0]
count, optional = struct.unpack_from('<H', f, pe + 6)[0], struct.unpack_from('<H', f, pe + 20)[0]
for i in range(count):
    name, vsize, vaddr, rsize, rptr = struct.unpack_from('<8sIIII', f, pe + 24 + optional + 40 * i)
    if name.rstrip(b'\0') == b'.text':
        print(rptr + rsize // 2)
PY
}

# --- signing good programs ---------------------------------------------------------
cp "$stock" stock.exe
cp "$stamped" stamped.exe
# About 1 MiB: the stock program and 640 KiB of payload.
{ printf '\x5a'; head -c $((640 * 1024 - 1)) /dev/urandom; } >big.payload
"$stamp" --program stock.exe --payload big.payload --out big.exe >/dev/null
for exe in stock stamped big; do
    out=$(sign $exe.exe $exe-signed.exe good.pfx "$password")
    check "$exe.exe is signed ($(grep '^time:' <<<"$out"))" test -s $exe-signed.exe
    check "... the result names the signer and says that without a time stamp it ends on $good_until" \
        grep -q "^note: .*时间戳.*$good_until 到期" <<<"$out"
    verified=$(verify $exe-signed.exe)
    check "... verifyPeSignature accepts it" grep -q '^signer: 霁县教育局测试签名（good）$' <<<"$verified"
    echo "$verified" | grep '^trust'
    check "... osslsigncode verify accepts it with the test CA" oss_verify $exe-signed.exe
    check "... and finds the PE checksum right" fails grep -qi 'mismatch' $exe-signed.exe.oss
    check "... the signed file is the unsigned one padded to 8 bytes, then the certificate table" \
        cmp -s -n "$(stat -c %s $exe.exe)" <(python3 - $exe-signed.exe <<'PY'
import struct, sys
f = bytearray(open(sys.argv[1], 'rb').read())
at = struct.unpack_from('<I', f, 0x3c)[0] + 24
magic = struct.unpack_from('<H', f, at)[0]
security = at + (144 if magic == 0x20b else 128)
f[at + 64:at + 68] = b'\0' * 4
f[security:security + 8] = b'\0' * 8
sys.stdout.buffer.write(f)
PY
) <(python3 -c '
import struct, sys
f = bytearray(open(sys.argv[1], "rb").read())
at = struct.unpack_from("<I", f, 0x3c)[0] + 24
f[at + 64:at + 68] = b"\0" * 4
sys.stdout.buffer.write(f)' $exe.exe)
done
for exe in stamped big; do
    "$stamp" --extract $exe.exe --out $exe.before >/dev/null
    check "the signed $exe.exe still carries its payload, read back as stamped" \
        bash -c '"$1" --extract "$2" --out "$3" >/dev/null && cmp -s "$3" "$4"' - "$stamp" \
        $exe-signed.exe $exe.after $exe.before
done
sed "s|^exe=.*|exe=$tmp/stamped-signed.exe|" "$facts" >signed.facts
wine "$driver" --facts signed.facts --bench 1 </dev/null 2>/dev/null | tr -d '\r' >driver.log
check "the signed stamped program still finds its last record and misses a wrong pair" \
    grep -q '^lookup of the last record' driver.log
grep -q '^lookup of the last record' driver.log || cat driver.log

# --- what must fail ------------------------------------------------------------
cp stamped-signed.exe changed.exe
at=$(text_offset changed.exe)
byte=$(od -An -tu1 -j "$at" -N1 changed.exe | tr -d ' ')
printf "\\x$(printf %02x $(((byte + 1) % 256)))" | dd of=changed.exe bs=1 seek="$at" conv=notrunc status=none
check "one byte changed in the code section fails verifyPeSignature" \
    grep -q '^error: 程序文件在签名之后被改动过' <(verify changed.exe)
check "... and osslsigncode verify" fails oss_verify changed.exe
check "an unsigned program has no signature to verify" grep -q '^error: 这个程序没有签名$' <(verify stock.exe)
printf 'not a certificate\n' >not-a-pfx.pfx
# name|program|.pfx|password|what the error says
while IFS='|' read -r name exe pfx pw want; do
    rm -f refused.exe
    out=$(sign "$exe" refused.exe "$pfx" "$pw")
    check "$name: refused with \"$want\"" grep -qF "error: $want" <<<"$out"
    [ -e refused.exe ] && fail "$name: ... yet a file was written"
    grep -qF "error: $want" <<<"$out" || echo "$out"
done <<EOF_CASES
a wrong password|stamped.exe|good.pfx|not-the-password|密码不对
a certificate for servers only|stamped.exe|server.pfx|$password|证书不能用于代码签名（没有代码签名用途）
an expired certificate|stamped.exe|expired.pfx|$password|证书已过期（有效期到 2025年12月31日）
a file that is no .pfx|stamped.exe|not-a-pfx.pfx|$password|证书文件打不开：这不是 .pfx（PKCS#12）证书文件
a .pfx that is not there|stamped.exe|missing.pfx|$password|证书文件打不开：找不到
a program signed already|stamped-signed.exe|good.pfx|$password|这个程序已经签过名了
EOF_CASES

# The import's key container, which Wine's rsaenh keeps in the registry
# although the store was opened not to persist it, is gone again.
containers=$(wine reg query 'HKCU\Software\Wine\Crypto\RSA' /s </dev/null 2>/dev/null | tr -d '\r' |
    grep -c 'Crypto\\RSA\\')
check "no key container is left in the Wine prefix ($containers found)" test "$containers" -eq 0
finish
