#!/usr/bin/env bash
# The runtime core, the form, the program's own payload reader, the
# program stampers and the .xlsx reader carry no Qt: no Qt symbol defined or
# referenced in their objects.
# Usage: toolkit-free.sh LIBRARY...
set -euo pipefail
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
exit $failed
