#!/usr/bin/env bash
# libunistring.sh CACHE_DIR
#
# The part of libunistring that the roster intake uses, Unicode's general
# categories, built for MinGW-w64 from Debian's own source package (the
# version of the host's libunistring-dev, so that rostergen.exe judges every
# character as rostergen does) into CACHE_DIR/mingw-unistring (include/,
# lib/libunistring.a). Only the objects of the categories are compiled: the
# whole library is a thousand files through libtool, minutes of a build
# that needs seconds of it. A stamp there records the source version and
# the flags; when they still match, a second run returns at once.
#
# The packages of tools/deps/packages.sh win32 must be installed. If apt has
# no deb-src entry, one is added for the fetch only and removed afterwards.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 CACHE_DIR" >&2; exit 2; }

say() { echo "libunistring.sh: $*"; }
die() {
    echo "libunistring.sh: $*" >&2
    exit 1
}

mkdir -p "$1"
cache=$(cd "$1" && pwd)
prefix=$cache/mingw-unistring
stamp=$prefix/.libunistring-stamp
srcdir=$cache/src
scratch=$cache/scratch/mingw-unistring

host=x86_64-w64-mingw32
export CC=$host-gcc-posix
export CFLAGS="-O2"
configure_args=(--host="$host" --disable-shared --enable-static --disable-threads
    --disable-dependency-tracking --disable-rpath)
# What CharText.cpp asks for: uc_is_general_category, uc_general_category_or
# (and the empty category it starts from) and the categories it combines.
categories=(or test of none L Nd No Cc Cf Cs P S)
for t in "$CC" "$host-ar" "$host-ranlib" make dpkg-source; do
    command -v "$t" >/dev/null ||
        die "$t is missing: install the packages that $(dirname "$0")/packages.sh win32 lists"
done

# The version apt would fetch; empty if apt knows no candidate (no lists yet).
candidate=$(apt-cache policy libunistring-dev 2>/dev/null | sed -n 's/^ *Candidate: *//p')
[ "$candidate" = "(none)" ] && candidate=
compiler=$("$CC" --version 2>/dev/null | head -n1)
stampText() {
    printf 'libunistring %s\ncompiler %s\nCFLAGS %s\nconfigure %s\nobjects %s\n' \
        "$1" "$compiler" "$CFLAGS" "${configure_args[*]}" "${categories[*]}"
}
stampMatches() {
    [ -f "$stamp" ] && [ -f "$prefix/lib/libunistring.a" ] || return 1
    local built
    built=$(sed -n 's/^libunistring //p' "$stamp")
    [ "$(stampText "${candidate:-$built}")" = "$(cat "$stamp")" ]
}
if stampMatches; then
    say "up to date in $prefix ($(head -n1 "$stamp"))"
    exit 0
fi

exec 9>"$cache/.lock-mingw-unistring"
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
        die "root is needed to fetch Debian's source of libunistring; run: sudo $*"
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

# The source package's index: there already, or from a deb-src entry that is
# configured but not fetched yet, or from a temporary one.
ensureSourceIndex() {
    apt-cache showsrc libunistring 2>/dev/null | grep -q '^Package: libunistring' && return 0
    if [ -n "$(apt-get indextargets 'Created-By: Sources' 2>/dev/null)" ]; then
        say "apt-get update (deb-src is configured but its lists are missing)"
        asRoot apt-get update -qq
        return 0
    fi
    local system=/etc/apt/sources.list.d/debian.sources
    [ -f "$system" ] || die "no deb-src entry and no $system to derive one from; add a deb-src line for Debian and rerun"
    tmp_sources=/etc/apt/sources.list.d/score-query-deb-src-$$.sources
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
    [ -n "$1" ] && [ -f "$srcdir/libunistring_$v.dsc" ] && echo "$srcdir/libunistring_$v.dsc"
}
exec 8>"$cache/.lock-fetch"
flock 8
dsc=$(dscFor "$candidate" || true)
if [ -z "$dsc" ]; then
    ensureSourceIndex
    say "fetching Debian's source of libunistring ${candidate:-(newest)}"
    want=libunistring
    [ -n "$candidate" ] && want=libunistring=$candidate
    # Into a folder of its own first, so that a fetch cut short leaves no
    # partial files for the next run to take as the source.
    fetch=$cache/scratch/fetch-unistring
    rm -rf "$fetch"
    mkdir -p "$fetch" "$srcdir"
    (cd "$fetch" && apt-get source --download-only -qq "$want" 2>&1 |
        grep -v 'unsandboxed as root' || true)
    removeTmpSources
    tmp_sources=
    fetched=$(ls -t "$fetch"/libunistring_*.dsc 2>/dev/null | head -n1)
    [ -n "$fetched" ] || die "apt-get source libunistring fetched nothing"
    find "$fetch" -maxdepth 1 -type f ! -name '*.dsc' -exec mv -f {} "$srcdir/" \;
    mv -f "$fetched" "$srcdir/"
    rm -rf "$fetch"
    dsc=$srcdir/${fetched##*/}
fi
flock -u 8
version=$(sed -n 's/^Version: *//p' "$dsc" | head -n1)
say "building libunistring $version's character categories for MinGW-w64"

rm -rf "$scratch" "$prefix"
mkdir -p "$scratch"
dpkg-source --no-check -x "$dsc" "$scratch/libunistring" >/dev/null
cd "$scratch/libunistring"
log=$scratch/build.log
run() {
    # Quiet unless it fails; then the tail of the log says why.
    if ! "$@" >>"$log" 2>&1; then
        echo "libunistring.sh: failed: $*" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}
run ./configure "${configure_args[@]}" --prefix="$prefix"
headers=(unistring/woe32dll.h unistring/stdbool.h unistring/stdint.h unitypes.h unictype.h)
objects=()
archive=()
for c in "${categories[@]}"; do
    objects+=("unictype/categ_$c.lo")
    # Without shared libraries, libtool leaves the object itself beside the .lo.
    archive+=("lib/unictype/categ_$c.o")
done
run make -C lib "${headers[@]}" "${objects[@]}"
mkdir -p "$prefix/include/unistring" "$prefix/lib"
for h in "${headers[@]}"; do
    cp "lib/$h" "$prefix/include/$h"
done
run "$host-ar" rcs "$prefix/lib/libunistring.a" "${archive[@]}"
run "$host-ranlib" "$prefix/lib/libunistring.a"
cp "$log" "$prefix/.libunistring-build.log"
stampText "$version" >"$stamp"
rm -rf "$scratch"
say "installed libunistring $version (character categories) in $prefix"
