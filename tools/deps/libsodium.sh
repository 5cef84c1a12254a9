#!/usr/bin/env bash
# libsodium.sh TARGET CACHE_DIR
#
# Builds a static libsodium for TARGET (mingw or wasm) from Debian's own
# source package and installs it into CACHE_DIR/TARGET (include/, lib/,
# lib/pkgconfig/); a second run returns at once while the source version,
# the flags and the scripts are the same (debian-source.sh).
#
# The packages of tools/deps/packages.sh (group win32 or wasm) must be
# installed.
set -euo pipefail

usage() {
    echo "用法：$0 mingw|wasm CACHE_DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
target=$1
case "$target" in
mingw | wasm) ;;
*) usage ;;
esac

lib=libsodium source=libsodium binary=libsodium23
expect=(lib/libsodium.a include/sodium.h lib/pkgconfig/libsodium.pc)
case "$target" in
mingw)
    host=x86_64-w64-mingw32
    # The -posix compilers, whatever the alternatives point at.
    export CC=$host-gcc-posix
    # Without -mxsave the run-time CPU check cannot see AVX2 (it reads XCR0)
    # and Argon2id falls back to the slower SSE code.
    export CFLAGS="-O2 -mxsave"
    export LDFLAGS=""
    configure_args=(--host="$host" --disable-shared --enable-static)
    tools=("$CC" "$host-ar" "$host-ranlib" autoreconf libtoolize make)
    group=win32
    compiler=$("$CC" --version 2>/dev/null | head -n1)
    ;;
wasm)
    # Debian's emcc finds its node modules only here.
    export NODE_PATH=/usr/share/nodejs
    # The packaged cache is prebuilt and read-only; a private one would be
    # rebuilt from scratch (and needs the network for ports).
    unset EM_CACHE
    export CC=emcc
    export CFLAGS="-O2"
    export LDFLAGS="-sSINGLE_FILE=1"
    configure_args=(--disable-shared --without-pthreads --disable-ssp --disable-asm)
    tools=(emcc emconfigure emmake node autoreconf libtoolize make)
    group=wasm
    # emcc --version takes a second of Python start-up; the package says as much.
    compiler="emscripten $(dpkg-query -W -f='${Version}' emscripten 2>/dev/null)"
    ;;
esac
settings="compiler $compiler
CFLAGS $CFLAGS
LDFLAGS $LDFLAGS
configure ${configure_args[*]}"

build_library() {
    case "$target" in
    mingw)
        # The package's autogen.sh would fetch config.guess and config.sub.
        deps_run autoreconf -fi
        deps_run ./configure "${configure_args[@]}" --prefix="$prefix"
        deps_run make -j"$jobs"
        deps_run make install DESTDIR="$stage"
        ;;
    wasm)
        deps_run env DO_NOT_UPDATE_CONFIG_SCRIPTS=1 ./autogen.sh
        # configure links each of its test programs with emcc, which at -O2
        # optimises every one of them: -O0 there takes a fifth off the step, and
        # a static library links nothing, so the .a, headers and .pc come out
        # byte for byte the same (checked), and the stamp stays as it was.
        deps_run emconfigure ./configure "${configure_args[@]}" --prefix="$prefix" LDFLAGS="$LDFLAGS -O0"
        deps_run emmake make -j"$jobs"
        deps_run emmake make install DESTDIR="$stage"
        ;;
    esac
}

. "$(dirname "$0")/debian-source.sh"
deps_build "$2"
