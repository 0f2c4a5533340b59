#!/bin/sh
# Installs the build into a scratch prefix and reads both manual pages from
# there as a user would, through man with MANPATH pointing at the prefix:
# each is found, formats without a warning, and says what it should.
# Usage: manual_pages_test.sh BUILD_FOLDER
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
export MANPATH="$prefix/share/man" LANG=C.UTF-8 MANWIDTH=80

fail() {
  echo "$*" >&2
  exit 1
}

for page in fernwick-cli fernwick; do
  found=$(man -w "$page")
  [ "$found" = "$prefix/share/man/man1/$page.1" ] || fail "man -w $page found '$found'"
  warnings=$(man --warnings "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page formats with warnings: $warnings"
done

shown=$(man fernwick-cli | col -b)
for text in "fernwick-cli download" "-o, --out DIR" "fernwick-cli module map" "--lookup NAME_OR_ORDINAL" \
            "fernwick-cli json get" "--version" "EXIT STATUS"; do
  printf '%s' "$shown" | grep -qF -- "$text" || fail "man fernwick-cli does not show '$text'"
done
man fernwick | col -b | grep -qF "开始下载" || fail "man fernwick does not show its download button"
[ -x "$prefix/bin/fernwick-cli" ] || fail "fernwick-cli is not installed beside the manual pages"
echo "1 passed, 0 failed"
