#!/usr/bin/env bash
# The same seeds give the same match reports in the browser build (run under node) as on the
# desktop: usage tests/web/same_reports.sh DESKTOP_PROGRAM BROWSER_BUILD_DIR [FIRST [LAST]]
# (seeds 1 to 20 by default). Prints each differing seed's two reports and exits 1 on any.
set -uo pipefail
desktop=$1
first=${3:-1}
last=${4:-20}
if [ ! -f "$2/suitstorm.js" ] || ! command -v node >/dev/null; then
  echo "skipped: no browser build in $2 (web/build.sh) or no node"
  exit 77
fi
web=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
differ=0
for seed in $(seq "$first" "$last"); do
  args=(--headless --scene GameScene --bot --seed "$seed" --report json)
  a=$(ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "$desktop" "${args[@]}" --data-dir "$scratch/d$seed" 2>/dev/null)
  # From its own folder: the program finds its data file beside it by a relative name.
  b=$(cd "$web" && node suitstorm.js "${args[@]}" 2>/dev/null)
  if [ -z "$a" ] || [ "$a" != "$b" ]; then
    echo "seed $seed differs:"
    echo "  desktop: ${a:-(no report)}"
    echo "  browser: ${b:-(no report)}"
    differ=1
  fi
done
if [ $differ -eq 0 ]; then echo "seeds $first-$last: the browser build's reports equal the desktop's"; fi
exit $differ
