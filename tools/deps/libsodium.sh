#!/usr/bin/env bash
# libsodium.sh TARGET CACHE_DIR
#
# Builds a static libsodium for TARGET (mingw or wasm) from Debian's own
# source package and installs it into CACHE_DIR/TARGET (include/, lib/,
# lib/pkgconfig/). A stamp there records the source version and the flags;
# when they still match, a second run returns at once.
#
# The packages of tools/deps/packages.sh (group win32 or wasm) must be
# installed. If apt has no deb-src entry, one is added for the fetch only
# and removed again afterwards.
set -euo pipefail

usage() {
    echo "usage: $0 mingw|wasm CACHE_DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
target=$1
case "$target" in
mingw | wasm) ;;
*) usage ;;
esac

say() { echo "libsodium.sh: $*"; }
die() {
    echo "libsodium.sh: $*" >&2
    exit 1
}

mkdir -p "$2"
cache=$(cd "$2" && pwd)
prefix=$cache/$target
stamp=$prefix/.libsodium-stamp
srcdir=$cache/src
scratch=$cache/scratch/$target

# Flags per target. The stamp holds all of them, so changing one rebuilds.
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
    ;;
esac

group=win32
[ "$target" = wasm ] && group=wasm
for t in "${tools[@]}"; do
    command -v "$t" >/dev/null ||
        die "$t is missing: install the packages that $(dirname "$0")/packages.sh $group lists"
done

# The version apt would fetch; empty if apt knows no candidate (no lists yet).
candidate=$(apt-cache policy libsodium23 2>/dev/null | sed -n 's/^ *Candidate: *//p')
[ "$candidate" = "(none)" ] && candidate=

if [ "$target" = wasm ]; then
    # emcc --version takes a second of Python start-up; the package says as much.
    compiler="emscripten $(dpkg-query -W -f='${Version}' emscripten 2>/dev/null)"
else
    compiler=$("$CC" --version 2>/dev/null | head -n1)
fi
stampText() {
    printf 'libsodium %s\ntarget %s\ncompiler %s\nCFLAGS %s\nLDFLAGS %s\nconfigure %s\n' \
        "$1" "$target" "$compiler" "$CFLAGS" "$LDFLAGS" "${configure_args[*]}"
}

stampMatches() {
    [ -f "$stamp" ] && [ -f "$prefix/lib/libsodium.a" ] || return 1
    local built
    built=$(sed -n 's/^libsodium //p' "$stamp")
    # Without apt lists, the version built last is taken as current.
    [ "$(stampText "${candidate:-$built}")" = "$(cat "$stamp")" ]
}

if stampMatches; then
    say "up to date in $prefix ($(head -n1 "$stamp"))"
    exit 0
fi

# Two runs on the same cache would trample each other's scratch tree.
mkdir -p "$cache"
exec 9>"$cache/.lock-$target"
flock 9
if stampMatches; then
    say "up to date in $prefix (built meanwhile)"
    exit 0
fi

asRoot() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo -n "$@"
    else
        return 77
    fi
}

needRoot() {
    if [ "$(id -u)" -ne 0 ] && ! { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }; then
        echo "libsodium.sh: root is needed to $1. Run this once, then try again:" >&2
        echo "  $2" >&2
        exit 1
    fi
}

tmp_sources=
removeTmpSources() {
    if [ -n "$tmp_sources" ] && [ -e "$tmp_sources" ]; then
        asRoot rm -f "$tmp_sources"
        say "removed the temporary deb-src entry $tmp_sources"
    fi
}
trap removeTmpSources EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The source package's index: already there, or from a deb-src entry that is
# configured but not yet fetched, or from a temporary one.
ensureSourceIndex() {
    apt-cache showsrc libsodium 2>/dev/null | grep -q '^Package: libsodium' && return 0
    if [ -n "$(apt-get indextargets 'Created-By: Sources' 2>/dev/null)" ]; then
        needRoot "update apt's lists" "sudo apt-get update"
        say "apt-get update (deb-src is configured but its lists are missing)"
        asRoot apt-get update -qq
        return 0
    fi
    local system=/etc/apt/sources.list.d/debian.sources
    [ -f "$system" ] || die "no deb-src entry and no $system to derive one from; add a deb-src line for Debian and rerun"
    local name=score-query-deb-src-$$.sources
    needRoot "add a deb-src entry" \
        "sed 's/^Types:.*/Types: deb-src/' $system | sudo tee /etc/apt/sources.list.d/debian-src.sources && sudo apt-get update"
    tmp_sources=/etc/apt/sources.list.d/$name
    say "adding the temporary deb-src entry $tmp_sources"
    sed 's/^Types:.*/Types: deb-src/' "$system" | asRoot tee "$tmp_sources" >/dev/null
    # Only this entry's lists; the others are left as they are.
    asRoot apt-get update -qq \
        -o Dir::Etc::SourceParts=- \
        -o Dir::Etc::SourceList="$tmp_sources" \
        -o APT::Get::List-Cleanup=0
}

# The .dsc and tarballs are kept, so a change of flags rebuilds offline.
dscFor() {
    local v=${1#*:}
    [ -n "$1" ] && [ -f "$srcdir/libsodium_$v.dsc" ] && echo "$srcdir/libsodium_$v.dsc"
}
# One fetch for both targets, which ./dev builds at the same time: the second
# waits for the first's apt and finds its files.
exec 8>"$cache/.lock-fetch"
flock 8
dsc=$(dscFor "$candidate" || true)
if [ -z "$dsc" ]; then
    ensureSourceIndex
    say "fetching Debian's source of libsodium ${candidate:-(newest)}"
    want=libsodium
    [ -n "$candidate" ] && want=libsodium=$candidate
    # Into a folder of its own first, so that a fetch cut short leaves no
    # partial files for the next run to take as the source.
    fetch=$cache/scratch/fetch
    rm -rf "$fetch"
    mkdir -p "$fetch" "$srcdir"
    # apt's unprivileged _apt user cannot write into a root-owned cache dir;
    # the warning about that says nothing useful.
    (cd "$fetch" && apt-get source --download-only -qq "$want" 2>&1 |
        grep -v 'unsandboxed as root' || true)
    removeTmpSources
    tmp_sources=
    fetched=$(ls -t "$fetch"/libsodium_*.dsc 2>/dev/null | head -n1)
    [ -n "$fetched" ] || die "apt-get source libsodium fetched nothing"
    # The .dsc last: it is what a later run looks for.
    find "$fetch" -maxdepth 1 -type f ! -name '*.dsc' -exec mv -f {} "$srcdir/" \;
    mv -f "$fetched" "$srcdir/"
    rm -rf "$fetch"
    dsc=$srcdir/${fetched##*/}
fi
flock -u 8
version=$(sed -n 's/^Version: *//p' "$dsc" | head -n1)
say "building libsodium $version for $target (CFLAGS=$CFLAGS)"

rm -rf "$scratch" "$prefix"
mkdir -p "$scratch"
dpkg-source --no-check -x "$dsc" "$scratch/libsodium" >/dev/null
cd "$scratch/libsodium"
log=$scratch/build.log
jobs=$(nproc)

run() {
    # Quiet unless it fails; then the tail of the log says why.
    if ! "$@" >>"$log" 2>&1; then
        echo "libsodium.sh: failed: $*" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

case "$target" in
mingw)
    # The package's autogen.sh would fetch config.guess and config.sub.
    run autoreconf -fi
    run ./configure "${configure_args[@]}" --prefix="$prefix"
    run make -j"$jobs"
    run make install
    ;;
wasm)
    run env DO_NOT_UPDATE_CONFIG_SCRIPTS=1 ./autogen.sh
    # configure links each of its test programs with emcc, which at -O2
    # optimises every one of them: -O0 there takes a fifth off the step, and
    # a static library links nothing, so the .a, headers and .pc come out
    # byte for byte the same (checked), and the stamp stays as it was.
    run emconfigure ./configure "${configure_args[@]}" --prefix="$prefix" LDFLAGS="$LDFLAGS -O0"
    run emmake make -j"$jobs"
    run emmake make install
    ;;
esac

[ -f "$prefix/lib/libsodium.a" ] && [ -f "$prefix/include/sodium.h" ] &&
    [ -f "$prefix/lib/pkgconfig/libsodium.pc" ] || die "install incomplete in $prefix"
# Only libsodium.a is meant to be used; the libtool archive names this prefix.
rm -f "$prefix/lib/libsodium.la"
cp "$log" "$prefix/.libsodium-build.log"
stampText "$version" >"$stamp"
rm -rf "$scratch"
say "installed libsodium $version in $prefix"
