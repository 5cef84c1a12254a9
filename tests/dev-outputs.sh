#!/usr/bin/env bash
# dev-outputs.sh SOURCE_DIR: what `./dev build` and `./dev package` leave in
# the output folder after each kind of success and failure. The real dev
# script runs against stand-ins for cmake, cpack and the package tools, so a
# row costs no compiler: a failed configure, a failed roster sealing, a build
# that links the program and then fails, a packaging that fails half-way, and
# missing packages must all leave no program or package of an earlier build;
# a package run writes SHA256SUMS over every package, a Windows .exe included.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: dev-outputs.sh SOURCE_DIR" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dev-outputs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0
stubs=$tmp/stubs build=$tmp/build
mkdir -p "$stubs"

# --- stand-ins ----------------------------------------------------------------
stub() { # stub NAME BODY: an executable NAME on the front of PATH
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
# Configure writes the cache the package step reads the version from; the
# build links bin/score-query unless told to fail before or after that.
stub cmake '
if [ "$1" = --build ]; then
    [ "${STUB_BUILD:-ok}" = fail ] && { echo "FAILED: sq_roster_builtin/SealedRosterData.cpp"; exit 1; }
    mkdir -p "$2/bin" && echo "program $STUB_RUN" >"$2/bin/score-query"
    echo "[165/165] Linking CXX executable bin/score-query"
    [ "${STUB_BUILD:-ok}" = late ] && { echo "FAILED: tests/qt/test_soak"; exit 1; }
    exit 0
fi
while [ $# -gt 0 ]; do [ "$1" = -B ] && dir=$2; shift; done
[ "${STUB_CONFIGURE:-ok}" = ok ] || { echo "CMake Error at cmake/BuildValues.cmake:1 (message):" >&2; exit 1; }
mkdir -p "$dir" && echo "SCORE_QUERY_EFFECTIVE_VERSION:INTERNAL=1.0.0+5tub" >"$dir/CMakeCache.txt"'
# Run in the build tree, as dev does. STUB_EXE stands for the Windows
# program and its own .sha256, which a later step puts beside the packages.
stub cpack '
[ "${STUB_CPACK:-ok}" = fail ] && exit 1
mkdir -p packages/_CPack_Packages
echo "deb $STUB_RUN" >packages/score-query_1.0.0+5tub_amd64.deb
[ "${STUB_CPACK:-ok}" = late ] && exit 1
echo "tgz $STUB_RUN" >packages/score-query-1.0.0+5tub-linux-amd64.tar.gz
if [ -n "${STUB_EXE:-}" ]; then
    echo "exe $STUB_RUN" >packages/score-query-1.0.0+5tub-windows-x64.exe
    (cd packages && sha256sum score-query-1.0.0+5tub-windows-x64.exe >score-query-1.0.0+5tub-windows-x64.exe.sha256)
fi
exit 0'
# Everything is installed, unless STUB_MISSING names a package that is not.
stub dpkg-query '[ "${*: -1}" = "${STUB_MISSING:-}" ] || echo "install ok installed"'
# A user without root or password-less sudo, and no package installed for real.
stub id 'echo 1000'
stub sudo 'exit 1'
stub apt-get 'echo "apt-get must not run here" >&2; exit 99'

# --- one row: run dev, then look at the output folder -------------------------
# row NAME "ENV..." COMMAND RC PROGRAM PACKAGES MESSAGE
#   RC        exit status wanted: 0, or "fail" for any other
#   PROGRAM   yes / no: bin/score-query is there afterwards
#   PACKAGES  the files wanted in packages/, space-separated ("-": no folder)
#   MESSAGE   a line dev must print (grep -F), or "-"
n=0
row() {
    local name=$1 envs=$2 cmd=$3 want_rc=$4 want_program=$5 want_packages=$6 message=$7
    n=$((n + 1))
    local out=$tmp/out-$n rc problems=()
    # shellcheck disable=SC2086 # ENV is a list of assignments
    env PATH="$stubs:$PATH" BUILD_DIR="$build" STUB_RUN=$n $envs "$src/dev" "$cmd" >"$out" 2>&1
    rc=$?
    if [ "$want_rc" = 0 ]; then
        [ $rc -eq 0 ] || problems+=("exit $rc, wanted 0")
    else
        [ $rc -ne 0 ] || problems+=("exit 0, wanted a failure")
    fi
    if [ "$want_program" = yes ]; then
        grep -qx "program $n" "$build/bin/score-query" 2>/dev/null ||
            problems+=("no bin/score-query of this run")
    elif [ -e "$build/bin/score-query" ]; then
        problems+=("bin/score-query is still there")
    fi
    local have
    if [ -d "$build/packages" ]; then
        have=$(cd "$build/packages" && LC_ALL=C ls -A | tr '\n' ' ' | sed 's/ $//')
    else
        have=-
    fi
    [ "$have" = "$want_packages" ] || problems+=("packages/ holds '$have', wanted '$want_packages'")
    if [ "$message" != - ] && ! grep -qF -- "$message" "$out"; then
        problems+=("no line '$message'")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAIL: $name: ${problems[*]}"
        sed 's/^/    | /' "$out"
    fi
}

deb=score-query_1.0.0+5tub_amd64.deb tgz=score-query-1.0.0+5tub-linux-amd64.tar.gz
exe=score-query-1.0.0+5tub-windows-x64.exe
packed="SHA256SUMS $tgz $deb"

row "a build writes the program" "" build 0 yes - -
row "a package run writes the packages and SHA256SUMS" "" package 0 yes "$packed" \
    "dev：版本 1.0.0+5tub 的安装包和校验值 SHA256SUMS 在 $build/packages/ 里。"
row "a wrong build value removes the earlier program and packages" STUB_CONFIGURE=fail build fail no - \
    "dev：构建没有成功，$build/bin/score-query 和 $build/packages/ 已删除，以免把以前的程序当成这一次的。"
row "(packages again)" "" package 0 yes "$packed" -
row "a roster that does not seal removes the earlier program and packages" STUB_BUILD=fail build fail no - \
    "dev：请按上面的提示（以 CMake Error、FAILED 或“错误”开头的行）改正，然后再运行。"
row "(packages again)" "" package 0 yes "$packed" -
row "a build that fails after linking leaves no program" STUB_BUILD=late package fail no - "构建没有成功"
row "(packages again)" "" package 0 yes "$packed" -
row "a packaging that fails half-way leaves no package" STUB_CPACK=late package fail yes - \
    "dev：打包没有成功，$build/packages/ 已删除，以免把以前的安装包当成这一次的。"
row "(packages again)" "" package 0 yes "$packed" -
row "cpack failing outright leaves no package" STUB_CPACK=fail package fail yes - "打包没有成功"
row "SHA256SUMS covers a Windows .exe, not the .exe's own .sha256" STUB_EXE=1 package 0 yes \
    "SHA256SUMS $tgz $exe $exe.sha256 $deb" -
row "missing packages: the line to run, and no earlier program" STUB_MISSING=cmake build fail no - \
    "dev：缺少软件包。请运行下面这一行（会要求输入密码），然后再运行一次刚才的命令："

# What the last package run summed, checked the way the guide checks it.
rm -rf "$build"
env PATH="$stubs:$PATH" BUILD_DIR="$build" STUB_EXE=1 STUB_RUN=sums "$src/dev" package >/dev/null 2>&1
listed=$(cd "$build/packages" 2>/dev/null && sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | tr '\n' ' ')
if [ "$listed" = "$tgz $exe $deb " ] && (cd "$build/packages" && sha256sum --quiet -c SHA256SUMS); then
    passed=$((passed + 1))
    echo "ok: sha256sum -c SHA256SUMS passes over the .tar.gz, the .exe and the .deb"
else
    failed=$((failed + 1))
    echo "FAIL: SHA256SUMS lists '$listed' or does not check"
fi
echo "tampered" >>"$build/packages/$deb"
if ! (cd "$build/packages" && sha256sum --quiet -c SHA256SUMS) >/dev/null 2>&1; then
    passed=$((passed + 1))
    echo "ok: a changed package fails sha256sum -c"
else
    failed=$((failed + 1))
    echo "FAIL: sha256sum -c SHA256SUMS passes over a changed .deb"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
