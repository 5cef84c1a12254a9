#!/usr/bin/env bash
# package.sh BUILD_DIR: packs the release's stamped program with CPack into
# a scratch directory (cpack builds nothing with Ninja) and checks the .deb
# and the .tar.gz as a user gets them: the files, the desktop entry and icon,
# the control fields, lintian, that the packaged (stripped) program still
# carries the payload the release proved, and that it starts from the
# unpacked tree.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: package.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/checks.sh
. "$src/tests/support/checks.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate readelf; do
    command -v "$tool" >/dev/null || { fail "$tool is not installed (./dev installs it)"; finish; }
done

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
release=$(cache SCORE_QUERY_RELEASE_DIR)
[ -x "$release/score-query" ] || { fail "no release in $release: ./dev build makes it"; finish; }
version=$(head -n 1 "$(cache SCORE_QUERY_RELEASE_VERSION_FILE)")
# The office's version, or the project's tagged with the first 8 hex digits
# of the sealed tables' digest, as anyone can check them with rostergen verify.
if [ -n "$(cache SCORE_QUERY_VERSION)" ]; then
    expected_version=$(cache SCORE_QUERY_VERSION)
else
    digest=$("$build/bin/rostergen" verify --program "$release/score-query" | sed -n 's/^封存数据的摘要：//p')
    expected_version="$(cache CMAKE_PROJECT_VERSION)+${digest:0:8}"
fi
arch=$(dpkg --print-architecture)
caption_source="$src/app/form/Texts.h"
expected_files=(
    usr/bin/score-query
    usr/share/applications/score-query.desktop
    usr/share/doc/score-query/changelog.gz
    usr/share/doc/score-query/copyright
    usr/share/icons/hicolor/48x48/apps/score-query.png
    usr/share/man/man1/score-query.1.gz
    usr/share/pixmaps/score-query.ico
)

check "the release's version is $expected_version (build has '$version')" \
    test "$version" = "$expected_version"

# --- the .deb ---------------------------------------------------------------
if ! (cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$tmp/deb") >"$tmp/cpack-deb.log" 2>&1; then
    cat "$tmp/cpack-deb.log"
    fail "cpack -G DEB"
    finish
fi
deb="$tmp/deb/score-query_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    fail "cpack wrote $(basename "$deb"); it wrote: $(cd "$tmp/deb" && ls -- *.deb 2>/dev/null)"
    finish
fi
pass "cpack wrote $(basename "$deb")"

root="$tmp/root" ctrl="$tmp/control"
if ! dpkg-deb -x "$deb" "$root" || ! dpkg-deb -e "$deb" "$ctrl"; then
    fail "dpkg-deb could not unpack the package"
    finish
fi

list_files() { (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort; }
list_files "$root" >"$tmp/files"
printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort >"$tmp/expected"
if diff -u "$tmp/expected" "$tmp/files" >"$tmp/files.diff"; then
    pass "the package holds exactly the program, desktop entry, icons, man page and doc files"
else
    cat "$tmp/files.diff"
    fail "file list of the package (- missing, + unexpected)"
fi

strays=$(grep -E '\.(a|o|la)$|(^|/)(rostergen|icongen|screenshot|bench_[^/]*|test_[^/]*|lib[^/]*\.so[^/]*)$' "$tmp/files")
if [ -z "$strays" ]; then pass "no static library, build tool, benchmark or test in the package"
else fail "the package carries build-only files: $strays"; fi

elves=()
while read -r f; do
    [ "$(head -c 4 "$root/$f" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] && elves+=("$f")
done <"$tmp/files"
check "the only ELF file is usr/bin/score-query (found: ${elves[*]})" \
    test "${elves[*]}" = usr/bin/score-query

exe="$root/usr/bin/score-query"
check "usr/bin/score-query is executable, mode 0755" \
    test -x "$exe" -a "$(stat -c %a "$exe" 2>/dev/null)" = 755
check "usr/bin/score-query is stripped (no .symtab, no .debug_* section)" \
    bash -c '! readelf -SW "$1" | grep -qE "\.symtab|\.debug_"' _ "$exe"
check "usr/bin/score-query has no RPATH or RUNPATH into the build tree" \
    bash -c '! readelf -dW "$1" | grep -qE "RPATH|RUNPATH"' _ "$exe"
check "usr/bin/score-query carries the payload the release proved, stripped as it is" \
    bash -c '"$1" --extract "$2" --out "$4/a.payload" && "$1" --extract "$3" --out "$4/b.payload" &&
        cmp -s "$4/a.payload" "$4/b.payload"' _ "$build/bin/stamp" "$exe" "$release/score-query" "$tmp"

# --- desktop entry and icons ------------------------------------------------
desktop="$root/usr/share/applications/score-query.desktop"
if out=$(desktop-file-validate "$desktop" 2>&1); then
    [ -n "$out" ] && echo "$out"
    pass "desktop-file-validate accepts the desktop entry"
else
    echo "$out"
    fail "desktop-file-validate rejects the desktop entry"
fi
key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop" | head -n 1; }
name=$(key Name)
check "desktop Name is the window caption written in the source ('$name')" \
    bash -c 'grep -A1 "kForm1Caption =" "$1" | grep -qF "u\"$2\";"' _ "$caption_source" "$name"
check "desktop Name[zh_CN] equals Name" test -n "$name" -a "$(key 'Name\[zh_CN\]')" = "$name"
check "desktop Exec=score-query" test "$(key Exec)" = score-query
check "desktop Icon=score-query" test "$(key Icon)" = score-query
check "desktop Terminal=false" test "$(key Terminal)" = false
check "desktop Type=Application" test "$(key Type)" = Application
check "desktop Categories list Education" grep -qE '^Categories=(.*;)?Education;' "$desktop"
check "desktop Comment is in Chinese" bash -c 'LC_ALL=C.UTF-8 grep -qP "^Comment=.*\p{Han}" "$1"' _ "$desktop"

png="$root/usr/share/icons/hicolor/48x48/apps/score-query.png"
# Signature, then the IHDR chunk whose width and height are big-endian words.
header=$(head -c 24 "$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')
check "hicolor icon is a PNG of 48x48 (header $header)" \
    test "$header" = 89504e470d0a1a0a0000000d494844520000003000000030
ico_header=$(head -c 4 "$root/usr/share/pixmaps/score-query.ico" 2>/dev/null | od -An -tx1 | tr -d ' \n')
check "pixmaps icon is an ICO (header $ico_header)" test "$ico_header" = 00000100

# --- doc files --------------------------------------------------------------
doc="$root/usr/share/doc/score-query"
check "copyright file names a year and its holder" grep -qE '^Copyright: [0-9]{4}(-[0-9]{4})? +[^ ]' "$doc/copyright"
check "changelog.gz is gzip and starts with this version" \
    bash -c 'gzip -t "$1" && gzip -dc "$1" | head -n 1 | grep -qF "score-query ($2) "' _ "$doc/changelog.gz" "$version"
check "man page score-query.1.gz is gzip and a section 1 page of this version" \
    bash -c 'gzip -dc "$1" | grep -qF ".TH SCORE-QUERY 1 \"2024-12-31\" \"score-query $2\""' _ \
    "$root/usr/share/man/man1/score-query.1.gz" "$version"

# --- control fields ---------------------------------------------------------
field() { sed -n "s/^$1: //p" "$ctrl/control"; }
check "Package: score-query" test "$(field Package)" = score-query
check "Version: $version, the release's" test -n "$version" -a "$(field Version)" = "$version"
check "Architecture: $arch, from dpkg" test "$(field Architecture)" = "$arch"
check "Section: education" test "$(field Section)" = education
check "Priority: optional" test "$(field Priority)" = optional
check "Maintainer has a name and an address ($(field Maintainer))" \
    bash -c '[[ $1 =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]' _ "$(field Maintainer)"
depends=$(field Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libqt6gui6 libqt6core6 libsodium23 fonts-arphic-uming fonts-wqy-zenhei; do
    check "Depends names $p" grep -qE "(^|, )$p( \(|,|$)" <<<"$depends"
done
check "md5sums cover every file and match" \
    bash -c 'cd "$1" && md5sum --quiet -c "$2" && test "$(wc -l <"$2")" -eq "$3"' _ \
    "$root" "$ctrl/md5sums" "${#expected_files[@]}"

# --- lintian ----------------------------------------------------------------
lintian --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1
lintian_rc=$?
grep -E '^W: ' "$tmp/lintian"
errors=$(grep -E '^E: ' "$tmp/lintian")
if [ -z "$errors" ] && [ $lintian_rc -eq 0 ]; then
    pass "lintian reports no error ($(grep -cE '^W: ' "$tmp/lintian") warnings)"
else
    cat "$tmp/lintian"
    fail "lintian (exit $lintian_rc)"
fi

# --- the program starts from the unpacked tree ------------------------------
if missing=$(ldd "$exe" 2>&1 | grep 'not found'); then
    fail "libraries the program needs are missing: $missing"
else
    pass "every library the program links is found"
fi
(
    cd "$tmp" || exit 1
    HOME="$tmp/home" XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run" \
        QT_QPA_PLATFORM=offscreen timeout 3 "$exe"
) >"$tmp/run.log" 2>&1
rc=$?
if [ $rc -eq 124 ]; then
    pass "the packaged program starts offscreen and keeps running until stopped"
else
    cat "$tmp/run.log"
    fail "the packaged program exited with $rc before it was stopped"
fi

# --- the .tar.gz ------------------------------------------------------------
if (cd "$build" && cpack -G TGZ --config CPackConfig.cmake -B "$tmp/tgz") >"$tmp/cpack-tgz.log" 2>&1; then
    tgz="$tmp/tgz/score-query-${version}-linux-${arch}.tar.gz"
    if [ -f "$tgz" ] && mkdir "$tmp/troot" && tar -xzf "$tgz" -C "$tmp/troot"; then
        top="$tmp/troot/score-query-${version}-linux-${arch}"
        list_files "$top" | sed 's|^|usr/|' >"$tmp/tfiles"
        if diff -u "$tmp/files" "$tmp/tfiles"; then
            pass "the tarball holds the same files as the .deb, under one top directory without usr/"
        else
            fail "file list of the tarball differs from the .deb's (+ only in the tarball)"
        fi
        same=1
        while read -r f; do cmp -s "$root/$f" "$top/${f#usr/}" || { echo "differs: $f"; same=0; }; done <"$tmp/files"
        check "the tarball's files are byte for byte the .deb's" test $same -eq 1
    else
        fail "cpack -G TGZ wrote $(basename "$tgz") and it unpacks"
    fi
else
    cat "$tmp/cpack-tgz.log"
    fail "cpack -G TGZ"
fi

finish
