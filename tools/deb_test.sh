#!/usr/bin/env bash
# The Debian package from end to end: built from a build folder, checked by
# lintian, installed with dpkg, each file checked where a desktop, man and the
# game look for it, the installed game started from / on a private Xvfb, and
# the package removed again with nothing of it left behind.
#
#   tools/deb_test.sh [BUILD_DIR]      (default: build)
#
# It installs into the system, so it runs only as root on a system with dpkg,
# and otherwise exits 77, which CTest reports as skipped.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"

app_id=io.github.wizboard

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

[[ "$(id -u)" == 0 ]] || skip "installs a package into the system, so it runs as root only"
command -v dpkg >/dev/null || skip "dpkg not found: this is no Debian system"

missing=()
for t in cpack lintian dpkg-shlibdeps file desktop-file-validate appstreamcli man groff Xvfb xdotool; do
  command -v "$t" >/dev/null || missing+=("$t")
done
((${#missing[@]} == 0)) || fail "not found: ${missing[*]} (tools/setup.sh installs them)"

# Runs of this test from other build folders would install the same package.
exec 9>/run/lock/wizboard-deb-test.lock
flock -w 300 9 || fail "another run of this test held its lock for 5 minutes"

status() { dpkg-query -W -f='${db:Status-Status}' wizboard 2>/dev/null || true; }
case "$(status)" in
  ""|not-installed) ;;
  *) skip "a wizboard package is on this system already ($(status)); this test would replace and remove it" ;;
esac

work="$(mktemp -d /tmp/wizboard-deb.XXXXXX)"
xvfb=""
game=""
cleanup() {
  [[ -z "$game" ]] || kill "$game" 2>/dev/null || true
  [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
  case "$(status)" in
    ""|not-installed) ;;
    *) dpkg --purge wizboard >/dev/null || true ;;
  esac
  rm -rf "$work"
}
trap cleanup EXIT

config="$build/CPackConfig.cmake"
[[ -f "$config" ]] || fail "$config not found: configure and build $build first"
setting() { sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$config"; }
version="$(setting CPACK_PACKAGE_VERSION)"
prefix="$(setting CPACK_PACKAGING_INSTALL_PREFIX)"
[[ "$prefix" == /usr ]] ||
  fail "the build installs into $prefix; a Debian package wants /usr, CMake's default for this project"

step "building the package"
(cd "$work" && cpack -G DEB -B "$work" --config "$config") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb="$work/wizboard_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "cpack made no $(basename "$deb")"

step "lintian"
# Running as root makes lintian say so on standard error; that is all it says there.
lintian --fail-on error --pedantic --display-info "$deb" 2>/dev/null | tee "$work/lintian.log" ||
  fail "lintian found errors in the package"

step "installing"
dpkg -i "$deb" >/dev/null
[[ "$(status)" == installed ]] || fail "dpkg did not install the package: $(status)"
dpkg -L wizboard >"$work/files"

expected=(
  /usr/games/wizboard
  /usr/share/games/wizboard/font.dat
  /usr/share/games/wizboard/wizard.dat
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  /usr/share/man/man6/wizboard.6.gz
  /usr/share/doc/wizboard/copyright
  /usr/share/doc/wizboard/changelog.gz
)
for size in 32 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x$size/apps/wizboard.png")
done
for f in "${expected[@]}"; do
  [[ -f "$f" ]] || fail "$f is not installed"
done
[[ -x /usr/games/wizboard ]] || fail "/usr/games/wizboard is not executable"
while read -r f; do
  [[ -d "$f" ]] && continue
  printf '%s\n' "${expected[@]}" | grep -qxF "$f" || fail "the package installs $f, which nothing expects"
done <"$work/files"
for f in font.dat wizard.dat; do
  cmp -s "$build/$f" "/usr/share/games/wizboard/$f" || fail "the installed $f is not the build's"
done

step "validating the menu entry and the metainfo"
desktop_check="$(desktop-file-validate "/usr/share/applications/$app_id.desktop" 2>&1)" ||
  fail "desktop-file-validate: $desktop_check"
[[ -z "$desktop_check" ]] || fail "desktop-file-validate: $desktop_check"
appstream_check="$(appstreamcli validate --no-net --pedantic "/usr/share/metainfo/$app_id.metainfo.xml" 2>&1)" ||
  fail "appstreamcli: $appstream_check"
if grep -q '^[EW]:' <<<"$appstream_check"; then fail "appstreamcli: $appstream_check"; fi

step "the manual page"
[[ "$(man -w wizboard)" == /usr/share/man/man6/wizboard.6.gz ]] ||
  fail "man wizboard finds $(man -w wizboard 2>&1), not the installed page"
MANWIDTH=80 man -l /usr/share/man/man6/wizboard.6.gz >"$work/man.txt" 2>"$work/man.err" ||
  fail "man -l: $(cat "$work/man.err")"
[[ ! -s "$work/man.err" ]] || fail "man -l: $(cat "$work/man.err")"
for heading in NAME SYNOPSIS OPTIONS FILES "EXIT STATUS"; do
  grep -qx "$heading" "$work/man.txt" || fail "the rendered manual page has no $heading"
done
grep -q /usr/share/games/wizboard "$work/man.txt" || fail "the manual page does not name the data folder"

step "starting the installed game from /"
Xvfb -displayfd 8 -screen 0 800x600x24 -nolisten tcp -noreset 8>"$work/display" \
  </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '\n' <"$work/display")"
(cd / && exec /usr/games/wizboard) </dev/null >"$work/game.out" 2>"$work/game.err" &
game=$!

window=""
for _ in $(seq 150); do
  window="$(xdotool search --onlyvisible --name '^wizboard$' 2>/dev/null | head -n1 || true)"
  [[ -n "$window" ]] && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if [[ -n "$window" ]]; then
  class="$(xprop -id "$window" WM_CLASS 2>/dev/null || true)"
  [[ "$class" == 'WM_CLASS(STRING) = "wizboard", "wizboard"' ]] ||
    fail "the window's class is not wizboard: $class"
  xdotool windowfocus --sync "$window" key --window "$window" Escape
  for _ in $(seq 150); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
fi
kill -0 "$game" 2>/dev/null && fail "the installed game is still running after 15 s"
code=0
wait "$game" || code=$?
game=""
[[ -n "$window" ]] || fail "the installed game showed no window: $(cat "$work/game.err")"
((code == 0)) || fail "the game ended with status $code after Escape: $(cat "$work/game.err")"
grep -q "ESC pressed" "$work/game.out" || fail "the game did not print its closing line"
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
xvfb=""

step "removing"
dpkg -r wizboard >/dev/null
case "$(status)" in
  ""|not-installed) ;;
  *) fail "dpkg -r left the package as $(status)" ;;
esac
# Folders stay when other packages or the desktop's caches still use them.
while read -r f; do
  if [[ -d "$f" && ! -L "$f" ]]; then
    if [[ -z "$(ls -A "$f")" ]] && ! dpkg -S "$f" >/dev/null 2>&1; then
      fail "dpkg -r left the empty folder $f"
    fi
  elif [[ -e "$f" || -L "$f" ]]; then
    fail "dpkg -r left $f"
  fi
done <"$work/files"

echo "the package builds, installs, runs and removes cleanly"
