#!/usr/bin/env bash
# Installs what the project needs on Debian 12 and builds it.
#   tools/setup.sh               install packages, configure and build (optimised) into build/
#   tools/setup.sh --play [ARGS] the same, then play: in a window, or headless where there is no display
#   tools/setup.sh --test        install, build the test build (sanitizers) into build-test/, run every test,
#                                then a short pass of every fuzz harness (build-fuzz/)
#   tools/setup.sh --deps        only install the packages
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

mode=build
case "${1:-}" in
  --test) mode=test ;;
  --deps) mode=deps ;;
  --play) mode=play; shift ;;
  "") ;;
  *) echo "usage: tools/setup.sh [--play [ARGS...]|--test|--deps]" >&2; exit 2 ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

mapfile -t wanted < <(grep -vE '^\s*(#|$)' tools/packages.txt)
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ "$mode" = deps ] && exit 0

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$mode" = test ]; then
  cmake --preset test >/dev/null
  cmake --build --preset test -j "$jobs"
  # Without a display the window tests run in a virtual X server, so the windowed path is tested too.
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1400x24" ctest --preset test -j "$jobs"
  else
    ctest --preset test -j "$jobs"
  fi
  # The short fuzz pass: every harness replays its corpus (the regression inputs included) and
  # fuzzes a few seconds more, in the clang build of its own (build-fuzz/).
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  FUZZ_JOBS=$jobs tools/fuzz.sh 3
else
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" --target suitstorm
fi

if [ "$mode" = play ]; then
  args=("$@")
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]} " != *" --headless "* ]]; then
    echo "setup: no display here; playing three matches headless, the bot at the wheel and autoplay on the" >&2
    echo "       screens; one line per match follows (add --screenshot FILE to see the last frame drawn)" >&2
    args=(--headless --autoplay --matches 3 "${args[@]}")
  fi
  exec "$here/build/suitstorm" "${args[@]}"
fi
