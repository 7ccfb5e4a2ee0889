#!/bin/sh
# Measures one seeded 60 s bot match in a real window under Xvfb with Mesa's software renderer,
# then the same match headless with --screenshot, and prints:
#   window: median M ms, p95 P ms, over budget K, peak R MiB
#   offscreen: peak R MiB
# (frame work as the window's own closing log line gives it; frames over 16.7 ms after the first
# second; peak resident memory of the whole process).
#
#   tools/measure-window.sh [path/to/suitstorm] [seed]
# Defaults: build-bench/suitstorm, else build/suitstorm; seed 1. Needs xvfb-run and GNU time
# (/usr/bin/time); the program's data comes from --assets data beside this script's repository.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-}
if [ -z "$bin" ]; then
    for candidate in "$here/build-bench/suitstorm" "$here/build/suitstorm"; do
        if [ -x "$candidate" ]; then bin=$candidate; break; fi
    done
fi
seed=${2:-1}
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
    echo "measure-window: no suitstorm program (give its path as the first argument)" >&2
    exit 2
fi
for tool in xvfb-run /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "measure-window: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
frames=3600  # 60 s at 60 Hz
common="--assets $here/data --data-dir $work/data --scene GameScene --bot --seed $seed --frames $frames"

# The window: a real X server without a display, GL through Mesa's software rasteriser. GNU time
# runs inside the X session, so the peak is the program's own, not the server's.
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 720x1280x24' \
    /usr/bin/time -f 'peak_kib %M' -o "$work/window.time" "$bin" $common >"$work/window.log" 2>&1 || true
line=$(grep -o 'App: [0-9]* frames, .* over the 60 Hz budget after the first second' "$work/window.log" | tail -n 1 || true)
if [ -z "$line" ]; then
    echo "measure-window: the window run gave no frame summary; its log:" >&2
    tail -n 20 "$work/window.log" >&2
    exit 1
fi
median=$(echo "$line" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')
p95=$(echo "$line" | sed -n 's/.*95th percentile \([0-9.]*\) ms.*/\1/p')
over=$(echo "$line" | sed -n 's/.* \([0-9]*\) over the 60 Hz budget.*/\1/p')
peak=$(awk '/peak_kib/ { printf "%.0f", $2 / 1024 }' "$work/window.time")
echo "window: median $median ms, p95 $p95 ms, over budget $over, peak $peak MiB"

# The same match headless, drawing offscreen for the screenshot.
LIBGL_ALWAYS_SOFTWARE=1 /usr/bin/time -f 'peak_kib %M' -o "$work/offscreen.time" \
    "$bin" $common --headless --screenshot "$work/shot.png" >"$work/offscreen.log" 2>&1 || true
peak=$(awk '/peak_kib/ { printf "%.0f", $2 / 1024 }' "$work/offscreen.time")
echo "offscreen: peak $peak MiB"
