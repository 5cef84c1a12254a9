#!/usr/bin/env bash
# build-values.sh SOURCE_DIR: each wrong build value must stop CMake's
# configure step with the Chinese message that names it; each right one must
# pass, and reach the build as the program will show it (the phone number in
# ASCII) or as the packages will carry it (the version).
set -uo pipefail
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/build-values.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
n=0

# Every case configures its own tree in the background; results are tallied
# at the end from one file per case.
report() { # report N ok|FAIL TEXT
    echo "$2: $3" >"$tmp/result-$1"
}
configure() { # configure DIR -D...: CMake's configure step, output in DIR.log
    local dir=$1
    shift
    cmake -S "$src" -B "$dir" "$@" >"$dir.log" 2>&1
}

# refused LINE -DVAR=value...: configure fails and prints LINE (a line of the
# message, without CMake's indent).
refused() {
    local line=$1 i=$((n += 1))
    shift
    (
        dir="$tmp/b$i"
        if configure "$dir" "$@"; then
            report $i FAIL "$* was accepted; wanted: $line"
        elif ! grep -q '^CMake Error at cmake/BuildValues.cmake:' "$dir.log" ||
            ! sed 's/^ *//' "$dir.log" | grep -qxF -- "$line"; then
            report $i FAIL "$* stopped configure without the line '$line':
$(sed -n '/CMake Error/,/Call Stack/p' "$dir.log")"
        else
            report $i ok "$* refused: $line"
        fi
        rm -rf "$dir" "$dir.log"
    ) &
}

# refused_naming VAR -DVAR=value...: configure fails with a message naming VAR
# and printing no entry of the value whole (confirmed IDs are ID numbers).
refused_naming() {
    local var=$1 i=$((n += 1))
    shift
    (
        dir="$tmp/b$i"
        value=${1#*=}
        if configure "$dir" "$@"; then
            report $i FAIL "$* was accepted"
        elif ! grep -q "^CMake Error at cmake/BuildValues.cmake:" "$dir.log" ||
            ! grep -qF -- "$var" "$dir.log"; then
            report $i FAIL "$* stopped configure without naming $var"
        elif [ "$var" = SCORE_QUERY_CONFIRMED_IDS ] &&
            grep -qE "[0-9]{15,}" "$dir.log"; then
            report $i FAIL "$* printed an ID number whole"
        else
            report $i ok "$* refused, naming $var"
        fi
        rm -rf "$dir" "$dir.log"
    ) &
}

# accepted "KEY=VALUE..." -DVAR=value...: configure passes, and each KEY has
# VALUE: phone (what the program shows and the cache keeps), version, parts
# (MAJOR MINOR PATCH TAG, '|'-separated), says (a line configure prints).
accepted() {
    local wants=$1 i=$((n += 1))
    shift
    (
        dir="$tmp/b$i"
        problems=()
        if ! configure "$dir" "$@"; then
            problems+=("refused: $(sed -n '/CMake Error/,/Call Stack/p' "$dir.log")")
        else
            cache() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
            IFS=';' read -r -a pairs <<<"$wants"
            for pair in "${pairs[@]}"; do
                key=${pair%%=*} want=${pair#*=}
                case $key in
                phone)
                    have=$(sed -n 's/^#define SCORE_QUERY_CONTACT_PHONE_TEXT "\(.*\)"$/\1/p' \
                        "$dir/generated/app/qt/BuildConfig.h")
                    [ "$have" = "$want" ] || problems+=("the program shows '$have', wanted '$want'")
                    [ "$(cache SCORE_QUERY_CONTACT_PHONE)" = "$want" ] ||
                        problems+=("the cache keeps '$(cache SCORE_QUERY_CONTACT_PHONE)', wanted '$want'")
                    ;;
                version)
                    [ "$(cache SCORE_QUERY_EFFECTIVE_VERSION)" = "$want" ] ||
                        problems+=("version '$(cache SCORE_QUERY_EFFECTIVE_VERSION)', wanted '$want'")
                    ;;
                parts)
                    have="$(cache SCORE_QUERY_VERSION_MAJOR)|$(cache SCORE_QUERY_VERSION_MINOR)|$(cache SCORE_QUERY_VERSION_PATCH)|$(cache SCORE_QUERY_VERSION_TAG)"
                    [ "$have" = "$want" ] || problems+=("version parts '$have', wanted '$want'")
                    ;;
                says)
                    grep -qxF -- "$want" "$dir.log" || problems+=("no line '$want'")
                    ;;
                esac
            done
        fi
        if [ ${#problems[@]} -eq 0 ]; then
            report $i ok "$* accepted ($wants)"
        else
            report $i FAIL "$*: ${problems[*]}"
        fi
        rm -rf "$dir" "$dir.log"
    ) &
}

P=-DSCORE_QUERY_CONTACT_PHONE
bad_phone() { echo "SCORE_QUERY_CONTACT_PHONE（咨询电话）「$1」的写法不对。"; }
for phone in 123 0551-123456 "0551 1234567" "(0551)1234567" 05511234567 0551-123456789 \
    00551-1234567 551-1234567 0551-1234567- 0551-1234567-1234567 0551—1234567 0551-1234567转 \
    23912345678 1391234567 139123456789 "0551-1234567 转8001" "+86 13912345678"; do
    refused "$(bad_phone "$phone")" "$P=$phone"
done
accepted "phone=0000-0000000" # the default
for phone in 0551-1234567 010-12345678 0551-12345678 010-1234567 13912345678 0551-1234567-8001 \
    0551-1234567-8; do
    accepted "phone=$phone" "$P=$phone"
done
normalised() { echo "phone=$2;says=SCORE_QUERY_CONTACT_PHONE（咨询电话）：「$1」按「$2」写入程序。"; }
accepted "$(normalised 0551-1234567转8001 0551-1234567-8001)" "$P=0551-1234567转8001"
accepted "$(normalised ０５５１－１２３４５６７ 0551-1234567)" "$P=０５５１－１２３４５６７"
accepted "$(normalised ０１０-１２３４５６７８ 010-12345678)" "$P=０１０-１２３４５６７８"
accepted "$(normalised １３９１２３４５６７８ 13912345678)" "$P=１３９１２３４５６７８"
accepted "$(normalised 0551－1234567转８００１ 0551-1234567-8001)" "$P=0551－1234567转８００１"

V=-DSCORE_QUERY_VERSION
for version in 1.0 v1.0.1 1.0.1-2 1.0.70000 1.0.1+ "1.0.1+a b" 1.0.1~rc1 " 1.0.1" 1.0.1.2; do
    refused "SCORE_QUERY_VERSION（版本号）「$version」的写法不对。" "$V=$version"
done
project=$(sed -n 's/^project(ScoreQuery VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
digest() { sha256sum <"$1" | cut -c1-8; }
sample_digest=$(digest "$src/roster/sample-roster.csv")
accepted "version=$project+$sample_digest;parts=${project//./|}|$sample_digest"
accepted "version=$project+$sample_digest" "$V="
accepted "version=$project+$(digest "$src/tests/fixtures/small-roster.csv")" \
    "-DSCORE_QUERY_ROSTER=$src/tests/fixtures/small-roster.csv"
accepted "version=1.0.1;parts=1|0|1|" "$V=1.0.1"
accepted "version=2.3.4+b2.x;parts=2|3|4|b2.x" "$V=2.3.4+b2.x"
accepted "version=65535.0.10;parts=65535|0|10|" "$V=65535.0.10"

refused "SCORE_QUERY_KDF_OPSLIMIT（遍数）「0」不对。" -DSCORE_QUERY_KDF_OPSLIMIT=0
refused "SCORE_QUERY_KDF_OPSLIMIT（遍数）「three」不对。" -DSCORE_QUERY_KDF_OPSLIMIT=three
refused "SCORE_QUERY_KDF_OPSLIMIT（遍数）「101」不对。" -DSCORE_QUERY_KDF_OPSLIMIT=101
refused "SCORE_QUERY_KDF_OPSLIMIT（遍数）× SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）是 64。" \
    -DSCORE_QUERY_KDF_OPSLIMIT=1 -DSCORE_QUERY_KDF_MEMLIMIT_MIB=64
refused "SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）「32」不对。" -DSCORE_QUERY_KDF_MEMLIMIT_MIB=32
refused "SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）「8192」不对。" -DSCORE_QUERY_KDF_MEMLIMIT_MIB=8192
refused "SCORE_QUERY_ROSTER（名单）：找不到名单文件「$tmp/no-such.csv」。" -DSCORE_QUERY_ROSTER="$tmp/no-such.csv"
refused "SCORE_QUERY_ROSTER（名单）：找不到名单文件「$src/roster」。" -DSCORE_QUERY_ROSTER="$src/roster"
refused "SCORE_QUERY_APP_TITLE（标题）不能为空。" -DSCORE_QUERY_APP_TITLE=
refused 'SCORE_QUERY_APP_TITLE（标题）中不能有英文双引号 "、反斜杠 \ 或换行。' '-DSCORE_QUERY_APP_TITLE=a"b'
refused 'SCORE_QUERY_APP_TITLE（标题）中不能有英文双引号 "、反斜杠 \ 或换行。' '-DSCORE_QUERY_APP_TITLE=a\b'
refused "SCORE_QUERY_BUILD_SEED（种子）「a b」不对。" '-DSCORE_QUERY_BUILD_SEED=a b'
refused_naming SCORE_QUERY_SCORE_DECIMALS -DSCORE_QUERY_SCORE_DECIMALS=4
refused_naming SCORE_QUERY_SCORE_DECIMALS -DSCORE_QUERY_SCORE_DECIMALS=two
refused_naming SCORE_QUERY_SCORE_MAX -DSCORE_QUERY_SCORE_MAX=0
refused_naming SCORE_QUERY_SCORE_MAX -DSCORE_QUERY_SCORE_MAX=1001
refused_naming SCORE_QUERY_CONFIRMED_IDS -DSCORE_QUERY_CONFIRMED_IDS=340828199208151001
refused_naming SCORE_QUERY_CONFIRMED_IDS '-DSCORE_QUERY_CONFIRMED_IDS=340828199208151000;3408281992081510000'
accepted "phone=0551-1234567" "$P=0551-1234567" -DSCORE_QUERY_KDF_OPSLIMIT=2 \
    -DSCORE_QUERY_KDF_MEMLIMIT_MIB=128 -DSCORE_QUERY_BUILD_SEED=office-2024.v1 \
    "-DSCORE_QUERY_APP_TITLE=霁县 笔试成绩查询" -DSCORE_QUERY_SCORE_DECIMALS=3 \
    -DSCORE_QUERY_SCORE_MAX=150 "-DSCORE_QUERY_CONFIRMED_IDS=340828199208151000, 340102199203016000"
wait

passed=0 failed=0
for i in $(seq "$n"); do
    if [ -f "$tmp/result-$i" ] && grep -q '^ok: ' "$tmp/result-$i"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        cat "$tmp/result-$i" 2>/dev/null || echo "FAIL: case $i reported nothing"
    fi
done

# The office reads Chinese: no message of the build values is in English only.
while IFS= read -r line; do
    if LC_ALL=C.UTF-8 grep -qP '\p{Han}' <<<"$line"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: a build-value message without Chinese: $line"
    fi
done < <(awk '/message\((FATAL_ERROR|SEND_ERROR|WARNING|NOTICE)/ { call = "" }
    /message\(/, /\)$/ { call = call $0; if ($0 ~ /\)$/) print call }' "$src/cmake/BuildValues.cmake")

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
