#!/usr/bin/env bash
# stamp-elf.sh STAMP PAYLOAD_ECHO SCORE_QUERY: the stamp tool on real stock
# Linux programs of this build. payload-echo writes out the payload it finds
# in its own image: stamped with random bytes it must give back exactly those,
# after strip as packaging does it too, and after a second stamp. The stock
# score-query is stamped and stripped the same way and read back by the tool.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: stamp-elf.sh STAMP PAYLOAD_ECHO SCORE_QUERY" >&2; exit 2; }
stamp=$1 echo_stock=$2 program_stock=$3
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/stamp-elf.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
cd "$tmp" || exit 1

# Random payloads whose first byte is not zero (all zero is the placeholder).
payload() { { printf '\x5a'; head -c "$(($2 - 1))" /dev/urandom; } >"$1"; }
payload a 100000
payload b 4097

# The strip commands of packaging: CPack's plain strip, dh_strip's for
# executables and for shared libraries.
strips=("strip" "strip --remove-section=.comment --remove-section=.note"
    "strip --remove-section=.comment --remove-section=.note --strip-unneeded")

# gives_back PROGRAM PAYLOAD: PROGRAM, run, finds exactly PAYLOAD in its image.
gives_back() { rm -f out && ./"$1" out && cmp -s out "$2"; }
fails() { ! "$@"; }

"$echo_stock" out0
check "the stock program finds no payload in itself" test -f out0 -a ! -s out0
check "stamp stamps the stock program" "$stamp" --program "$echo_stock" --payload a --out echo-a
check "the stamped copy keeps the stock file's permissions" \
    test "$(stat -c %a echo-a)" = "$(stat -c %a "$echo_stock")"
check "the stamped program finds the payload in its own image" gives_back echo-a a
check "stamp --extract gives it back" "$stamp" --extract echo-a --out x
check "... byte for byte" cmp -s x a
# The payload's segment: loadable, read-only, the highest of the program.
last_load=$(readelf -lW echo-a | awk '$1 == "LOAD"' | sort -k3 | tail -n 1)
check "the payload is in a read-only loadable segment at the top ($last_load)" \
    test "$(awk '{print $5}' <<<"$last_load")" = "$(printf '0x%06x' 100000)" -a \
    "$(awk '{print $7}' <<<"$last_load")" = R
for how in "${strips[@]}"; do
    cp echo-a stripped && $how stripped
    check "after '$how' the program still finds it" gives_back stripped a
    check "after '$how' stamp --extract still finds it" \
        bash -c '"$1" --extract stripped --out x && cmp -s x a' - "$stamp"
done
check "a stripped stamped program is stamped again" "$stamp" --program stripped --payload b --out restripped
check "... and finds the new payload" gives_back restripped b
# holds FILE PAYLOAD: some of PAYLOAD's random bytes stand in FILE.
holds() { python3 -c 'import sys; sys.exit(open(sys.argv[2], "rb").read()[1000:1100] not in open(sys.argv[1], "rb").read())' "$1" "$2"; }
check "... and holds nothing of the earlier payload, which strip had moved" fails holds restripped a
check "a stamped program is stamped again" "$stamp" --program echo-a --payload b --out echo-ab
check "... and finds the new payload" gives_back echo-ab b
"$stamp" --program "$echo_stock" --payload b --out echo-b
check "... the same file as the stock program stamped once" cmp -s echo-ab echo-b
check "stamping is reproducible" \
    bash -c '"$1" --program "$2" --payload a --out again && cmp -s again echo-a' - "$stamp" "$echo_stock"

# The stock score-query itself.
check "stamp stamps the stock score-query" "$stamp" --program "$program_stock" --payload a --out sq-a
check "... and reads the payload back" bash -c '"$1" --extract sq-a --out x && cmp -s x a' - "$stamp"
for how in "${strips[@]}"; do
    cp sq-a sq-stripped && $how sq-stripped
    check "... after '$how' too" bash -c '"$1" --extract sq-stripped --out x && cmp -s x a' - "$stamp"
done
check "the stamped score-query is one ELF file of the stock's size plus the payload's, page-aligned" \
    test "$(stat -c %s sq-a)" -le $(($(stat -c %s "$program_stock") + 4096 + 100000))

# What the tool refuses, with its exit status and a message in Chinese.
# refused NAME STATUS PATTERN ARGS...
refused() {
    local name=$1 status=$2 pattern=$3
    shift 3
    "$stamp" "$@" 2>err >/dev/null
    local rc=$?
    check "$name: exit $status (got $rc)" test $rc -eq "$status"
    check "$name: says so ($(head -c 200 err))" grep -q "$pattern" err
}
rm -f x
refused "extract from the stock program" 1 "没有载荷" --extract "$echo_stock" --out x
refused "stamp a file that is no program" 1 "不是能盖印的程序" --program a --payload b --out x
refused "stamp a program not linked for it" 1 "找不到载荷节" --program "$(type -P true)" --payload b --out x
head -c 3000 "$echo_stock" >cut
refused "stamp a cut program" 1 "已损坏" --program cut --payload b --out x
: >empty
refused "stamp an empty payload" 1 "载荷是空的" --program "$echo_stock" --payload empty --out x
refused "a missing file" 1 "读不了" --program missing --payload a --out x
refused "no arguments" 2 "用法" 
refused "extract and stamp at once" 2 "用法" --program "$echo_stock" --payload a --extract echo-a --out x
refused "an option twice" 2 "用法" --extract echo-a --extract echo-a --out x
check "a refused stamp leaves no file behind" test ! -e x
finish
