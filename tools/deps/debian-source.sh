# Sourced by the scripts that cross-build a static library from Debian's own
# source package (libsodium.sh, sheet-libraries.sh); not run by itself.
#
# The script sets these, defines build_library and calls deps_build CACHE_DIR:
#   lib       the library's name (messages, stamp, file list, lock, log)
#   target    mingw or wasm: it installs into CACHE_DIR/TARGET (include/, lib/)
#   source    Debian's source package
#   binary    one of its binary packages: the version apt would install of it
#             is the version fetched
#   settings  one line each, what decides the build besides the source
#             (compiler, flags, options); held in the stamp
#   tools     the commands it needs, from the packages of `group` in packages.sh
#   expect    the files (relative to the prefix) the install must leave
# build_library runs in the unpacked source, patched as the package patches
# it, with $prefix (where it will live), $stage (DESTDIR for its install),
# $jobs; it runs its steps through deps_run.
#
# A stamp in the prefix records the version, the settings and these scripts;
# while all three match and the library's files are there, a run returns at
# once. A rebuild removes only this library's files (their list is kept in
# the prefix), so the libraries of one prefix build side by side.
#
# The source comes through apt from the Debian mirrors the system uses: from
# the system's own deb-src lists when they have the version, otherwise from
# a deb-src index of the project's own in CACHE_DIR/apt (made from the
# system's Debian entries), which needs no root and leaves the system's
# sources and lists as they are. The .dsc and tarballs stay in CACHE_DIR/src,
# so a changed setting rebuilds offline.

say() { echo "$lib（$target）：$*"; }
die() {
    echo "$lib（$target）：错误：$*" >&2
    exit 1
}
# What ./dev leaves out of its output: the line that says nothing was built.
upToDate() { say "已是最新，不用构建：$*"; }

# deps_run CMD...: quiet unless it fails; then the tail of the log says why.
deps_run() {
    if ! "$@" >>"$log" 2>&1; then
        echo "$lib（$target）：失败：$*" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

deps_build() {
    mkdir -p "$1"
    cache=$(cd "$1" && pwd)
    prefix=$cache/$target
    stamp=$prefix/.$lib-stamp
    files=$prefix/.$lib-files
    srcdir=$cache/src
    scratch=$cache/scratch/$target/$lib
    aptdir=$cache/apt

    local t
    for t in "${tools[@]}" dpkg-source apt-get; do
        command -v "$t" >/dev/null ||
            die "缺少 $t：请安装 $(dirname "$0")/packages.sh $group 列出的软件包"
    done

    # The version apt would install; empty if apt knows none (no lists yet).
    candidate=$(apt-cache policy "$binary" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
    [ "$candidate" = "(none)" ] && candidate=

    if stampMatches; then
        upToDate "$(head -n1 "$stamp")，在 $prefix"
        return 0
    fi
    # Two runs on the same cache would trample each other's scratch tree.
    exec 9>"$cache/.lock-$target-$lib"
    flock 9
    if stampMatches; then
        upToDate "$(head -n1 "$stamp")（刚由另一次运行构建），在 $prefix"
        return 0
    fi

    fetchSource
    local version
    version=$(sed -n 's/^Version: *//p' "$dsc" | head -n1)
    say "正在构建 $lib $version"

    rm -rf "$scratch"
    mkdir -p "$scratch"
    dpkg-source --no-check -x "$dsc" "$scratch/source" >/dev/null
    log=$scratch/build.log
    : >"$log"
    stage=$scratch/stage
    jobs=$(nproc)
    (cd "$scratch/source" && build_library)
    installStaged
    cp "$log" "$prefix/.$lib-build.log"
    stampText "$version" "${candidate:-$version}" >"$stamp"
    rm -rf "$scratch"
    say "已安装 $lib $version 到 $prefix"
}

# The scripts that build it: a change in them rebuilds.
scriptsDigest() {
    sha256sum "$(dirname "$0")/debian-source.sh" "$0" | cut -d' ' -f1 | tr '\n' ' '
}

stampText() {
    printf '%s %s\n' "$lib" "$1"
    printf 'wanted %s\n' "$2"
    printf 'target %s\n' "$target"
    printf 'scripts %s\n' "$(scriptsDigest)"
    printf '%s\n' "$settings"
}

stampMatches() {
    [ -f "$stamp" ] && [ -s "$files" ] || return 1
    local f built wanted
    while IFS= read -r f; do
        [ -e "$prefix/$f" ] || return 1
    done <"$files"
    built=$(sed -n "1s/^$lib //p" "$stamp")
    wanted=$(sed -n 's/^wanted //p' "$stamp")
    # Without apt lists, the version wanted last is taken as current.
    [ "$(stampText "$built" "${candidate:-$wanted}")" = "$(cat "$stamp")" ]
}

# The staged install into the prefix: headers, static libraries and their
# pkg-config files only (no libtool archives, which name the build's paths,
# no manuals). This library's files of an earlier build go first.
installStaged() {
    local from=$stage$prefix f
    [ -d "$from" ] || die "安装步骤没有写出任何文件"
    find "$from" -mindepth 1 -maxdepth 1 ! -name include ! -name lib -exec rm -rf {} +
    find "$from/lib" -name '*.la' -delete 2>/dev/null || true
    rm -rf "$from/lib/cmake"
    for f in "${expect[@]}"; do
        [ -f "$from/$f" ] || die "安装不完整：没有 $f"
    done
    # A program linked with these archives would carry such a path.
    while IFS= read -r f; do
        ! grep -qaF "$scratch" "$f" || die "$(basename "$f") 里有构建目录的路径 $scratch"
    done < <(find "$from/lib" -name '*.a')
    if [ -f "$files" ]; then
        while IFS= read -r f; do
            rm -f "$prefix/$f"
        done <"$files"
    fi
    rm -f "$stamp"
    mkdir -p "$prefix"
    (cd "$from" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$files.new"
    cp -a "$from/." "$prefix/"
    mv -f "$files.new" "$files"
}

# apt on the project's own deb-src index, with the system's configuration
# otherwise (its proxies, say).
ownApt() {
    "$1" -o Dir::Etc::SourceList="$aptdir/debian.sources" -o Dir::Etc::SourceParts=- \
        -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache" "${@:2}"
}

# versionsIn APT...: the source package's versions that apt knows, newest first.
versionsIn() {
    local v sorted=() i
    while IFS= read -r v; do
        [ -n "$v" ] || continue
        i=${#sorted[@]}
        sorted+=("$v")
        while [ "$i" -gt 0 ] && dpkg --compare-versions "$v" gt "${sorted[$((i - 1))]}"; do
            sorted[$i]=${sorted[$((i - 1))]}
            i=$((i - 1))
        done
        sorted[$i]=$v
    done < <("$@" showsrc --only-source "$source" 2>/dev/null | sed -n 's/^Version: *//p' | LC_ALL=C sort -u)
    [ ${#sorted[@]} -eq 0 ] || printf '%s\n' "${sorted[@]}"
}

# The index to fetch from: the system's if it has the version wanted, else
# the project's own, brought up to date when it lacks that version.
chooseIndex() {
    local known
    known=$(versionsIn apt-cache)
    if [ -n "$known" ] && { [ -z "$candidate" ] || grep -qxF -- "$candidate" <<<"$known"; }; then
        aptSource=(apt-get)
        versions=$known
        return 0
    fi
    aptSource=(ownApt apt-get)
    known=$(versionsIn ownApt apt-cache)
    if [ -z "$known" ] || { [ -n "$candidate" ] && ! grep -qxF -- "$candidate" <<<"$known"; }; then
        local system=/etc/apt/sources.list.d/debian.sources
        [ -f "$system" ] || die "apt 没有 $source 的 deb-src 源，也没有可以照着做一个的 $system：请为 Debian 加一行 deb-src，再运行一次"
        mkdir -p "$aptdir/lists/partial" "$aptdir/cache"
        sed 's/^Types:.*/Types: deb-src/' "$system" >"$aptdir/debian.sources"
        say "正在更新源码包索引（Debian 的 deb-src，放在 $aptdir）"
        ownApt apt-get update -qq >>"$aptdir/update.log" 2>&1 ||
            die "无法更新源码包索引，详见 $aptdir/update.log"
        known=$(versionsIn ownApt apt-cache)
    fi
    [ -n "$known" ] || die "Debian 的源码包索引里没有 $source"
    versions=$known
}

# dscFor VERSION: the .dsc of that version, if it was fetched before.
dscFor() {
    local v=${1#*:}
    [ -n "$1" ] && [ -f "$srcdir/${source}_$v.dsc" ] && echo "$srcdir/${source}_$v.dsc"
}

# fetchTry VERSION: that version's source into $srcdir; false if apt cannot
# fetch it.
fetchTry() {
    # Into a folder of its own first, so that a fetch cut short leaves no
    # partial files for a later run to take as the source.
    local fetch=$cache/scratch/fetch fetched
    rm -rf "$fetch"
    mkdir -p "$fetch" "$srcdir"
    # apt's unprivileged _apt user cannot write into a root-owned folder; its
    # warning about that says nothing useful.
    (cd "$fetch" && "${aptSource[@]}" source --download-only -qq "$source=$1" 2>&1 |
        grep -v 'unsandboxed as root' >>"$fetch.log" || true)
    fetched=$(ls "$fetch"/"${source}"_*.dsc 2>/dev/null | head -n1)
    if [ -z "$fetched" ]; then
        rm -rf "$fetch"
        return 1
    fi
    # The .dsc last: it is what a later run looks for.
    find "$fetch" -maxdepth 1 -type f ! -name '*.dsc' -exec mv -f {} "$srcdir/" \;
    mv -f "$fetched" "$srcdir/"
    rm -rf "$fetch"
}

# fetchSource: sets dsc to the wanted version's source, fetched if it is not
# here yet. A mirror that lacks it gets the newest version it has, said so.
fetchSource() {
    dsc=$(dscFor "$candidate" || true)
    [ -n "$dsc" ] && return 0
    # One fetch at a time: ./dev builds the libraries side by side.
    exec 8>"$cache/.lock-fetch"
    flock 8
    dsc=$(dscFor "$candidate" || true)
    if [ -z "$dsc" ]; then
        local versions aptSource v
        chooseIndex
        rm -f "$cache/scratch/fetch.log"
        for v in $([ -n "$candidate" ] && echo "$candidate") $(grep -vxF -- "$candidate" <<<"$versions"); do
            dsc=$(dscFor "$v" || true)
            if [ -z "$dsc" ]; then
                say "正在从 Debian 获取 $source $v 的源码包"
                fetchTry "$v" && dsc=$(dscFor "$v")
            fi
            if [ -n "$dsc" ]; then
                [ -z "$candidate" ] || [ "$v" = "$candidate" ] ||
                    say "警告：Debian 的镜像上取不到 $source $candidate 的源码包（$(grep -m1 -F 'E: ' "$cache/scratch/fetch.log" || true)），改用 $v；apt 的候选版本变了会再试，要马上再试就删除 $stamp"
                break
            fi
        done
        rm -f "$cache/scratch/fetch.log"
        [ -n "$dsc" ] || die "apt-get source $source 什么也没有取到"
    fi
    flock -u 8
}
