#!/usr/bin/env bash
# in-session.sh PREFIX_DIR CMD [ARGS...]: runs CMD inside a zh-session.sh
# session. Inside one already (./dev test runs the Windows tree's ctest in a
# session with a fresh prefix) CMD simply runs there; otherwise, as under a
# bare ctest, in a session of its own on PREFIX_DIR, kept for later runs.
set -euo pipefail
[ $# -ge 2 ] || {
    echo "usage: in-session.sh PREFIX_DIR CMD [ARGS...]" >&2
    exit 2
}
dir=$1
shift
if [ -n "${SQ_WINE_ENV:-}" ]; then
    exec "$@"
fi
exec "$(dirname "$0")/zh-session.sh" --dir "$dir" -- "$@"
