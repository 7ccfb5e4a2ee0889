#!/usr/bin/env bash
# Builds the browser version into build-web/ (or $SUITSTORM_WEB_BUILD): emscripten, pugixml from
# Debian's source package (fetched once into build-web/deps/ with apt's own client, from a source
# list of its own), then the program, its data file and the page, and lays out the site alone in
# build-web/site/ (web/site.mjs), which is all a host serves.
#   web/build.sh             fetch what is missing, configure if needed, build
#   web/build.sh --offline   never fetch: exits 77 (skipped) when emscripten or pugixml's source
#                            is missing, so a test run without them reports a skip
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${SUITSTORM_WEB_BUILD:-$src/build-web}
offline=0
[ "${1:-}" = --offline ] && offline=1
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if ! command -v emcmake >/dev/null || ! command -v em++ >/dev/null; then
  echo "web/build.sh: emscripten is not installed (tools/setup.sh --web installs it)" >&2
  exit 77
fi

deps=$out/deps
pugi=$deps/pugixml/src
if [ ! -f "$pugi/pugixml.cpp" ]; then
  if [ $offline -eq 1 ]; then
    echo "web/build.sh: pugixml's source is not in $deps (tools/setup.sh --web fetches it)" >&2
    exit 77
  fi
  mkdir -p "$deps/apt/lists/partial"
  # A source list of our own: the system's apt configuration stays as it is.
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src http://deb.debian.org/debian $suite main" > "$deps/apt/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$deps/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$deps/apt/lists" -o APT::Sandbox::User=root)
  echo "web/build.sh: fetching pugixml's Debian source package" >&2
  apt-get "${apt_opts[@]}" update -q >/dev/null
  (cd "$deps" && apt-get "${apt_opts[@]}" source --download-only -q pugixml >/dev/null)
  rm -rf "$deps/pugixml"
  (cd "$deps" && dpkg-source -x --no-check pugixml_*.dsc pugixml >/dev/null)
fi

start=$(date +%s)
if [ ! -f "$out/build.ninja" ]; then
  emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSUITSTORM_PUGIXML_SOURCE="$pugi" >/dev/null
fi
cmake --build "$out" -j "${SUITSTORM_WEB_JOBS:-4}" --target suitstorm
# What a static host serves, alone in $out/site/: content-hashed names, compressed copies.
node "$src/web/site.mjs" "$out"
echo "web/build.sh: built into $out in $(( $(date +%s) - start )) s:" \
  "$(du -k "$out/suitstorm.wasm" | cut -f1) KiB wasm, $(du -k "$out/suitstorm.js" | cut -f1) KiB js," \
  "$(du -k "$out/suitstorm.data" | cut -f1) KiB data" >&2
