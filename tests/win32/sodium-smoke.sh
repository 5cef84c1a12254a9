#!/usr/bin/env bash
# sodium-smoke.sh [BUILD_ROOT [DEPS_DIR]]
#
# Checks the Windows toolchain end to end: builds the static MinGW libsodium
# (tools/deps/libsodium.sh, cached in DEPS_DIR, default build-deps), builds
# SodiumSmoke.cpp natively against Debian's libsodium-dev and cross with
# cmake/toolchains/MinGW64.cmake, checks that the .exe imports only Windows
# system DLLs, runs it under Wine (env/wine-session.sh) and natively, and
# fails unless both print the same key. Build trees go under BUILD_ROOT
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

cmake -S "$here" -B "$root/native" -G Ninja >/dev/null
cmake --build "$root/native" >/dev/null
cmake -S "$here" -B "$root/mingw" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/MinGW64.cmake" \
    -DSCORE_QUERY_SODIUM_ROOT="$deps/mingw" >/dev/null
cmake --build "$root/mingw" >/dev/null
exe=$root/mingw/sodium_smoke.exe

# Anything but the system's own DLLs would have to ship beside the .exe.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "sodium-smoke: $(basename "$exe") imports: $(echo $dlls)"
foreign=$(grep -viE '^(kernel32|advapi32|bcrypt|user32|gdi32|shell32|ole32|oleaut32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)
if [ -n "$foreign" ]; then
    echo "sodium-smoke: FAIL: imports non-system DLLs: $(echo $foreign)" >&2
    exit 1
fi

native=$("$root/native/sodium_smoke")
echo "sodium-smoke: native: $native"
wine=$("$here/env/wine-session.sh" --dir "$root/wine-prefix" wine "$exe" | tr -d '\r')
echo "sodium-smoke: wine:   $wine"

keyOf() { sed -n 's/.* key=\([0-9a-f]*\).*/\1/p' <<<"$1"; }
if [ -z "$(keyOf "$native")" ] || [ "$(keyOf "$native")" != "$(keyOf "$wine")" ]; then
    echo "sodium-smoke: FAIL: the keys differ" >&2
    exit 1
fi
echo "sodium-smoke: OK, same key natively and under Wine"
