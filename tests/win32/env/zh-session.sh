#!/usr/bin/env bash
# zh-session.sh --dir DIR [--fresh] [--dpi N] [--desktop WxH] [--] CMD [ARGS...]
#
# Runs CMD inside wine-session.sh as a Chinese Windows desktop would have it:
# the zh_CN.UTF-8 locale (compiled with localedef into DIR.locale, since the
# machine may have none), a Wine virtual desktop of WxH (default 1280x1024, as the Linux pictures) on
# an X screen of the same size, the form's fonts replaced by Debian's, and
# LogPixels N (default 96). The settings go in as a UTF-16LE .reg file:
# Wine mangles non-ASCII text on its command line. --fresh removes the
# prefix DIR first, so that a test run starts from nothing.
#
# CMD also sees SQ_WINE_ENV (this folder): "$SQ_WINE_ENV/set-dpi.sh" N
# changes LogPixels for the programs started after it.
# Exit status 125: the session could not be set up.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dir=
fresh=no
dpi=96
desktop=1280x1024
usage() {
    echo "usage: zh-session.sh --dir DIR [--fresh] [--dpi N] [--desktop WxH] [--] CMD [ARGS...]" >&2
    exit 125
}
while [ $# -gt 0 ]; do
    case "$1" in
    --dir) [ $# -ge 2 ] || usage; dir=$2; shift 2 ;;
    --fresh) fresh=yes; shift ;;
    --dpi) [ $# -ge 2 ] || usage; dpi=$2; shift 2 ;;
    --desktop) [ $# -ge 2 ] || usage; desktop=$2; shift 2 ;;
    --inside) shift; break ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
    esac
done

# Inside the session: settings first, then CMD in its place.
if [ "${SQ_ZH_SESSION_INSIDE:-}" = yes ]; then
    unset SQ_ZH_SESSION_INSIDE
    start=$(date +%s%N)
    # Wine's own faces (Marlett draws the caption buttons): Debian's Wine
    # looks for them under a data path with "..", and finds none; the
    # prefix's Fonts folder it always reads.
    fonts=$WINEPREFIX/drive_c/windows/Fonts
    if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
        cp -n /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
    fi
    reg="$WINEPREFIX.settings.reg"
    # UTF-16LE with a byte-order mark, as regedit writes its own exports.
    sed -e "s/@DESKTOP@/$SQ_ZH_DESKTOP/" -e "s/@DPI_HEX@/$(printf %08x "$SQ_ZH_DPI")/" \
        "$here/settings.reg.in" | sed 's/$/\r/' |
        { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$reg"
    # Z: is Wine's drive for the Unix root.
    winReg="Z:$(tr / '\\' <<<"$reg")"
    if ! wine regedit /S "$winReg" >/dev/null 2>&1; then
        echo "zh-session: regedit could not import $reg" >&2
        exit 125
    fi
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "zh-session: settings imported in $((ms / 1000)).$(printf %03d $((ms % 1000))) s" >&2
    unset SQ_ZH_DESKTOP SQ_ZH_DPI
    exec "$@"
fi

[ -n "$dir" ] && [ $# -gt 0 ] || usage
[[ $desktop =~ ^[0-9]+x[0-9]+$ ]] || usage
[[ $dpi =~ ^[0-9]+$ ]] && [ "$dpi" -ge 48 ] || usage
command -v localedef >/dev/null || { echo "zh-session: localedef is missing (package libc-bin)" >&2; exit 125; }
command -v iconv >/dev/null || { echo "zh-session: iconv is missing (package libc-bin)" >&2; exit 125; }

mkdir -p "$(dirname "$dir")"
dir=$(cd "$(dirname "$dir")" && pwd)/$(basename "$dir")
if [ "$fresh" = yes ]; then
    rm -rf "$dir" "$dir.settings.reg"
fi

# The locale from Debian's sources (package locales), made once per prefix
# folder; localedef writes into a folder of this run's own, so a half-made
# one never counts and two sessions starting at once do not collide.
locpath="$dir.locale"
if [ ! -f "$locpath/zh_CN.UTF-8/LC_CTYPE" ]; then
    [ -f /usr/share/i18n/locales/zh_CN ] || {
        echo "zh-session: /usr/share/i18n/locales/zh_CN is missing (package locales)" >&2
        exit 125
    }
    tmp="$locpath.tmp.$$"
    rm -rf "$tmp"
    mkdir -p "$tmp"
    if ! localedef -i zh_CN -f UTF-8 "$tmp/zh_CN.UTF-8" >"$tmp.log" 2>&1; then
        # localedef warns with status 1 and still writes a usable locale.
        [ -f "$tmp/zh_CN.UTF-8/LC_CTYPE" ] || {
            cat "$tmp.log" >&2
            rm -rf "$tmp" "$tmp.log"
            exit 125
        }
    fi
    [ -f "$locpath/zh_CN.UTF-8/LC_CTYPE" ] || { rm -rf "$locpath" && mv -T "$tmp" "$locpath"; } ||
        [ -f "$locpath/zh_CN.UTF-8/LC_CTYPE" ]
    rm -rf "$tmp" "$tmp.log"
fi

# Through env: a shell that sets LC_ALL itself would try the locale before
# it knows LOCPATH.
exec env LOCPATH="$locpath" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
    SQ_WINE_ENV="$here" SQ_ZH_DESKTOP="$desktop" SQ_ZH_DPI="$dpi" SQ_ZH_SESSION_INSIDE=yes \
    "$here/wine-session.sh" --dir "$dir" --screen "$desktop" -- "$here/zh-session.sh" --inside "$@"
