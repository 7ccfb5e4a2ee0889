#!/usr/bin/env bash
# Installs what the project needs on Debian 12 and builds it.
#   tools/setup.sh               install packages, configure and build (optimised) into build/
#   tools/setup.sh --play [ARGS] the same, then play: in a window, or headless where there is no display
#   tools/setup.sh --test        install, build the test build (sanitizers) into build-test/, run every test,
#                                then a short pass of every fuzz harness (build-fuzz/)
#   tools/setup.sh --deps        only install the packages
#   tools/setup.sh --web         install (emscripten, chromium, puppeteer-core into web/node_modules),
#                                build the browser version into build-web/ and serve it on 127.0.0.1
#   tools/setup.sh --web --build-only   the same without serving
# SUITSTORM_JOBS=N before any of them builds with at most N parallel jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

mode=build
case "${1:-}" in
  --test) mode=test ;;
  --deps) mode=deps ;;
  --play) mode=play; shift ;;
  --web) mode=web; web_serve=1; [ "${2:-}" = --build-only ] && web_serve=0 ;;
  "") ;;
  *) echo "usage: tools/setup.sh [--play [ARGS...]|--test|--deps|--web [--build-only]]" >&2; exit 2 ;;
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
# The browser test drives chromium with puppeteer-core, kept in web/node_modules (never global).
if [ "$mode" = web ] || [ "$mode" = test ]; then
  if ! command -v npm >/dev/null; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
  fi
  [ -d web/node_modules/puppeteer-core ] || npm ci --prefix web --no-audit --no-fund
fi
[ "$mode" = deps ] && exit 0
# SUITSTORM_JOBS caps the build's parallel jobs (a shared or small machine); all cores otherwise.
jobs=$(nproc 2>/dev/null || echo 2)
if [ -n "${SUITSTORM_JOBS:-}" ]; then
  if [[ "$SUITSTORM_JOBS" =~ ^[1-9][0-9]{0,3}$ ]]; then
    jobs=$SUITSTORM_JOBS
    export CMAKE_BUILD_PARALLEL_LEVEL=$jobs  # the browser build's own cmake --build calls too
  else
    echo "tools/setup.sh: SUITSTORM_JOBS must be a whole number from 1, not \"$SUITSTORM_JOBS\"; using $jobs" >&2
  fi
fi
if [ "$mode" = web ]; then
  web/build.sh
  [ "$web_serve" = 1 ] && exec node web/serve.mjs build-web/site "${SUITSTORM_WEB_PORT:-8080}"
  exit 0
fi

if [ "$mode" = test ]; then
  cmake --preset test >/dev/null
  cmake --build --preset test -j "$jobs"
  # The browser version too (build-web/, kept between runs), for the tests labelled browser.
  web/build.sh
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
