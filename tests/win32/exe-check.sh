#!/usr/bin/env bash
# exe-check.sh EXE ICO VERSION DESCRIPTION: the stock Windows program, as
# it is stamped and shipped, checked as a file on this machine (nothing here
# runs it):
#   - a 64-bit GUI program that imports only Windows' own DLLs, so the one
#     .exe is all a candidate needs, no larger than 1.5 MiB, and with no link
#     time stamped in;
#   - its resources as Windows reads them: the version strings in Chinese
#     (product, office, DESCRIPTION, the program's VERSION), the manifest
#     (per-monitor v2 DPI, Common Controls 6, Windows 7 to 11), and the icon
#     byte for byte the Linux build's ICO;
#   - packaging it with tools/win32/package-exe.sh: unsigned, a byte-identical
#     copy with its SHA-256; signed with a throwaway self-signed certificate
#     made here with openssl, a signature osslsigncode verifies, which fails
#     once the file is changed, and a wrong password stops the packaging.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: exe-check.sh EXE ICO VERSION DESCRIPTION" >&2; exit 2; }
exe=$1 ico=$2 version=$3 description=$4
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
package=$top/tools/win32/package-exe.sh
tmp=$(mktemp -d "${TMPDIR:-/tmp}/exe-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$top/tests/support/checks.sh"

for tool in x86_64-w64-mingw32-objdump python3 openssl osslsigncode sha256sum; do
    command -v "$tool" >/dev/null || { fail "$tool is not installed (tools/deps/packages.sh win32)"; finish; }
done
[ -f "$exe" ] || { fail "no program at $exe"; finish; }

# --- the file ------------------------------------------------------------------
limit=$((3 * 1024 * 1024 / 2))
size=$(stat -c %s "$exe")
check "$(basename "$exe") is $size bytes, at most 1.5 MiB ($limit)" test "$size" -le "$limit"

dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(echo $dlls)"
system='^(kernel32|user32|gdi32|advapi32|comctl32|uxtheme|msvcrt|shell32|ole32|oleaut32|bcrypt|shcore|api-ms-win-[a-z0-9-]+)\.dll$'
foreign=$(grep -viE "$system" <<<"$dlls" || true)
check "imports only Windows' own DLLs${foreign:+ (not: $(echo $foreign))}" test -z "$foreign"
check "imports user32 and gdi32 (a window program)" \
    bash -c 'grep -qix user32.dll <<<"$1" && grep -qix gdi32.dll <<<"$1"' _ "$dlls"

if ! python3 "$here/pe_resources.py" "$exe" --ico "$ico" >"$tmp/facts" 2>"$tmp/facts.err"; then
    cat "$tmp/facts.err"
    fail "pe_resources.py could not read $exe"
    finish
fi
has() { grep -qxF -- "$1" "$tmp/facts"; }
check "x86-64 Windows GUI program" has "machine 8664 subsystem 2"
check "no link time in the header (the same sources give the same bytes)" has "timestamp 0"

office=霁县事业单位公开招聘工作领导小组办公室
product=2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件
for line in "table 080404b0" "translation 0804 04b0" \
    "string ProductName $product" "string CompanyName $office" \
    "string FileDescription $description" "string FileVersion $version" \
    "string ProductVersion $version" "string OriginalFilename score-query.exe" \
    "string LegalCopyright © 2024 $office"; do
    check "version resource: $line" has "$line"
done
numbers=${version%%+*}
while [[ $numbers != *.*.*.* ]]; do numbers=$numbers.0; done
check "version resource: FileVersion $numbers" has "version FileVersion $numbers"

manifest=$(sed -n 's/^manifest //p' "$tmp/facts")
for want in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2' \
    '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">True/PM</dpiAware>' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
    '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
    'level="asInvoker"'; do
    check "manifest has ${want:0:60}" grep -qF -- "$want" <<<"$manifest"
done
check "one icon group, id 1" test "$(grep -c '^icon ' "$tmp/facts")" -eq 1 -a -n "$(grep '^icon 1 ' "$tmp/facts")"
check "the icon is the Linux build's $(basename "$ico"), image for image" has "ico same"

# --- packaging, unsigned ---------------------------------------------------------
name=score-query-$version-windows-x64.exe
if env -u SCORE_QUERY_SIGN_PKCS12 "$package" "$exe" "$tmp/plain" "$name" >"$tmp/plain.log" 2>&1; then
    pass "package-exe.sh writes $name unsigned"
    check "the unsigned copy is byte-identical" cmp -s "$exe" "$tmp/plain/$name"
    check "$name.sha256 checks with sha256sum -c" \
        bash -c 'cd "$1" && sha256sum --quiet -c "$2.sha256"' _ "$tmp/plain" "$name"
    check "$name.sha256 names the file alone" \
        grep -qE "^[0-9a-f]{64}  $(sed 's/[.+]/\\&/g' <<<"$name")\$" "$tmp/plain/$name.sha256"
else
    cat "$tmp/plain.log"
    fail "package-exe.sh without a certificate"
fi

# --- packaging, signed with a throwaway certificate -----------------------------------
password=test-$$-$RANDOM
if openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=score-query test signer" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$tmp/key.pem" -out "$tmp/cert.pem" >"$tmp/openssl.log" 2>&1 &&
    openssl pkcs12 -export -inkey "$tmp/key.pem" -in "$tmp/cert.pem" -out "$tmp/signer.p12" \
        -passout "pass:$password" >>"$tmp/openssl.log" 2>&1; then
    pass "openssl made a self-signed code-signing certificate"
else
    cat "$tmp/openssl.log"
    fail "openssl could not make a certificate"
    finish
fi

signed=$tmp/signed/$name
before=$(sha256sum <"$exe")
if SCORE_QUERY_SIGN_PKCS12=$tmp/signer.p12 SCORE_QUERY_SIGN_PASSWORD=$password \
    SCORE_QUERY_SIGN_CAFILE=$tmp/cert.pem "$package" "$exe" "$tmp/signed" "$name" \
    >"$tmp/signed.log" 2>&1; then
    pass "package-exe.sh signs $name and verifies it"
    check "the build tree's program is left as it was" test "$(sha256sum <"$exe")" = "$before"
    check "the signed copy differs from the unsigned one" bash -c '! cmp -s "$1" "$2"' _ "$exe" "$signed"
    check "osslsigncode verify accepts the signature" \
        bash -c 'osslsigncode verify -CAfile "$1" -in "$2" >/dev/null 2>&1' _ "$tmp/cert.pem" "$signed"
    check "the .sha256 is of the signed file" \
        bash -c 'cd "$1" && sha256sum --quiet -c "$2.sha256"' _ "$tmp/signed" "$name"
    check "the password is in no log line" bash -c '! grep -qF -- "$1" "$2"' _ "$password" "$tmp/signed.log"
    if python3 "$here/pe_resources.py" "$signed" --ico "$ico" >"$tmp/signed-facts" 2>&1; then
        check "signing keeps the imports and resources" \
            diff -q <(grep -v '^ico' "$tmp/facts") <(grep -v '^ico' "$tmp/signed-facts")
    else
        fail "pe_resources.py cannot read the signed copy"
    fi
    size=$(stat -c %s "$signed")
    check "the signed copy is $size bytes, still at most 1.5 MiB" test "$size" -le "$limit"
    # A byte changed inside the code: the signature must no longer hold.
    cp "$signed" "$tmp/tampered.exe"
    printf '\x90' | dd of="$tmp/tampered.exe" bs=1 seek=4096 conv=notrunc status=none
    check "a changed file fails osslsigncode verify" \
        bash -c '! osslsigncode verify -CAfile "$1" -in "$2" >/dev/null 2>&1' _ "$tmp/cert.pem" "$tmp/tampered.exe"
else
    cat "$tmp/signed.log"
    fail "package-exe.sh with a certificate"
fi

if SCORE_QUERY_SIGN_PKCS12=$tmp/signer.p12 SCORE_QUERY_SIGN_PASSWORD=wrong-$password \
    "$package" "$exe" "$tmp/wrong" "$name" >"$tmp/wrong.log" 2>&1; then
    fail "package-exe.sh went on with a wrong password"
else
    check "a wrong password stops the packaging, leaving no .exe" test ! -e "$tmp/wrong/$name"
fi

finish
