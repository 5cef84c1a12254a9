#!/usr/bin/env bash
# The runtime core, the form and a generated roster carry no Qt: no Qt symbol
# defined or referenced in their objects, and the generated source compiles
# with nothing but the core's headers on the include path.
# Usage: toolkit-free.sh CXX CORE_INCLUDE GENERATED_SOURCE LIBRARY...
set -euo pipefail
cxx=$1 include=$2 source=$3
shift 3
failed=0
for lib in "$@"; do
    if hits=$(nm -C "$lib" | grep -E '(\bQ[A-Z][A-Za-z]*(::|<| *\()|\bqt_[a-z_]+|QArrayData)'); then
        echo "FAIL: Qt symbols in $(basename "$lib"):"
        echo "$hits" | head -n 5
        failed=1
    else
        echo "ok: no Qt symbol in $(basename "$lib")"
    fi
done
if "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I "$include" "$source"; then
    echo "ok: the generated roster source compiles with only the core's headers"
else
    echo "FAIL: the generated roster source needs more than the core's headers"
    failed=1
fi
exit $failed
