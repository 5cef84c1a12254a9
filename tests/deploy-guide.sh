#!/usr/bin/env bash
# deploy-guide.sh SOURCE_DIR BUILD_DIR: follows docs/deploy.zh.md the way the
# office's staff do. Every command in the guide's ```bash blocks is run, in
# order, from the root of a scratch copy of the project (inside BUILD_DIR, so
# the real build/ is never touched), each as its own `bash -c`, and must exit
# 0. ```text blocks are illustrative and are not run.
#
# The only placeholder is the office's roster, 名单.csv: the scratch copy gets
# the sample roster under that name. Besides the exit statuses:
#   - `rostergen check` on the guide's deliberately broken practice file
#     (a name containing 坏名单) must exit 1 and print an 错误 line;
#   - every output line the guide shows for the practice files (```text
#     lines starting with 练习) must be printed by the commands verbatim;
#   - every -DNAME=VALUE of a `./dev` command must end up in the build's
#     CMake cache as a variable the project defines, with that value;
#   - every SCORE_QUERY_* name the guide mentions must be a build value
#     defined in cmake/BuildValues.cmake.
# Skipped: the `sudo apt …` commands, which the guide runs on a separate test
# computer; they would need root and change this machine's installed
# packages. In their place the .deb that `./dev package` wrote is examined
# for what those commands rely on (see check_install / check_remove).
#
# The guide builds twice (once with the sample, once with its own values),
# each sealing the sample roster at full strength: a few minutes on many
# cores, longer on few. BUILD_DIR is only where the scratch copy lives; the
# guide's own build values differ from a normal build, so it is not reused.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: deploy-guide.sh SOURCE_DIR BUILD_DIR" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
build=$(cd "$2" && pwd) || exit 2
guide="$src/docs/deploy.zh.md"
[ -f "$guide" ] || { echo "deploy-guide: no $guide" >&2; exit 2; }

work=$(mktemp -d "$build/deploy-guide.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
tree="$work/project"
passed=0 failed=0 skipped=0

pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAIL: $1"; }
show_log() { sed 's/^/    | /' "$1" | tail -n 25; }

# --- the scratch copy ---------------------------------------------------------
# The project as it is now, without .git, build trees, or any CSV left at the
# top (a real roster must never be copied into a build tree).
mkdir "$tree"
shopt -s nullglob dotglob
for entry in "$src"/*; do
    name=${entry##*/}
    case $name in
    .git | build | build-*) continue ;;
    esac
    [ -d "$entry" ] && [ -f "$entry/CMakeCache.txt" ] && continue
    [ "$entry" -ef "$build" ] && continue
    [ -f "$entry" ] && [[ $name == *.csv ]] && continue
    cp -a "$entry" "$tree/" || { echo "deploy-guide: could not copy $entry" >&2; exit 2; }
done
shopt -u nullglob dotglob
cp "$tree/roster/sample-roster.csv" "$tree/名单.csv" || exit 2
# The guide's paths (build/bin/rostergen, build/packages/) are dev's default.
export BUILD_DIR=build
# ./dev's cache of libsodium for WebAssembly (DEPS_DIR) is shared with the
# scratch copy as with any other tree; only a relative one needs anchoring.
if [ -n "${DEPS_DIR:-}" ] && [[ $DEPS_DIR != /* ]]; then
    export DEPS_DIR="$src/$DEPS_DIR"
fi

# --- what the guide says ------------------------------------------------------
# One command per line (backslash continuations joined, comments and blank
# lines dropped) from ```bash blocks; the 练习… lines of ```text blocks.
awk '
    /^[ \t]*```bash[ \t]*$/ { inblock = 1; next }
    /^[ \t]*```/ { if (inblock && cmd != "") print cmd; inblock = 0; cmd = ""; next }
    inblock {
        line = $0
        sub(/^[ \t]+/, "", line)
        if (cmd == "" && (line == "" || line ~ /^#/)) next
        if (line ~ /\\$/) { sub(/[ \t]*\\$/, " ", line); cmd = cmd line; next }
        print cmd line
        cmd = ""
    }' "$guide" >"$work/commands"
awk '
    /^[ \t]*```text[ \t]*$/ { intext = 1; next }
    /^[ \t]*```/ { intext = 0; next }
    intext { line = $0; sub(/^[ \t]+/, "", line); if (line ~ /^练习/) print line }' \
    "$guide" >"$work/shown"

if [ -s "$work/commands" ]; then
    pass "the guide has $(wc -l <"$work/commands") commands in bash blocks"
else
    fail "the guide has no commands in bash blocks"
fi

# --- build value names ----------------------------------------------------------
for name in $(grep -o 'SCORE_QUERY_[A-Z_]*[A-Z]' "$guide" | sort -u); do
    if grep -Eq "^(set|option)\\(${name}[ )]" "$src/cmake/BuildValues.cmake"; then
        pass "build value $name exists"
    else
        fail "the guide names $name, which cmake/BuildValues.cmake does not define"
    fi
done

# --- checks in place of the skipped commands -----------------------------------
deb_of() { # deb_of GLOB: the one package in build/packages matching GLOB
    # shellcheck disable=SC2206 # GLOB is meant to be expanded here
    local debs=("$tree"/build/packages/$1)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] && echo "${debs[0]}"
}

# `sudo apt install ./FILE.deb` on the test computer: one package matches the
# guide's file name, it holds the program the guide starts as `score-query`
# and a menu entry found by searching 成绩查询, and it names the Qt and
# libsodium libraries so apt brings them to a fresh computer.
check_install() {
    local glob=${1#./} deb
    if ! deb=$(deb_of "$glob"); then
        fail "instead of '$2': exactly one build/packages/$glob expected; build/packages holds: $(ls "$tree/build/packages" 2>/dev/null | tr '\n' ' ')"
        return
    fi
    local x="$work/deb-root"
    rm -rf "$x"
    if ! dpkg-deb -x "$deb" "$x"; then
        fail "instead of '$2': dpkg-deb could not unpack ${deb##*/}"
        return
    fi
    if [ -x "$x/usr/bin/score-query" ]; then pass "${deb##*/} installs /usr/bin/score-query"
    else fail "${deb##*/} has no /usr/bin/score-query, which the guide starts"; fi
    if grep -qs '^Name.*成绩查询' "$x"/usr/share/applications/*.desktop; then
        pass "${deb##*/} has a menu entry named …成绩查询…"
    else
        fail "${deb##*/} has no menu entry whose name contains 成绩查询"
    fi
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    if [[ $depends == *libqt6* && $depends == *libsodium* ]]; then
        pass "${deb##*/} depends on the Qt and libsodium libraries"
    else
        fail "${deb##*/} Depends '$depends' lacks Qt or libsodium: apt would not install them"
    fi
}

# `sudo apt remove NAME`: NAME is the package the guide installed.
check_remove() {
    local deb
    if ! deb=$(deb_of 'score-query_*.deb'); then
        fail "instead of '$2': no package in build/packages to compare with"
        return
    fi
    local package
    package=$(dpkg-deb -f "$deb" Package)
    if [ "$package" = "$1" ]; then pass "'$2' names the package, $package"
    else fail "'$2' names $1, but the package is $package"; fi
}

# After a `./dev` command with -D values: each is a cache variable the
# project uses, holding what the command gave it (as the shell expands it).
check_build_values() {
    local cmd=$1 cache="$tree/build/CMakeCache.txt" word name value line
    local -a words
    # Expanded as the command saw it: $PWD is the project's root.
    if ! words=() || ! cd "$tree" || ! eval "words=( $cmd )" 2>/dev/null; then
        cd "$work" || true
        fail "could not read the words of '$cmd'"
        return
    fi
    cd "$work" || return
    for word in "${words[@]}"; do
        [[ $word =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]] || continue
        name=${BASH_REMATCH[1]} value=${BASH_REMATCH[3]}
        line=$(grep -m1 "^$name:" "$cache" 2>/dev/null)
        # CMake keeps a relative path given for a path variable as absolute.
        [[ $line == "$name:"*PATH=* && $value != /* && -n $value ]] && value="$tree/$value"
        if [ -z "$line" ] || [[ $line == "$name:UNINITIALIZED="* ]]; then
            fail "-D$name is not a build value the project uses"
        elif [ "${line#*=}" != "$value" ]; then
            fail "-D$name=$value, but the build has ${line#*=}"
        else
            pass "-D$name reached the build"
        fi
    done
}

# --- running the guide ------------------------------------------------------------
: >"$work/output"
n=0
while IFS= read -r cmd; do
    n=$((n + 1))
    case $cmd in
    "sudo apt install "* | "sudo apt remove "*)
        skipped=$((skipped + 1))
        echo "skip: $cmd (run on the separate test computer; needs root)"
        read -r -a w <<<"$cmd"
        if [ "${w[2]}" = install ]; then check_install "${w[3]}" "$cmd"
        else check_remove "${w[3]}" "$cmd"; fi
        continue
        ;;
    esac
    log="$work/command-$n.log"
    start=$SECONDS
    (cd "$tree" && bash -eo pipefail -c "$cmd") </dev/null >"$log" 2>&1
    rc=$?
    took="$((SECONDS - start)) s"
    cat "$log" >>"$work/output"
    if [[ $cmd == *"rostergen check"*坏名单* ]]; then
        if [ $rc -eq 1 ] && grep -q ': 错误: ' "$log"; then
            pass "$cmd: exit 1 with an 错误 line, as the guide says ($took)"
        else
            show_log "$log"
            fail "$cmd: expected exit 1 and an 错误 line, got exit $rc ($took)"
        fi
        continue
    fi
    if [ $rc -eq 0 ]; then
        pass "$cmd ($took)"
    else
        show_log "$log"
        fail "$cmd: exit $rc ($took)"
        continue
    fi
    [[ $cmd == "./dev "*-D* ]] && check_build_values "$cmd"
done <"$work/commands"

while IFS= read -r line; do
    if grep -qxF -- "$line" "$work/output"; then
        pass "shown output appears: ${line:0:40}…"
    else
        fail "the guide shows a line no command printed: $line"
    fi
done <"$work/shown"

[ $skipped -gt 0 ] && echo "($skipped commands skipped, listed above as skip:)"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
