#!/usr/bin/env bash
# build-values.sh SOURCE_DIR: a wrong build value must stop CMake's configure
# step with the Chinese message that names it, as the rules (roster/values,
# asked through tools/buildvalues) word it; a right one must pass, and reach
# the release step as the program will show it (the phone number in ASCII)
# or as the release's version will be made from it.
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

# refused TEXT -DVAR=value...: configure fails with CMake's error and prints
# TEXT, taken across CMake's line breaks and indent.
refused() {
    local line=$1 i=$((n += 1))
    shift
    (
        dir="$tmp/b$i"
        if configure "$dir" "$@"; then
            report $i FAIL "$* was accepted; wanted: $line"
        elif ! grep -q '^CMake Error at cmake/BuildValues.cmake:' "$dir.log" ||
            ! tr -s ' \n' ' ' <"$dir.log" | grep -qF -- "$line"; then
            report $i FAIL "$* stopped configure without '$line':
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
# VALUE: phone (what the release step stamps in for the program to show, and
# the cache keeps), given (the office's version as the release step is given
# it; empty: none given), says (a line configure prints), strengths (the
# strength `release` and `test-release` seal at, as "release|test-release").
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
            # OPTION's value on the release step's command line (rostergen release).
            release_arg() {
                grep -rh -m1 --include=build.ninja --include=build.make ' release --in ' "$dir" |
                    head -n 1 | grep -o -- " $1 [^ ]*" | sed "s/^ $1 //"
            }
            # The strength options on TARGET's command line (Ninja's or Make's build file).
            strength_of() {
                { sed -n "/^build CMakeFiles\/$1 /,/COMMAND = /p" "$dir/build.ninja" 2>/dev/null
                  cat "$dir/CMakeFiles/$1.dir/build.make" 2>/dev/null; } | grep ' release --in ' |
                    grep -oE -- ' --(opslimit|memlimit-mib) [^ ]*| --test-fixture' | tr -d '\n' | sed 's/^ //'
            }
            IFS=';' read -r -a pairs <<<"$wants"
            for pair in "${pairs[@]}"; do
                key=${pair%%=*} want=${pair#*=}
                case $key in
                phone)
                    have=$(release_arg --phone)
                    [ "$have" = "$want" ] || problems+=("the program shows '$have', wanted '$want'")
                    [ "$(cache SCORE_QUERY_CONTACT_PHONE)" = "$want" ] ||
                        problems+=("the cache keeps '$(cache SCORE_QUERY_CONTACT_PHONE)', wanted '$want'")
                    ;;
                given)
                    have=$(release_arg --version)
                    [ "$have" = "$want" ] || problems+=("version given as '$have', wanted '$want'")
                    ;;
                says)
                    grep -qxF -- "$want" "$dir.log" || problems+=("no line '$want'")
                    ;;
                strengths)
                    have="$(strength_of release)|$(strength_of test-release)"
                    [ "$have" = "$want" ] || problems+=("sealed at '$have', wanted '$want'")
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

# Each value's rules have their table of cases where they live
# (tests/roster/TestBuildValues.cpp); here each value is refused once, with
# its message as the office reads it, and the right ones reach the build.
P=-DSCORE_QUERY_CONTACT_PHONE
refused "SCORE_QUERY_CONTACT_PHONE（咨询电话）「0551 1234567」的写法不对。 固定电话：区号（3 或 4 位，以 0 开头）、-、号码（7 或 8 位）， 例如 0551-1234567、010-12345678；" \
    "$P=0551 1234567"
# The default: the sample, which a test run releases at the tests' strength.
accepted "phone=0000-0000000;strengths=--opslimit 1 --memlimit-mib 128|--test-fixture"
accepted "phone=0551-1234567-8001" "$P=0551-1234567-8001"
normalised() { echo "phone=$2;says=SCORE_QUERY_CONTACT_PHONE（咨询电话）：「$1」按「$2」写入程序。"; }
accepted "$(normalised 0551－1234567转８００１ 0551-1234567-8001)" "$P=0551－1234567转８００１"

V=-DSCORE_QUERY_VERSION
refused "SCORE_QUERY_VERSION（版本号）「1.0.1~rc1」的写法不对。 应为用 . 隔开的 3 个整数，每个不超过 65535" "$V=1.0.1~rc1"
accepted "given=" "$V="
accepted "given=2.3.4+b2.x" "$V=2.3.4+b2.x"

refused "SCORE_QUERY_KDF_OPSLIMIT（遍数）「0」不对。 应为 1 到 100 的整数，默认 1。" -DSCORE_QUERY_KDF_OPSLIMIT=0
refused "SCORE_QUERY_KDF_OPSLIMIT（遍数）× SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）是 64。" \
    -DSCORE_QUERY_KDF_OPSLIMIT=1 -DSCORE_QUERY_KDF_MEMLIMIT_MIB=64
refused "SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）「8192」不对。" -DSCORE_QUERY_KDF_MEMLIMIT_MIB=8192
refused "SCORE_QUERY_ROSTER（名单）：找不到名单文件「$tmp/no-such.csv」。" -DSCORE_QUERY_ROSTER="$tmp/no-such.csv"
refused "SCORE_QUERY_ROSTER（名单）：「$src/roster」是一个文件夹，不是名单文件。" -DSCORE_QUERY_ROSTER="$src/roster"
refused "SCORE_QUERY_APP_TITLE（标题）不能为空。" -DSCORE_QUERY_APP_TITLE=
refused 'SCORE_QUERY_APP_TITLE（标题）中不能有英文双引号 "、反斜杠 \ 或换行。' '-DSCORE_QUERY_APP_TITLE=a"b'
refused "SCORE_QUERY_BUILD_SEED（种子）「a b」不对。" '-DSCORE_QUERY_BUILD_SEED=a b'
refused "SCORE_QUERY_SCORE_DECIMALS 是 'two'：应为成绩最多的小数位数" -DSCORE_QUERY_SCORE_DECIMALS=two
refused "SCORE_QUERY_SCORE_MAX 是 '1001'：应为本次考试的满分" -DSCORE_QUERY_SCORE_MAX=1001
# Every wrong value is said at once.
refused "SCORE_QUERY_SCORE_DECIMALS 是 '4'：应为成绩最多的小数位数，0 到 3 的整数 SCORE_QUERY_SCORE_MAX 是 '0'：应为本次考试的满分" \
    -DSCORE_QUERY_SCORE_DECIMALS=4 -DSCORE_QUERY_SCORE_MAX=0
refused "SCORE_QUERY_CONFIRMED_IDS 的第 1 个号码（18 个字符）不是末尾为 000 的 18 位身份证号" \
    -DSCORE_QUERY_CONFIRMED_IDS=340828199208151001
refused "SCORE_QUERY_CONFIRMED_IDS 的第 2 个号码有 19 位，应为 18 位身份证号" \
    '-DSCORE_QUERY_CONFIRMED_IDS=340828199208151000;3408281992081510000'
accepted "phone=0551-1234567;given=1.0.1" "$P=0551-1234567" -DSCORE_QUERY_KDF_OPSLIMIT=2 \
    -DSCORE_QUERY_KDF_MEMLIMIT_MIB=128 -DSCORE_QUERY_BUILD_SEED=office-2024.v1 \
    "-DSCORE_QUERY_APP_TITLE=霁县 笔试成绩查询" -DSCORE_QUERY_SCORE_DECIMALS=3 \
    -DSCORE_QUERY_SCORE_MAX=150 "-DSCORE_QUERY_CONFIRMED_IDS=340828199208151000, 340102199203016000" \
    -DSCORE_QUERY_VERSION=1.0.1
# An office's roster is never released weakly, not even by a test run.
cp "$src/tests/fixtures/small-roster.csv" "$tmp/office.csv"
accepted "strengths=--opslimit 2 --memlimit-mib 128|--opslimit 2 --memlimit-mib 128" \
    -DSCORE_QUERY_ROSTER="$tmp/office.csv" -DSCORE_QUERY_KDF_OPSLIMIT=2 -DSCORE_QUERY_KDF_MEMLIMIT_MIB=128
# A refused confirmation is named by its place, never printed: logs travel.
refused_naming SCORE_QUERY_CONFIRMED_IDS -DSCORE_QUERY_CONFIRMED_IDS=340828199208151001
refused_naming SCORE_QUERY_CONFIRMED_IDS '-DSCORE_QUERY_CONFIRMED_IDS=340828199208151000;3408281992081510000'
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
# A message that only passes on the rules' own (a variable) is theirs to
# word, and TestBuildValues checks it.
while IFS= read -r line; do
    if LC_ALL=C.UTF-8 grep -qP '\p{Han}' <<<"$line" ||
        grep -qE '^ *message\([A-Z_]+ "\$\{[A-Za-z_]+\}"\)$' <<<"$line"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: a build-value message without Chinese: $line"
    fi
done < <(awk '/message\((FATAL_ERROR|SEND_ERROR|WARNING|NOTICE)/ { call = "" }
    /message\(/, /\)$/ { call = call $0; if ($0 ~ /\)$/) print call }' "$src/cmake/BuildValues.cmake")

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
