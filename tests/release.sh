#!/usr/bin/env bash
# release.sh ROSTERGEN STAMP STOCK_DIR SOURCE_DIR: rostergen release and
# verify on the stock programs in STOCK_DIR (the Linux one at least; the
# .exe and the page when their trees are built), with a 40-record fixture at
# the test strength. A release holds the stamped copies and SHA256SUMS and
# nothing else, every copy carries the same payload, the same roster and
# seed stamp the same bytes, and every kind of failure leaves no release,
# no earlier one and no temporary folder behind.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: release.sh ROSTERGEN STAMP STOCK_DIR SOURCE_DIR" >&2; exit 2; }
rostergen=$1 stamp=$2 stock=$3 src=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/release.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/checks.sh
. "$src/tests/support/checks.sh"

csv="$src/tests/fixtures/asan-roster.csv"
programs=()
for f in score-query score-query.exe score-query.html; do
    [ -e "$stock/$f" ] && programs+=("$f")
done
echo "stock programs: ${programs[*]}"
[ "${programs[0]:-}" = score-query ] || { fail "no stock Linux program in $stock"; finish; }

# release OUT [ARG...]: rostergen release of the fixture into OUT, output in OUT.log.
release() {
    local out=$1
    shift
    "$rostergen" release --in "$csv" --programs "$stock" --out "$out" --seed release-test \
        --title "测试标题" --phone 0551-1234567 --test-fixture --version-file "$out.version" \
        "$@" >"$out.log" 2>&1
}
# leftovers DIR: anything a release left in DIR beside its own folders.
leftovers() { find "$1" -maxdepth 1 -name '.*.tmp-*'; }

# --- a release --------------------------------------------------------------
if release "$tmp/a"; then
    pass "a release of the fixture succeeds"
else
    sed 's/^/    | /' "$tmp/a.log"
    fail "rostergen release failed"
    finish
fi
have=$(cd "$tmp/a" && LC_ALL=C ls -A | tr '\n' ' ')
want=$(printf '%s\n' SHA256SUMS "${programs[@]}" | LC_ALL=C sort | tr '\n' ' ')
check "the release holds the stamped programs and SHA256SUMS only ($have)" test "$have" = "$want"
check "sha256sum -c SHA256SUMS passes" bash -c 'cd "$1" && sha256sum --quiet -c SHA256SUMS' _ "$tmp/a"
check "the Linux program is executable" test -x "$tmp/a/score-query"
check "the report says every record was proven" grep -qx '核对完毕：40 名考生全部查询正确（用时 [0-9]* 秒）' "$tmp/a.log"
check "the sealing reported its progress, and its end, as plain lines" grep -q '^封装 40/40，用时 [0-9]* 秒$' "$tmp/a.log"
check "the proof reported its end" grep -q '^核对 4[0-9]/4[0-9]，用时 [0-9]* 秒$' "$tmp/a.log"
check "the report gives each SHA-256 to publish" \
    bash -c 'while read -r sum name; do grep -qx "  $sum  $name" "$2" || exit 1; done <"$1/SHA256SUMS"' _ "$tmp/a" "$tmp/a.log"
check "no temporary folder is left" test -z "$(leftovers "$tmp")"

# Every stamped copy carries the payload the proof read back.
first=""
same=yes
for f in "${programs[@]}"; do
    "$stamp" --extract "$tmp/a/$f" --out "$tmp/$f.payload" >/dev/null || same=no
    [ -z "$first" ] && first="$tmp/$f.payload"
    cmp -s "$first" "$tmp/$f.payload" || same=no
done
check "the payloads extracted from ${#programs[@]} stamped programs are byte-identical" test $same = yes

# verify reads the build values back and proves the file again.
if "$rostergen" verify --program "$tmp/a/score-query" --in "$csv" >"$tmp/verify.log" 2>&1 &&
    grep -q "版本号 $(cat "$tmp/a.version")，标题「测试标题」，咨询电话 0551-1234567" "$tmp/verify.log" &&
    grep -q '^核对完毕：40 名考生全部查询正确' "$tmp/verify.log"; then
    pass "verify shows the version written to --version-file and proves the file"
else
    sed 's/^/    | /' "$tmp/verify.log"
    fail "rostergen verify on the stamped program"
fi

# A title is printed as it was given, "%4" and all.
if release "$tmp/d" --title '第%4期' &&
    grep -q '标题「第%4期」，咨询电话 0551-1234567，40 名考生占 256 个位置' "$tmp/d.log" &&
    "$rostergen" verify --program "$tmp/d/score-query" >"$tmp/verify-d.log" 2>&1 &&
    grep -q '标题「第%4期」，咨询电话 0551-1234567，256 个位置' "$tmp/verify-d.log"; then
    pass "release and verify print a title holding %4 as it stands"
else
    sed 's/^/    | /' "$tmp/d.log" "$tmp/verify-d.log"
    fail "a title holding %4 came out changed"
fi

# The same roster and seed stamp the same bytes.
if release "$tmp/b" && diff -r "$tmp/a" "$tmp/b" >/dev/null; then
    pass "a second release with the same roster and seed is byte-identical"
else
    fail "a second release differs or failed"
fi

# --- verify refuses what it must ----------------------------------------------
# One score changed: the stamped program no longer matches the file.
sed '2s/,[^,]*$/,1/' "$csv" >"$tmp/changed.csv"
if ! "$rostergen" verify --program "$tmp/a/score-query" --in "$tmp/changed.csv" >"$tmp/v2.log" 2>&1 &&
    grep -q '错误: .*查到的成绩与名单不符' "$tmp/v2.log" && grep -q '^核对未通过' "$tmp/v2.log"; then
    pass "verify against a file with one score changed fails on that row"
else
    sed 's/^/    | /' "$tmp/v2.log"
    fail "verify passed, or did not name the changed score"
fi
if ! "$rostergen" verify --program "$stock/score-query" >"$tmp/v3.log" 2>&1 && grep -q '没有封存数据' "$tmp/v3.log"; then
    pass "verify on the stock program says it carries no payload"
else
    sed 's/^/    | /' "$tmp/v3.log"
    fail "verify on the stock program"
fi

# A roster released with intake options is read back with the same ones: a
# confirmed ID ending in 000, three decimals and a full mark of 150, which
# the defaults refuse.
confirmed="$src/tests/fixtures/confirmed-roster.csv"
options=(--score-decimals 3 --score-max 150 --confirm-id 340828199208151000)
if release "$tmp/c" --in "$confirmed" "${options[@]}"; then
    while IFS='|' read -r name rc says args; do
        read -r -a extra <<<"$args"
        "$rostergen" verify --program "$tmp/c/score-query" --in "$confirmed" "${extra[@]}" >"$tmp/vc.log" 2>&1
        got=$?
        if [ $got -eq "$rc" ] && grep -qF -- "$says" "$tmp/vc.log"; then
            pass "verify, $name: exit $rc"
        else
            sed 's/^/    | /' "$tmp/vc.log"
            fail "verify, $name: exit $got, wanted $rc and '$says'"
        fi
    done <<CASES
the options it was released with|0|核对完毕：4 名考生全部查询正确|${options[*]}
no options|1|名单检查未通过，无法核对|
an option out of range|2|rostergen: --score-decimals 是 '9'|--score-decimals 9
an unknown option|2|用法|--strict
CASES
else
    sed 's/^/    | /' "$tmp/c.log"
    fail "a release of the confirmed fixture with its options failed"
fi

# --- failures leave nothing ---------------------------------------------------
# row NAME WANT_LINE SETUP [ARG...]: SETUP (shell code, may be ':') prepares,
# then a release into $tmp/out over an earlier one fails, prints WANT_LINE
# (grep -F), and leaves no release, no version file and no temporary folder.
row() {
    local name=$1 want=$2 setup=$3
    shift 3
    rm -rf "$tmp/out" "$tmp/out.version"
    cp -a "$tmp/a" "$tmp/out" && cp "$tmp/a.version" "$tmp/out.version"
    eval "$setup"
    local problems=()
    if release "$tmp/out" "$@"; then problems+=("it succeeded"); fi
    grep -qF -- "$want" "$tmp/out.log" || problems+=("no line '$want'")
    [ -e "$tmp/out/score-query" ] && problems+=("the earlier release is there")
    [ -e "$tmp/out" ] && [ ! -e "$tmp/out/notes.txt" ] && problems+=("out/ is there")
    [ -e "$tmp/out.version" ] && problems+=("the version file is there")
    [ -z "$(leftovers "$tmp")" ] || problems+=("a temporary folder is left")
    if [ ${#problems[@]} -eq 0 ]; then
        pass "$name"
    else
        sed 's/^/    | /' "$tmp/out.log"
        fail "$name: ${problems[*]}"
    fi
}
printf '身份证号,准考证号,姓名,成绩\n3.40102E+17,24030100101,张伟,85\n' >"$tmp/bad.csv"
mkdir -p "$tmp/foreign"
echo "not a program" >"$tmp/foreign/score-query.exe"
ln -s "$stock/score-query" "$tmp/foreign/score-query"
mkdir -p "$tmp/empty"

row "a roster with an error" "错误: 身份证号「3.4******17」是科学计数法" : --in "$tmp/bad.csv"
row "wrong build values" "「123」的写法不对" : --phone 123 --title 'a"b'
check "both wrong values are named at once" grep -q '标题' "$tmp/out.log"
row "a file that is not our program" "不是本查询程序的 Windows 版程序" : --programs "$tmp/foreign"
row "no stock program at all" "里没有可以写入名单的程序" : --programs "$tmp/empty"
row "a folder with other files keeps them, not the earlier release" "这些没有动" \
    'echo keep >"$tmp/out/notes.txt"'
check "the other file stays, alone" test "$(ls -A "$tmp/out")" = notes.txt

finish
