#!/usr/bin/env python3
"""guide_html.py GUIDE.md OUT.html: the office's guide as one HTML page for
the kit, to read in the office's browser: its screenshots inside the page
(as data: addresses, so the one file is the whole guide), nothing fetched
from anywhere. The same Markdown gives the same bytes."""

import base64
import html
import pathlib
import re
import sys

from markdown_it import MarkdownIt

STYLE = """
body { font-family: "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", sans-serif;
       max-width: 52em; margin: 2em auto; padding: 0 1em; line-height: 1.65; color: #1f1f1f; }
h1, h2, h3 { line-height: 1.3; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: .2em; margin-top: 2em; }
pre { background: #f4f4f4; padding: .7em 1em; overflow-x: auto; border-radius: 4px; }
code { font-family: Consolas, "DejaVu Sans Mono", monospace; font-size: .95em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: .3em .6em; vertical-align: top; }
img { max-width: 100%; border: 1px solid #ccc; }
"""


def inline_images(body: str, base: pathlib.Path) -> str:
    def replace(match: re.Match) -> str:
        src = html.unescape(match.group(2))
        if re.match(r"^[a-z]+:", src):
            return match.group(0)
        path = (base / src).resolve()
        if not path.is_file():
            sys.exit(f"guide_html：指南引用的图片「{src}」不存在")
        data = base64.b64encode(path.read_bytes()).decode("ascii")
        return f'{match.group(1)}data:image/png;base64,{data}{match.group(3)}'

    return re.sub(r'(<img[^>]*\bsrc=")([^"]+)(")', replace, body)


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit("用法：guide_html.py 指南.md 输出.html")
    source = pathlib.Path(sys.argv[1])
    text = source.read_text(encoding="utf-8")
    # CommonMark, as the guide is written: lists indented by their marker's
    # width, fenced blocks inside list items; and GitHub's tables.
    body = MarkdownIt("commonmark").enable("table").render(text)
    body = inline_images(body, source.parent)
    title = html.escape(text.splitlines()[0].lstrip("# ").strip())
    page = (f'<!DOCTYPE html>\n<html lang="zh-CN">\n<head>\n<meta charset="utf-8">\n'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f"<title>{title}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
            f"{body}\n</body>\n</html>\n")
    pathlib.Path(sys.argv[2]).write_text(page, encoding="utf-8", newline="\n")


if __name__ == "__main__":
    main()
