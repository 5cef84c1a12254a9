#!/usr/bin/env bash
# Debian 12 packages needed by one build group, one name a line, so that
# ./dev and CI install the same set from one list.
#   win32: MinGW-w64 cross build of the program and of libsodium, run under
#          Wine in Chinese (locale sources for localedef, Wine's own fonts for
#          its frames, the faces that stand in for 宋体 and 黑体); signing and
#          checking the .exe
#   wasm:  Emscripten build of libsodium and of the lookup engine
#   web:   wasm, plus the three engines that test and measure the page:
#          Chromium, Firefox ESR (its own WebDriver BiDi), and WebKitGTK's
#          MiniBrowser with WebKitWebDriver on Xvfb
#   sheet: the .xlsx reader's libraries for the Linux and fuzz trees (zlib,
#          minizip, expat), and openpyxl, which writes its test workbooks
set -euo pipefail

usage() {
    echo "usage: $0 win32|wasm|web|sheet..." >&2
    exit 2
}

# Building libsodium from Debian's source package.
libsodium_source=(dpkg-dev autoconf automake libtool make)

group() {
    case "$1" in
    win32)
        # -posix: the -win32 thread model has no std::thread.
        printf '%s\n' g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
            binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
            wine wine64 xvfb \
            fonts-wine locales libc-bin fonts-arphic-uming fonts-wqy-zenhei \
            osslsigncode openssl python3 \
            cmake ninja-build pkg-config "${libsodium_source[@]}"
        ;;
    wasm)
        printf '%s\n' emscripten nodejs "${libsodium_source[@]}"
        ;;
    sheet)
        printf '%s\n' zlib1g-dev libminizip-dev libexpat1-dev pkg-config python3-openpyxl
        ;;
    web)
        group wasm
        printf '%s\n' chromium firefox-esr webkit2gtk-driver xvfb
        ;;
    *)
        echo "packages.sh: unknown group '$1'" >&2
        usage
        ;;
    esac
}

[ $# -gt 0 ] || usage
for g in "$@"; do
    group "$g"
done | awk '!seen[$0]++'
