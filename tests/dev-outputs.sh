#!/usr/bin/env bash
# dev-outputs.sh SOURCE_DIR: what `./dev build` and `./dev package` leave in
# the output folders (build/release/, build/packages/) after each kind of
# success and failure. A copy of the dev script (with the real package lists
# and .exe packaging beside it) runs against stand-ins for cmake, cpack, the
# cross-built libraries and the package tools, so a row costs no compiler: a
# failed configure, a failed stock build of any of the three trees, a
# release step that fails (a roster that does not seal or prove) before or
# after writing, a packaging that fails half-way, and missing packages must
# all leave no release or package of an earlier run; a package run writes
# SHA256SUMS over every package, the Windows .exe, the web page and the
# office kits included.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: dev-outputs.sh SOURCE_DIR" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dev-outputs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0
stubs=$tmp/stubs build=$tmp/build project=$tmp/project
mkdir -p "$stubs" "$project/tools/deps" "$project/tools/win32" "$project/tools/kit"
cp "$src/dev" "$project/" || exit 2
cp "$src/tools/deps/packages.sh" "$project/tools/deps/" || exit 2
cp "$src/tools/win32/package-exe.sh" "$project/tools/win32/" || exit 2
# The cross trees' libraries, as when already built.
printf '#!/usr/bin/env bash\nmkdir -p "${@: -1}"\n' >"$project/tools/deps/libsodium.sh"
for script in sheet-libraries.sh libunistring.sh; do
    cp "$project/tools/deps/libsodium.sh" "$project/tools/deps/$script"
done
chmod +x "$project/tools/deps/"*.sh
# The office kits (tools/kit/make-kit.sh BUILD_DIR OUT_DIR VERSION), which
# refuse a kit over their size limit.
cat >"$project/tools/kit/make-kit.sh" <<'KIT'
#!/usr/bin/env bash
[ "${STUB_KIT:-ok}" = fail ] && { echo "make-kit：score-query-office-kit-$3-linux.tar.gz 超过上限" >&2; exit 1; }
echo "zip $STUB_RUN" >"$2/score-query-office-kit-$3-windows.zip"
echo "tgz $STUB_RUN" >"$2/score-query-office-kit-$3-linux.tar.gz"
KIT
chmod +x "$project/tools/kit/make-kit.sh"

# --- stand-ins ----------------------------------------------------------------
stub() { # stub NAME BODY: an executable NAME on the front of PATH
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
# Configure writes the cache that names the file the package step reads the
# version from. A build of the Linux tree, the Windows tree (a tree named
# win32) or the web tree (web) succeeds unless told to fail; the release
# target writes the stamped programs of this run, their SHA256SUMS and the
# version file, unless told to fail before (a roster error) or after that.
stub cmake '
if [ "$1" = --build ] && [ "${4:-}" = release ]; then
    [ "${STUB_RELEASE:-ok}" = fail ] && { echo "名单.csv:2:1: 错误: 身份证号有误"; exit 1; }
    mkdir -p "$2/release"
    for f in score-query score-query.exe score-query.html; do echo "$f $STUB_RUN" >"$2/release/$f"; done
    (cd "$2/release" && sha256sum -- * >SHA256SUMS)
    echo 1.0.0+5tub >"$2/release-version.txt"
    [ "${STUB_RELEASE:-ok}" = late ] && { echo "rostergen: 无法写入文件"; exit 1; }
    exit 0
fi
if [ "$1" = --build ]; then
    case ${2##*/} in
    web) [ "${STUB_WEB:-ok}" = fail ] && { echo "FAILED: app/web/CMakeFiles/sq_engine.dir/Engine.cpp.o"; exit 1; } ;;
    win32) [ "${STUB_WIN32:-ok}" = fail ] && { echo "FAILED: app/win32/CMakeFiles/score-query.dir/main.cpp.obj"; exit 1; } ;;
    *) [ "${STUB_BUILD:-ok}" = fail ] && { echo "FAILED: app/qt/CMakeFiles/score-query.dir/main.cpp.o"; exit 1; } ;;
    esac
    exit 0
fi
while [ $# -gt 0 ]; do [ "$1" = -B ] && dir=$2; shift; done
[ "${STUB_CONFIGURE:-ok}" = ok ] || { echo "CMake Error at cmake/BuildValues.cmake:1 (message):" >&2; exit 1; }
mkdir -p "$dir" && echo "SCORE_QUERY_RELEASE_VERSION_FILE:INTERNAL=$dir/release-version.txt" >"$dir/CMakeCache.txt"'
# Run in the build tree, as dev does.
stub cpack '
[ "${STUB_CPACK:-ok}" = fail ] && exit 1
mkdir -p packages/_CPack_Packages
echo "deb $STUB_RUN" >packages/score-query_1.0.0+5tub_amd64.deb
[ "${STUB_CPACK:-ok}" = late ] && exit 1
echo "tgz $STUB_RUN" >packages/score-query-1.0.0+5tub-linux-amd64.tar.gz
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
#   PROGRAM   yes / no: the release of this run (the three stamped programs
#             and SHA256SUMS) is there afterwards / no release is there
#   PACKAGES  the files wanted in packages/, space-separated ("-": no folder)
#   MESSAGE   a line dev must print (grep -F), or "-"
n=0
row() {
    local name=$1 envs=$2 cmd=$3 want_rc=$4 want_program=$5 want_packages=$6 message=$7
    n=$((n + 1))
    local out=$tmp/out-$n rc problems=()
    # shellcheck disable=SC2086 # ENV is a list of assignments
    env PATH="$stubs:$PATH" BUILD_DIR="$build" STUB_RUN=$n $envs "$project/dev" "$cmd" >"$out" 2>&1
    rc=$?
    if [ "$want_rc" = 0 ]; then
        [ $rc -eq 0 ] || problems+=("exit $rc, wanted 0")
    else
        [ $rc -ne 0 ] || problems+=("exit 0, wanted a failure")
    fi
    if [ "$want_program" = yes ]; then
        for f in score-query score-query.exe score-query.html; do
            grep -qx "$f $n" "$build/release/$f" 2>/dev/null || problems+=("no release/$f of this run")
        done
        [ -f "$build/release/SHA256SUMS" ] || problems+=("no release/SHA256SUMS")
    else
        [ -e "$build/release" ] && problems+=("release/ is still there")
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
exe=score-query-1.0.0+5tub-windows-x64.exe page=score-query-1.0.0+5tub.html
kits="score-query-office-kit-1.0.0+5tub-linux.tar.gz score-query-office-kit-1.0.0+5tub-windows.zip"
packed="SHA256SUMS $tgz $exe $exe.sha256 $page $page.sha256 $kits $deb"
failed_build="dev：构建没有成功，$build/release/ 和 $build/packages/ 已删除，以免把以前的程序当成这一次的。"

row "a build writes the release: three stamped programs and SHA256SUMS" "" build 0 yes - -
row "a package run writes the packages, the .exe and SHA256SUMS" "" package 0 yes "$packed" \
    "dev：版本 1.0.0+5tub 的安装包和校验值 SHA256SUMS 在 $build/packages/ 里。"
row "a wrong build value removes the earlier release and packages" STUB_CONFIGURE=fail build fail no - \
    "$failed_build"
row "(packages again)" "" package 0 yes "$packed" -
row "a roster that does not seal removes the earlier release and packages" STUB_RELEASE=fail build fail no - \
    "dev：请按上面的提示（以 CMake Error、FAILED、rostergen 或“错误”开头的行）改正，然后再运行。"
row "(packages again)" "" package 0 yes "$packed" -
row "a release step that fails after writing leaves no release" STUB_RELEASE=late package fail no - "$failed_build"
row "(packages again)" "" package 0 yes "$packed" -
row "a failed stock Linux build leaves no release" STUB_BUILD=fail build fail no - "$failed_build"
row "(packages again)" "" package 0 yes "$packed" -
row "a failed Windows build leaves no release" STUB_WIN32=fail build fail no - "$failed_build"
row "(packages again)" "" package 0 yes "$packed" -
row "a failed web page leaves no release" STUB_WEB=fail build fail no - "$failed_build"
row "(packages again)" "" package 0 yes "$packed" -
row "a packaging that fails half-way leaves no package" STUB_CPACK=late package fail yes - \
    "dev：打包没有成功，$build/packages/ 已删除，以免把以前的安装包当成这一次的。"
row "(packages again)" "" package 0 yes "$packed" -
row "cpack failing outright leaves no package" STUB_CPACK=fail package fail yes - "打包没有成功"
row "(packages again)" "" package 0 yes "$packed" -
row "a kit over its size limit leaves no package" STUB_KIT=fail package fail yes - "打包没有成功"
row "(packages again)" "" package 0 yes "$packed" -
row "missing packages: the line to run, and no earlier release" STUB_MISSING=cmake build fail no - \
    "dev：缺少软件包。请运行下面这一行（会要求输入密码），然后再运行一次刚才的命令："

# What a package run summed, checked the way the guide checks it.
env PATH="$stubs:$PATH" BUILD_DIR="$build" STUB_RUN=sums "$project/dev" package >/dev/null 2>&1
listed=$(cd "$build/packages" 2>/dev/null && sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | tr '\n' ' ')
if [ "$listed" = "$tgz $exe $page $kits $deb " ] && (cd "$build/packages" && sha256sum --quiet -c SHA256SUMS); then
    passed=$((passed + 1))
    echo "ok: sha256sum -c SHA256SUMS passes over the .tar.gz, the .exe, the web page, the kits and the .deb, not the .sha256 files"
else
    failed=$((failed + 1))
    echo "FAIL: SHA256SUMS lists '$listed' or does not check"
fi
echo "tampered" >>"$build/packages/$exe"
if ! (cd "$build/packages" && sha256sum --quiet -c SHA256SUMS) >/dev/null 2>&1; then
    passed=$((passed + 1))
    echo "ok: a changed package fails sha256sum -c"
else
    failed=$((failed + 1))
    echo "FAIL: sha256sum -c SHA256SUMS passes over a changed .exe"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
