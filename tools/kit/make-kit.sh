#!/usr/bin/env bash
# make-kit.sh BUILD_DIR OUT_DIR VERSION: the office kits, for an office that
# releases its roster itself with the built tools and no build tree:
#   score-query-office-kit-VERSION-windows.zip   rostergen.exe, the release
#       window 发布工具.exe, the stock .exe and page, a short guide (CRLF,
#       UTF-8 with BOM, for Notepad), the deployment guide, two practice
#       workbooks from the sample roster (a clean one and one with faults
#       planted) and SHA256SUMS, in one top folder;
#   score-query-office-kit-VERSION-linux.tar.gz  the same with the Linux
#       rostergen and stock program added, LF line ends.
# Both come out byte for byte the same from the same trees: sorted entries,
# one timestamp (SOURCE_DATE_EPOCH, else the commit's) for the files, the
# archive's entries and the workbooks' own dates, no owner.
# make-kit.sh --max-bytes prints the largest kit it writes.
set -euo pipefail
max_bytes=$((8 * 1024 * 1024))
[ "${1:-}" = --max-bytes ] && { echo "$max_bytes"; exit 0; }
[ $# -eq 3 ] || { echo "用法：make-kit.sh 构建文件夹 输出文件夹 版本号" >&2; exit 2; }
build=$(cd "$1" && pwd)
out=$2 version=$3
src=$(cd "$(dirname "$0")/../.." && pwd)

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || true)}
# A copy of the project without git history: the earliest time a zip holds.
epoch=${epoch:-315532800}

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
win32=$(cache SCORE_QUERY_WIN32_TREE)
python=$(cache SQ_OPENPYXL_PYTHON)
[ -x "$python" ] || { echo "make-kit：构建文件夹里没有记下装有 openpyxl 和 markdown-it 的 python3（SQ_OPENPYXL_PYTHON），请先运行 ./dev build" >&2; exit 1; }
# The practice workbooks, written for this kit from the sample roster (its
# candidates are made up), dated like everything else in it.
practice=$(mktemp -d "${TMPDIR:-/tmp}/office-kit-practice.XXXXXX")
trap 'rm -rf "$practice"' EXIT
SOURCE_DATE_EPOCH=$epoch "$python" "$src/tools/kit/office_workbooks.py" "$src/roster/sample-roster.csv" "$practice" ||
    { echo "make-kit：没能写出练习名单" >&2; exit 1; }
# The guide as one page for the office's browser, its screenshots inside.
"$python" "$src/tools/kit/guide_html.py" "$src/docs/deploy.zh.md" "$practice/部署指南.html" ||
    { echo "make-kit：没能写出部署指南.html" >&2; exit 1; }
# The kit's files: NAME|SOURCE|KIT (windows: both kits; linux: the Linux one).
# The stock programs are the ones the release step takes, unchanged.
files=(
    "rostergen.exe|$win32/bin/rostergen.exe|windows"
    "发布工具.exe|$win32/bin/发布工具.exe|windows"
    "score-query.exe|$build/stock/score-query.exe|windows"
    "score-query.html|$build/stock/score-query.html|windows"
    "部署指南.html|$practice/部署指南.html|windows"
    "练习名单.xlsx|$practice/练习名单.xlsx|windows"
    "练习名单-有错.xlsx|$practice/练习名单-有错.xlsx|windows"
    "rostergen|$build/bin/rostergen|linux"
    "score-query|$build/stock/score-query|linux"
)
for entry in "${files[@]}"; do
    IFS='|' read -r name from _ <<<"$entry"
    [ -f "$from" ] || { echo "make-kit：缺少「$name」（应在 $from），请先运行 ./dev build" >&2; exit 1; }
done

# The build values the office releases with; the roster is its own.
title=$(cache SCORE_QUERY_APP_TITLE) phone=$(cache SCORE_QUERY_CONTACT_PHONE)
# The seed is the office's to keep (it hides what a re-release changed): the
# kit travels beside the public packages, so it holds a placeholder.
values="--seed 种子 --title \"$title\" --phone $phone"
values+=" --score-decimals $(cache SCORE_QUERY_SCORE_DECIMALS) --score-max $(cache SCORE_QUERY_SCORE_MAX)"
values+=" --opslimit $(cache SCORE_QUERY_KDF_OPSLIMIT) --memlimit-mib $(cache SCORE_QUERY_KDF_MEMLIMIT_MIB)"
[ "$(cache SCORE_QUERY_ROSTER_STRICT)" = OFF ] && values+=" --no-strict"

# commands TOOL OPEN: the console steps, LF line ends.
commands() {
    cat <<TEXT
  1. 把名单.xlsx 复制到这个文件夹里。
  2. $2
  3. 先检查名单（有错误时按提示在表格里改正，再检查，直到没有错误）：

     $1 check 名单.xlsx

  4. 做发布（本次构建的各项值已经写在命令里；把「种子」换成本单位记下的
     种子，见部署指南第 5 节第 5 项。种子要保密，所以不写在这里）：

     $1 release --in 名单.xlsx --programs . --out 发布 $values
TEXT
}

# readme KIT PROGRAMS: the short guide's text, LF line ends.
readme() {
    echo "成绩查询软件 · 发布工具包 $version（$1）"
    echo
    echo "这是什么"
    echo "  考试机构自己做发布用的工具包：把本单位的名单（名单.xlsx 或 CSV UTF-8 文件）"
    echo "  检查、加密封存，写进这个文件夹里的空白程序（$2），"
    echo "  再逐条核对，做出发给考生的程序。"
    echo "  工具包不用安装，也不连网：全部在这台电脑上完成，名单不会离开这台电脑。"
    echo "  练习名单.xlsx 和 练习名单-有错.xlsx 是练习用的名单，里面的考生都是虚构的。"
    echo
    echo "怎么做"
    if [ "$1" = Windows ]; then
        cat <<'TEXT'
  1. 双击 发布工具.exe（也可以把名单.xlsx 拖到它上面）。
  2. 先练一遍：在发布工具里打开 练习名单.xlsx，按“制作”，试用做出的程序；
     再打开 练习名单-有错.xlsx，看看名单有错时是什么样子。
  3. 打开本单位的名单，填写标题和咨询电话，按“制作”。
     发布工具会记住填过的值和种子，名单改正后再做，打开改好的名单，按“制作”即可。
  这个文件夹只给做发布的人用：种子记在这里，要保密。

给技术人员：不用窗口，在命令提示符里做
TEXT
        commands rostergen.exe '在这个文件夹的地址栏里输入 cmd，按回车，打开命令提示符窗口。'
    else
        commands ./rostergen \
            '在这个文件夹里打开终端（Debian 12 上要装有 libsodium23、libminizip1 和 libexpat1：sudo apt-get install libsodium23 libminizip1 libexpat1）。'
        echo "  先用 练习名单.xlsx 和 练习名单-有错.xlsx 试一试 check，看看名单有错时是什么样子。"
    fi
    cat <<TEXT

做好以后
  发给考生的程序在名单旁边的「发布」文件夹中：$2，
  以及它们的校验值 SHA256SUMS。把这几个文件原样发布出去，同时公布校验值。
  名单本身不要发布；用完后从这台电脑上删除。

完整的说明（每一项值的含义、出错时怎么办、怎么试用和发布）见旁边的 部署指南.html（用浏览器打开）。
TEXT
}

# pack KIT: the kit's folder, its SHA256SUMS, and its archive in OUT_DIR.
pack() {
    local kit=$1 base="score-query-office-kit-$version-$1" entry name from which stage dir archive
    stage=$(mktemp -d "${TMPDIR:-/tmp}/office-kit.XXXXXX")
    dir=$stage/$base
    mkdir "$dir"
    for entry in "${files[@]}"; do
        IFS='|' read -r name from which <<<"$entry"
        [ "$which" = windows ] || [ "$kit" = linux ] || continue
        cp -- "$from" "$dir/$name"
    done
    if [ "$kit" = windows ]; then
        { printf '\xef\xbb\xbf'; readme Windows 'score-query.exe、score-query.html'; } |
            sed 's/$/\r/' >"$dir/使用说明.txt"
    else
        readme Linux 'score-query、score-query.exe、score-query.html' >"$dir/使用说明.txt"
        # The tool without its symbols: a third of the size, the same code.
        strip -- "$dir/rostergen"
    fi
    chmod 0644 "$dir"/*
    for name in rostergen rostergen.exe 发布工具.exe score-query score-query.exe; do
        [ -f "$dir/$name" ] && chmod 0755 "$dir/$name"
    done
    (export LC_ALL=C && cd "$dir" && sha256sum -- * >"$stage/SHA256SUMS") && mv -- "$stage/SHA256SUMS" "$dir/"
    chmod 0644 "$dir/SHA256SUMS"
    chmod 0755 "$dir"
    find "$dir" -exec touch -h -d "@$epoch" {} +
    mkdir -p "$out"
    if [ "$kit" = windows ]; then
        archive="$out/$base.zip"
        python3 - "$stage" "$base" "$archive" "$epoch" <<'PY'
import os, sys, time, zipfile
stage, base, archive, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
stamp = time.gmtime(epoch)[:6]
def entry(name, mode):
    info = zipfile.ZipInfo(name, stamp)
    info.create_system = 3
    info.external_attr = mode << 16
    return info
with zipfile.ZipFile(archive + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr(entry(base + "/", 0o40755), b"")
    for name in sorted(os.listdir(os.path.join(stage, base)), key=lambda n: n.encode()):
        path = os.path.join(stage, base, name)
        info = entry(base + "/" + name, 0o100000 | (os.stat(path).st_mode & 0o777))
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(archive + ".part", archive)
PY
    else
        archive="$out/$base.tar.gz"
        tar -C "$stage" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
            --format=gnu -cf - "$base" | gzip -9n >"$archive.part"
        mv -- "$archive.part" "$archive"
    fi
    rm -rf "$stage"
    local size
    size=$(stat -c %s "$archive")
    if [ "$size" -gt "$max_bytes" ]; then
        rm -f "$archive"
        echo "make-kit：$(basename "$archive") 有 $size 字节，超过上限 $max_bytes 字节（8 MiB），没有写出" >&2
        exit 1
    fi
}
pack windows
pack linux
