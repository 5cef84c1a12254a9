#!/usr/bin/env bash
# libunistring.sh CACHE_DIR
#
# The part of libunistring that the roster intake uses, Unicode's general
# categories, built static for MinGW-w64 from Debian's own source package
# (the version of the host's libunistring-dev, so that rostergen.exe judges
# every character as rostergen does) and installed into CACHE_DIR/mingw
# (include/, lib/libunistring.a) beside the other cross-built libraries; a
# second run returns at once while the source version, the flags and the
# scripts are the same (debian-source.sh). Only the objects of the
# categories are compiled: the whole library is a thousand files through
# libtool, minutes of a build that needs seconds of it.
#
# The packages of tools/deps/packages.sh win32 must be installed.
set -euo pipefail

[ $# -eq 1 ] || { echo "用法：$0 CACHE_DIR" >&2; exit 2; }
lib=libunistring target=mingw group=win32
source=libunistring binary=libunistring-dev
host=x86_64-w64-mingw32
export CC=$host-gcc-posix
export CFLAGS="-O2"
configure_args=(--host="$host" --disable-shared --enable-static --disable-threads
    --disable-dependency-tracking --disable-rpath)
# What CharText.cpp asks for: uc_is_general_category, uc_general_category_or
# (and the empty category it starts from) and the categories it combines.
categories=(or test of none L Nd No Cc Cf Cs P S)
headers=(unistring/woe32dll.h unistring/stdbool.h unistring/stdint.h unitypes.h unictype.h)
tools=("$CC" "$host-ar" "$host-ranlib" make)
expect=(lib/libunistring.a include/unictype.h include/unitypes.h)
settings="compiler $("$CC" --version 2>/dev/null | head -n1)
CFLAGS $CFLAGS
configure ${configure_args[*]}
objects ${categories[*]}"

build_library() {
    deps_run ./configure "${configure_args[@]}" --prefix="$prefix"
    local c h objects=() archive=()
    for c in "${categories[@]}"; do
        objects+=("unictype/categ_$c.lo")
        # Without shared libraries, libtool leaves the object itself beside the .lo.
        archive+=("lib/unictype/categ_$c.o")
    done
    deps_run make -C lib "${headers[@]}" "${objects[@]}"
    mkdir -p "$stage$prefix/include/unistring" "$stage$prefix/lib"
    for h in "${headers[@]}"; do
        cp "lib/$h" "$stage$prefix/include/$h"
    done
    deps_run "$host-ar" rcs "$stage$prefix/lib/libunistring.a" "${archive[@]}"
    deps_run "$host-ranlib" "$stage$prefix/lib/libunistring.a"
}

. "$(dirname "$0")/debian-source.sh"
deps_build "$1"
