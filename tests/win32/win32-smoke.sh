#!/usr/bin/env bash
# win32-smoke.sh [BUILD_ROOT [DEPS_DIR]]
#
# Checks the Windows toolchain end to end: builds the static MinGW libraries
# (tools/deps/libsodium.sh and sheet-libraries.sh, cached in DEPS_DIR,
# default build-deps), builds the smoke programs of this folder natively
# against Debian's -dev packages and cross with cmake/toolchains/MinGW64.cmake
# against those, checks that each .exe imports only Windows system DLLs, and
# runs both builds, natively and under Wine (env/wine-session.sh):
# SodiumSmoke.cpp must print the same key in both, and zip-xml-check must read
# back what zip-xml-check.py wrote in both. Build trees go under BUILD_ROOT
# (default build/win32-smoke). Needs the packages of packages.sh win32.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
root=${1:-build/win32-smoke}
deps=${2:-build-deps}
mkdir -p "$root" "$deps"
root=$(cd "$root" && pwd)
deps=$(cd "$deps" && pwd)

"$top/tools/deps/libsodium.sh" mingw "$deps"
for lib in zlib minizip expat; do
    "$top/tools/deps/sheet-libraries.sh" "$lib" "$deps"
done

cmake -S "$here" -B "$root/native" -G Ninja >/dev/null
cmake --build "$root/native" >/dev/null
cmake -S "$here" -B "$root/mingw" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/MinGW64.cmake" \
    -DSCORE_QUERY_SODIUM_ROOT="$deps/mingw" >/dev/null
cmake --build "$root/mingw" >/dev/null

# Anything but the system's own DLLs would have to ship beside the .exe.
for exe in "$root"/mingw/sodium_smoke.exe "$root"/mingw/zip-xml-check.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    echo "win32-smoke: $(basename "$exe") imports: $(echo $dlls)"
    foreign=$(grep -viE '^(kernel32|advapi32|bcrypt|user32|gdi32|shell32|ole32|oleaut32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)
    if [ -n "$foreign" ]; then
        echo "win32-smoke: FAIL: $(basename "$exe") imports non-system DLLs: $(echo $foreign)" >&2
        exit 1
    fi
done

wineSession() { "$here/env/wine-session.sh" --dir "$root/wine-prefix" "$@"; }

native=$("$root/native/sodium_smoke")
echo "win32-smoke: native: $native"
wine=$(wineSession wine "$root/mingw/sodium_smoke.exe" | tr -d '\r')
echo "win32-smoke: wine:   $wine"
keyOf() { sed -n 's/.* key=\([0-9a-f]*\).*/\1/p' <<<"$1"; }
if [ -z "$(keyOf "$native")" ] || [ "$(keyOf "$native")" != "$(keyOf "$wine")" ]; then
    echo "win32-smoke: FAIL: the keys differ" >&2
    exit 1
fi
echo "win32-smoke: OK, same key natively and under Wine"

echo -n "win32-smoke: native: "
"$here/zip-xml-check.py" "$root/native/zip-xml-check"
echo -n "win32-smoke: wine:   "
wineSession "$here/zip-xml-check.py" wine "$root/mingw/zip-xml-check.exe"
