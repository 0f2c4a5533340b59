#!/usr/bin/env bash
# Makes the Debian package (tools/package.sh) and checks it with the tools of
# the ecosystem: desktop-file-validate on the desktop entry, appstreamcli on
# the software-centre metadata, lintian on the package (any error fails).
# Then installs it with dpkg, runs what it installed (fernwick-cli --version,
# its manual page, the desktop program on the offscreen platform until it is
# stopped, and on Xvfb to compare its window's class with the desktop entry's
# StartupWMClass), purges it and checks that every path it had installed is
# gone. The machine is left as it was found, also when a check fails; a
# machine that already has the package installed is refused.
# Usage: tools/check-package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# "installed", "config-files", ... or "not-installed" (also when dpkg has never heard of it).
package_status() {
  dpkg-query -W -f='${db:Status-Status}' fernwick 2>/dev/null || echo not-installed
}

[[ $(package_status) == not-installed ]] ||
  fail "the package fernwick is already on this machine; remove it first (dpkg --purge fernwick)"

"$root/tools/package.sh"
shopt -s nullglob
packages=("$root"/build/package/fernwick_*.deb)
[[ ${#packages[@]} -eq 1 ]] || fail "expected one package in build/package, found ${#packages[@]}"
deb=${packages[0]}

work=$(mktemp -d -t fernwick-package.XXXXXX)
program_pid=
xvfb_pid=
installed=no
cleanup() {
  for pid in $program_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [[ $installed == yes && $(package_status) != not-installed ]]; then
    "${as_root[@]}" dpkg --purge fernwick >/dev/null || echo "check-package: could not purge fernwick" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A stop by a signal also goes through the clean-up above.
trap 'exit 1' INT TERM HUP

echo "== What the package holds"
dpkg-deb --info "$deb"
tree="$work/tree"
dpkg-deb --extract "$deb" "$tree"
programs=$(ls "$tree/usr/bin" | tr '\n' ' ')
[[ $programs == "fernwick fernwick-cli " ]] || fail "usr/bin holds \"$programs\", not the two programs alone"
libraries=$(find "$tree" -name '*.a' -o -name '*.so*')
[[ -z $libraries ]] || fail "the package holds libraries: $libraries"

echo "== desktop-file-validate"
desktop_entry="$tree/usr/share/applications/fernwick.desktop"
desktop-file-validate "$desktop_entry"

echo "== appstreamcli validate --no-net"
metainfo=("$tree"/usr/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 ]] || fail "expected one metainfo file, found ${#metainfo[@]}"
appstreamcli validate --no-net --pedantic "${metainfo[0]}"

echo "== lintian"
lintian --fail-on error --display-info "$deb"

echo "== dpkg -i"
installed=yes
"${as_root[@]}" dpkg -i "$deb"
fernwick-cli --version
man -w fernwick-cli

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "== fernwick on the offscreen platform"
QT_QPA_PLATFORM=offscreen fernwick &
program_pid=$!
sleep 3
kill -0 "$program_pid" 2>/dev/null || fail "fernwick ended by itself"
kill "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status -eq 143 ]] || fail "fernwick ended with status $status when stopped, not by the signal"
echo "stayed up until stopped"

echo "== fernwick's window class on Xvfb"
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# Bounded waits: a start that takes longer than this has failed.
for _ in $(seq 600); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
QT_QPA_PLATFORM=xcb fernwick &
program_pid=$!
window_class=
for _ in $(seq 600); do
  for window in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
    # xprop prints WM_CLASS(STRING) = "instance", "class"; a window may be
    # gone by the time it is asked.
    window_class=$(xprop -id "$window" WM_CLASS 2>/dev/null |
      sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' || true)
    [[ -n $window_class ]] && break 2
  done
  kill -0 "$program_pid" 2>/dev/null || fail "fernwick ended before showing its window"
  sleep 0.1
done
startup_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/fernwick.desktop)
echo "window class \"$window_class\", StartupWMClass \"$startup_class\""
[[ -n $window_class && $window_class == "$startup_class" ]] ||
  fail "the desktop entry's StartupWMClass does not name the window's class"
kill "$program_pid"
wait "$program_pid" || true
program_pid=

echo "== dpkg -L, dpkg --purge"
dpkg -L fernwick | grep -v '^/\.$' >"$work/paths"
cat "$work/paths"
"${as_root[@]}" dpkg --purge fernwick
installed=no
left=()
while read -r path; do
  if [[ -d $path && ! -L $path ]]; then
    # A folder may stay when it still holds something or another package owns it.
    [[ -n $(ls -A "$path") ]] || dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [[ -e $path || -L $path ]]; then
    left+=("$path")
  fi
done <"$work/paths"
[[ ${#left[@]} -eq 0 ]] || fail "left behind after purging: ${left[*]}"
echo "every installed path is gone"
echo "package checks passed"
