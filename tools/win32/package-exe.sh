#!/usr/bin/env bash
# package-exe.sh EXE OUT_DIR NAME
#
# Writes the Windows program as one portable file, OUT_DIR/NAME, and its
# SHA-256 beside it (NAME.sha256, in sha256sum's format, so that
# `sha256sum -c NAME.sha256` checks it). Nothing is installed: the .exe is
# the whole program.
#
# Signing, only when SCORE_QUERY_SIGN_PKCS12 names a PKCS#12 file holding the
# office's code-signing certificate and key: the copy is signed with
# osslsigncode (SHA-256) and the signature verified before the checksum is
# taken. The password is read from SCORE_QUERY_SIGN_PASSWORD and handed to
# osslsigncode in a private file, never on a command line. Optional:
#   SCORE_QUERY_SIGN_CAFILE        certificates to verify the chain against
#                                  (default: osslsigncode's, the system's CAs)
#   SCORE_QUERY_SIGN_TIMESTAMP_URL a time-stamping server (needs the network)
# Neither the certificate nor the password belongs in the project's files.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: package-exe.sh EXE OUT_DIR NAME" >&2; exit 2; }
exe=$1 out=$2 name=$3
say() { echo "package-exe: $*"; }
die() {
    echo "package-exe: $*" >&2
    exit 1
}

[ -f "$exe" ] || die "no program at $exe (./dev build makes it)"
mkdir -p "$out"
target=$out/$name
rm -f "$target" "$target.sha256"

p12=${SCORE_QUERY_SIGN_PKCS12:-}
if [ -z "$p12" ]; then
    cp "$exe" "$target"
    say "$name (not signed: SCORE_QUERY_SIGN_PKCS12 is not set)"
else
    [ -f "$p12" ] || die "SCORE_QUERY_SIGN_PKCS12: no file at $p12"
    command -v osslsigncode >/dev/null || die "osslsigncode is not installed (tools/deps/packages.sh win32)"
    private=$(mktemp -d "${TMPDIR:-/tmp}/package-exe.XXXXXX")
    trap 'rm -rf "$private"' EXIT
    chmod 700 "$private"
    (umask 077 && printf '%s' "${SCORE_QUERY_SIGN_PASSWORD:-}" >"$private/pass")
    sign=(osslsigncode sign -pkcs12 "$p12" -readpass "$private/pass" -h sha256
        -n "score-query" -in "$exe" -out "$private/signed.exe")
    [ -n "${SCORE_QUERY_SIGN_TIMESTAMP_URL:-}" ] && sign+=(-t "$SCORE_QUERY_SIGN_TIMESTAMP_URL")
    if ! "${sign[@]}" >"$private/sign.log" 2>&1; then
        cat "$private/sign.log" >&2
        die "signing failed"
    fi
    verify=(osslsigncode verify -in "$private/signed.exe")
    [ -n "${SCORE_QUERY_SIGN_CAFILE:-}" ] && verify+=(-CAfile "$SCORE_QUERY_SIGN_CAFILE")
    if ! "${verify[@]}" >"$private/verify.log" 2>&1; then
        cat "$private/verify.log" >&2
        die "the signature does not verify"
    fi
    mv "$private/signed.exe" "$target"
    say "$name (signed with $(basename "$p12"), signature verified)"
fi

(cd "$out" && sha256sum "$name" >"$name.sha256")
say "$(cat "$target.sha256")"
