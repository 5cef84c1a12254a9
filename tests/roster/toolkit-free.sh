#!/usr/bin/env bash
# The runtime core, the form, the program's own payload reader, the
# program stampers, the .xlsx reader and the office's tool carry no Qt: no
# Qt symbol defined or referenced in their objects, and no Qt library among a
# program's needs.
# Usage: toolkit-free.sh LIBRARY|PROGRAM...
set -euo pipefail
failed=0
for lib in "$@"; do
    if hits=$( { nm -C "$lib"; readelf -d "$lib" 2>/dev/null | grep NEEDED || true; } |
        grep -E '(\bQ[A-Z][A-Za-z]*(::|<| *\()|\bqt_[a-z_]+|QArrayData|libQt)'); then
        echo "FAIL: Qt symbols in $(basename "$lib"):"
        echo "$hits" | head -n 5
        failed=1
    else
        echo "ok: no Qt symbol in $(basename "$lib")"
    fi
done
exit $failed
