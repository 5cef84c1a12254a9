#!/usr/bin/env bash
# deploy-guide-rules.sh SOURCE_DIR: how tests/deploy-guide.sh reads a guide.
# A made-up guide with every kind of block goes through its --extract, and
# what comes out must be exactly: the ```bash commands to run, the ```bash wsl
# commands to skip, the 练习 lines and CMake errors to compare, and every
# block of another kind reported, so that none of its commands goes unseen.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: deploy-guide-rules.sh SOURCE_DIR" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/deploy-guide-rules.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/guide.md" <<'GUIDE'
# 指南

1. 运行：

   ```bash
   # a comment, dropped
   ./dev build \
       -DSCORE_QUERY_APP_TITLE="标题" \
       -DSCORE_QUERY_BUILD_SEED=

   ls -l build/bin/score-query
   ```

2. 在 Debian（WSL）里运行：

   ```bash wsl
   cd ~/score-query
   tar -xzf score-query.tar.gz
   ```

3. 在 PowerShell 里运行：

   ```powershell
   wsl --install -d Debian
   ```

   ```text
   练习名单.csv: 1277 条记录
   不是练习的输出
   ```

4. 电话写成 `-DSCORE_QUERY_CONTACT_PHONE=123` 时显示：

   ```text
   CMake Error at cmake/BuildValues.cmake:87 (message):
      SCORE_QUERY_CONTACT_PHONE（咨询电话）「123」的写法不对。
   ```

   前面没有 -D 值的错误：

   ```text
   CMake Error at cmake/BuildValues.cmake:1 (message):
   ```

```sh
rm -rf /
```

```Bash
echo misspelt
```

```
echo no kind
```

```bash
echo last
```
GUIDE

printf '%s\n' \
    'run	./dev build -DSCORE_QUERY_APP_TITLE="标题" -DSCORE_QUERY_BUILD_SEED=' \
    'run	ls -l build/bin/score-query' \
    'wsl	cd ~/score-query' \
    'wsl	tar -xzf score-query.tar.gz' \
    'shown	练习名单.csv: 1277 条记录' \
    'error	1	-DSCORE_QUERY_CONTACT_PHONE=123' \
    'error-line	1	CMake Error at cmake/BuildValues.cmake:87 (message):' \
    'error-line	1	SCORE_QUERY_CONTACT_PHONE（咨询电话）「123」的写法不对。' \
    'error	2	' \
    'error-line	2	CMake Error at cmake/BuildValues.cmake:1 (message):' \
    'bad	```sh' \
    'bad	```Bash' \
    'bad	```' \
    'run	echo last' >"$tmp/expected"

"$src/tests/deploy-guide.sh" --extract "$tmp/guide.md" >"$tmp/extracted"
if diff -u "$tmp/expected" "$tmp/extracted"; then
    echo "ok: run, skip, compare and refuse as the rules say"
else
    echo "FAIL: deploy-guide.sh --extract (- wanted, + got)"
    exit 1
fi
