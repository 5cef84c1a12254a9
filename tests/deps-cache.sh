#!/usr/bin/env bash
# deps-cache.sh SOURCE_DIR: the shared steps of the cross libraries' builds
# (tools/deps/debian-source.sh) on a cache folder, with stand-ins for apt and
# dpkg-source and a recipe that writes its files at once: a second run
# builds nothing; a rebuild of one library leaves the other's files in the
# shared prefix and drops its own old ones; a changed script rebuilds; a
# version the mirror lacks gives way, said so, to the newest it has, and is
# not fetched again; libtool archives, manuals and an archive that carries
# the build folder's path stay out of the prefix.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: deps-cache.sh SOURCE_DIR" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/deps-cache.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/checks.sh
. "$src/tests/support/checks.sh"

mkdir -p "$tmp/deps" "$tmp/stubs"
cp "$src/tools/deps/debian-source.sh" "$tmp/deps/"
# fake.sh NAME CACHE_DIR: a library NAME whose "build" writes lib/libNAME.a,
# include/NAME.h and $FAKE_EXTRA (a path in the prefix), and counts itself.
cat >"$tmp/deps/fake.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
lib=$1 target=mingw source=$1 binary=$1-bin group=win32 tools=()
expect=(lib/lib$1.a include/$1.h)
settings="CFLAGS ${FAKE_FLAGS:--O2}"
build_library() {
    local to=$stage$prefix
    mkdir -p "$to/lib" "$to/include" "$to/share/man"
    echo "$lib $(sed -n 's/^Version: //p' ../*.dsc 2>/dev/null) ${FAKE_PATH_IN_ARCHIVE:+$scratch}" >"$to/lib/lib$lib.a"
    echo "$lib" >"$to/include/$lib.h"
    echo la >"$to/lib/lib$lib.la"
    echo man >"$to/share/man/$lib.3"
    [ -z "${FAKE_EXTRA:-}" ] || { mkdir -p "$(dirname "$to/$FAKE_EXTRA")"; echo x >"$to/$FAKE_EXTRA"; }
    echo "$lib" >>"$FAKE_LOG"
}
. "$(dirname "$0")/debian-source.sh"
deps_build "$2"
EOF
chmod +x "$tmp/deps/fake.sh"

# apt would install $FAKE_CANDIDATE (default 1.0-2) and knows the source
# packages' versions 1.0-1, 1.0-2 and that one; the mirror has every version
# but $FAKE_MISSING. Each fetch is logged.
cat >"$tmp/stubs/apt-cache" <<'EOF'
#!/usr/bin/env bash
case "$*" in
policy*) printf '%s:\n  Candidate: %s\n' "${*: -1}" "${FAKE_CANDIDATE:-1.0-2}" ;;
*showsrc*)
    for v in 1.0-1 1.0-2 "${FAKE_CANDIDATE:-1.0-2}"; do
        printf 'Package: %s\nVersion: %s\n\n' "${*: -1}" "$v"
    done
    ;;
esac
EOF
cat >"$tmp/stubs/apt-get" <<'EOF'
#!/usr/bin/env bash
want=${*: -1}
[ "$want" != update ] || exit 0
echo "$want" >>"$FAKE_FETCHES"
if [ "${want#*=}" = "${FAKE_MISSING:-}" ]; then
    echo "E: Failed to fetch http://deb.debian.org/pool/${want%%=*}.dsc  404  Not Found"
    exit 100
fi
printf 'Version: %s\n' "${want#*=}" >"${want%%=*}_${want#*=}.dsc"
EOF
cat >"$tmp/stubs/dpkg-source" <<'EOF'
#!/usr/bin/env bash
mkdir -p "${*: -1}" && cp "${*: -2:1}" "${*: -1}/../"
EOF
chmod +x "$tmp/stubs/"*
export PATH="$tmp/stubs:$PATH" FAKE_LOG=$tmp/builds FAKE_FETCHES=$tmp/fetches
cache=$tmp/cache prefix=$tmp/cache/mingw

# run NAME [VAR=value...]: fake.sh NAME on the cache, its output in $tmp/out.
run() {
    local name=$1
    shift
    : >"$FAKE_LOG"
    env "$@" "$tmp/deps/fake.sh" "$name" "$cache" >"$tmp/out" 2>&1
}
built() { [ "$(cat "$FAKE_LOG")" = "$1" ]; }
said() { grep -qF -- "$1" "$tmp/out"; }
show() { sed 's/^/    | /' "$tmp/out"; }

run alpha FAKE_EXTRA=include/alpha/old.h || show
check "a first build installs the library into the prefix" \
    test -f "$prefix/lib/libalpha.a" -a -f "$prefix/include/alpha.h" -a -f "$prefix/include/alpha/old.h"
check "... but no libtool archive and no manual" test ! -e "$prefix/lib/libalpha.la" -a ! -e "$prefix/share"
run beta || show
check "a second library goes into the same prefix" test -f "$prefix/lib/libbeta.a" -a -f "$prefix/lib/libalpha.a"
run alpha
check "a second run builds nothing and says it is up to date" built ""
check "... in Chinese" said "alpha（mingw）：已是最新，不用构建：alpha 1.0-2"

run alpha FAKE_FLAGS=-O3 || show
check "a changed flag rebuilds" built alpha
check "... and the rebuild drops the library's own old files" test ! -e "$prefix/include/alpha/old.h"
check "... and leaves the other library's" test -f "$prefix/lib/libbeta.a" -a -f "$prefix/include/beta.h"
: >"$FAKE_FETCHES"
run alpha FAKE_FLAGS=-O3
check "the rebuilt library is up to date with its new flag" built ""
check "... and a rebuild fetched nothing: the source was kept" test ! -s "$FAKE_FETCHES"

echo "# changed" >>"$tmp/deps/fake.sh"
run beta || show
check "a changed script rebuilds" built beta
rm "$prefix/lib/libbeta.a"
run beta || show
check "a library whose file went missing is built again" built beta

: >"$FAKE_FETCHES"
run gamma FAKE_CANDIDATE=1.0-3 FAKE_MISSING=1.0-3 || show
check "a version the mirror lacks: the newest it has is built" grep -qx 'gamma 1.0-2 *' "$prefix/lib/libgamma.a"
check "... and said so" said "警告：Debian 的镜像上取不到 gamma 1.0-3 的源码包"
check "... after trying the wanted one first" test "$(head -n1 "$FAKE_FETCHES")" = gamma=1.0-3
: >"$FAKE_FETCHES"
run gamma FAKE_CANDIDATE=1.0-3 FAKE_MISSING=1.0-3
check "... and while apt wants the same, it is up to date without a fetch" \
    test -z "$(cat "$FAKE_LOG" "$FAKE_FETCHES")"
run gamma FAKE_CANDIDATE=1.0-4 FAKE_MISSING=1.0-3 || show
check "a new version wanted is fetched and built" grep -qx 'gamma 1.0-4 *' "$prefix/lib/libgamma.a"

if run delta FAKE_PATH_IN_ARCHIVE=1; then
    fail "an archive that carries the build folder's path is installed"
else
    check "an archive that carries the build folder's path is refused" said "里有构建目录的路径"
    check "... and nothing of it is installed" test ! -e "$prefix/lib/libdelta.a" -a ! -e "$prefix/.delta-stamp"
fi

finish
