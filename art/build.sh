#!/usr/bin/env bash
# Rebuilds every shipped picture and sound in data/ from the sources in art/.
#
#   bash art/build.sh          build the tool, regenerate data/, write art/out/contact_sheet.png
#   bash art/build.sh --check  build twice into scratch folders and prove that both runs and the
#                              committed data/ are byte-identical, and that every frame of every
#                              committed sheet is padded (exit 1 when any of that fails)
#
# Only the art tool is configured (art/ is its own CMake project), so this works whatever state
# the rest of the tree is in.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-art/tool"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root/art" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target suitstorm_art >/dev/null
tool="$build/suitstorm_art"

case "${1:-}" in
  "")
    "$tool" --art "$root/art" --data "$root/data" --contact "$root/art/out/contact_sheet.png"
    ;;
  --check)
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    "$tool" --art "$root/art" --data "$scratch/one" >/dev/null
    "$tool" --art "$root/art" --data "$scratch/two" >/dev/null
    (cd "$scratch/one" && find . -type f | LC_ALL=C sort | xargs sha256sum) >"$scratch/one.sum"
    (cd "$scratch/two" && find . -type f | LC_ALL=C sort | xargs sha256sum) >"$scratch/two.sum"
    if ! cmp -s "$scratch/one.sum" "$scratch/two.sum"; then
      echo "art/build.sh: two runs gave different bytes:" >&2
      diff "$scratch/one.sum" "$scratch/two.sum" >&2 || true
      exit 1
    fi
    if ! (cd "$root/data" && sha256sum --quiet -c "$scratch/one.sum"); then
      echo "art/build.sh: data/ is not what art/ builds; run bash art/build.sh and commit" >&2
      exit 1
    fi
    if ! "$tool" --verify "$root/data"; then
      echo "art/build.sh: a sheet in data/ has a frame without its padding" >&2
      exit 1
    fi
    echo "art/build.sh: $(wc -l <"$scratch/one.sum") files, two runs identical, data/ up to date"
    ;;
  *)
    echo "usage: bash art/build.sh [--check]" >&2
    exit 2
    ;;
esac
