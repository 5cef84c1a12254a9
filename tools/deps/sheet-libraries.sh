#!/usr/bin/env bash
# sheet-libraries.sh zlib|minizip|expat CACHE_DIR
#
# The libraries that read the office's spreadsheet, for the Windows tree:
# zlib (deflate), minizip (the zip container, on zlib) and expat (the XML
# inside it). Builds the one named, static, for MinGW-w64 from Debian's own
# source package (minizip first builds zlib if it is not there) and installs
# it into CACHE_DIR/mingw (include/, lib/) beside libsodium; a second run
# returns at once while the source version, the flags and the scripts are
# the same (debian-source.sh). The flags are Debian's for amd64 where they
# change the code (its hardening flags need run-time parts MinGW lacks).
#
# The packages of tools/deps/packages.sh win32 must be installed.
set -euo pipefail

usage() {
    echo "用法：$0 zlib|minizip|expat CACHE_DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
lib=$1 target=mingw group=win32
host=x86_64-w64-mingw32
# The -posix compilers, whatever the alternatives point at.
export CC=$host-gcc-posix CXX=$host-g++-posix
export AR=$host-ar RANLIB=$host-ranlib
tools=("$CC" "$CXX" "$AR" "$RANLIB" make)
configure_args=(--host="$host" --disable-shared --enable-static)

case "$lib" in
zlib)
    source=zlib binary=zlib1g
    export CFLAGS="-O3 -DUNALIGNED_OK"
    expect=(lib/libz.a include/zlib.h include/zconf.h)
    configure_args=(--static)
    ;;
minizip)
    source=minizip binary=libminizip1
    export CFLAGS="-O2"
    expect=(lib/libminizip.a include/minizip/unzip.h include/minizip/ioapi.h)
    tools+=(autoreconf libtoolize)
    ;;
expat)
    source=expat binary=libexpat1
    # Debian's rules turn on the accounting of the memory that entities
    # take, which its backported fixes put behind XML_GE.
    export CFLAGS="-O2 -DXML_GE=1"
    expect=(lib/libexpat.a include/expat.h include/expat_external.h)
    tools+=(autoreconf libtoolize)
    configure_args+=(--without-docbook --without-xmlwf --without-examples --without-tests)
    ;;
*) usage ;;
esac
settings="compiler $("$CC" --version 2>/dev/null | head -n1)
CFLAGS $CFLAGS
configure ${configure_args[*]}"

build_library() {
    case "$lib" in
    zlib)
        # As Debian's rules configure it: told it is GNU, zlib's configure
        # takes the cross compiler as it is given; on MinGW it would stop and
        # point at win32/, which Debian's repacked source leaves out.
        deps_run env uname=GNU CHOST="$host" ./configure "${configure_args[@]}" --prefix="$prefix"
        deps_run make -j"$jobs" libz.a
        ;;
    minizip)
        deps_run autoreconf -fi
        deps_run ./configure "${configure_args[@]}" --prefix="$prefix" CPPFLAGS="-I$prefix/include"
        deps_run make -j"$jobs"
        ;;
    expat)
        cd expat
        # Debian's way: autoreconf, then config.h.in's size of void * taken out.
        deps_run ./buildconf.sh
        deps_run ./configure "${configure_args[@]}" --prefix="$prefix"
        deps_run make -j"$jobs"
        ;;
    esac
    deps_run make install DESTDIR="$stage"
}

. "$(dirname "$0")/debian-source.sh"
if [ "$lib" = minizip ]; then
    # Its headers include zlib's.
    "$0" zlib "$2"
fi
deps_build "$2"
