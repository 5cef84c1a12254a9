#!/usr/bin/env bash
# webpage-refuses.sh WEBPAGE TEMPLATES_DIR: the page generator writes a stock
# page from good inputs and refuses, without writing one, inputs that would
# break the page: a script or style that would end its element early, a
# template placeholder it does not know, a template that leaves out a control
# of the form or a place the stamp writes, an engine that is not WebAssembly.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: webpage-refuses.sh WEBPAGE TEMPLATES_DIR" >&2; exit 2; }
webpage=$1 templates=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/webpage.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

# Inputs that would do: the real templates, a stand-in engine.
good=$tmp/good
mkdir -p "$good"
cp "$templates"/page.html "$templates"/page.css "$templates"/page.js "$templates"/worker.js "$good/"
echo 'var createEngine = function () { return Promise.reject(new Error("stand-in")); };' >"$tmp/engine.js"
printf '\0asm\1\0\0\0' >"$tmp/engine.wasm"
printf '\211PNG\r\n\032\n' >"$tmp/icon.png"

# run NAME EXPECTED_EXIT [TEMPLATES [ENGINE [WASM]]]
run() {
    local name=$1 want=$2 dir=${3:-$good} engine=${4:-$tmp/engine.js} wasm=${5:-$tmp/engine.wasm}
    local out=$tmp/page-$passed-$failed.html
    "$webpage" --templates "$dir" --engine "$engine" --wasm "$wasm" \
        --icon "$tmp/icon.png" --out "$out" >"$tmp/log" 2>&1
    local rc=$?
    if [ $rc -ne "$want" ]; then
        fail "$name: exit $rc, expected $want"; sed 's/^/    | /' "$tmp/log"
    elif [ "$want" -ne 0 ] && [ -e "$out" ]; then
        fail "$name: refused, but wrote a page"
    elif [ "$want" -eq 0 ] && ! grep -qE '<div id="sq-payload" hidden data-memory-pages="[1-9][0-9]*"></div>' "$out"; then
        fail "$name: the page has no empty place for the payload"
    else
        pass "$name"
    fi
}

variant() { # variant NAME FILE SED-SCRIPT: a copy of the templates with FILE changed
    local dir=$tmp/$1
    mkdir -p "$dir"
    cp "$good"/* "$dir/"
    sed -i "$3" "$dir/$2"
    echo "$dir"
}

run "good inputs give a stock page" 0
run "a page script holding </script>" 1 "$(variant script page.js '1i var s = "</SCRIPT>";')"
run "a worker script holding <!--" 1 "$(variant worker worker.js '1i var s = "<!--";')"
run "a style holding </style>" 1 "$(variant style page.css '1i /* </style> */')"
run "an unknown placeholder" 1 "$(variant token page.html 's/<title>/<title>@NO_SUCH_TEXT@/')"
run "a limit on a box that shows the name" 1 "$(variant limit page.html 's/id="sq-name"/id="sq-name"@Text1(2):maxlength@/')"
run "a template without the credit line's place" 1 "$(variant credit page.html 's/@Label8:shown@//')"
run "a template without the payload's place" 1 "$(variant payload page.html '/id="sq-payload"/d')"
run "a template with the instructions' place twice" 1 "$(variant help page.html 's|</main>|<div id="sq-help"></div></main>|')"
echo 'var x = "</script>";' >"$tmp/bad-engine.js"
run "an engine holding </script>" 1 "$good" "$tmp/bad-engine.js"
echo 'not wasm' >"$tmp/bad.wasm"
run "an engine that is not WebAssembly" 1 "$good" "$tmp/engine.js" "$tmp/bad.wasm"

finish
