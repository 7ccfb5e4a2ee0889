#!/bin/sh
# Measures one seeded 60 s bot match in a real window under Xvfb with Mesa's software renderer,
# after the program's own empty scene (--scene Empty: a camera and nothing to draw, the same frame
# loop and frame log) in the same X server, then both headless with --screenshot, and prints:
#   window: median M ms, p95 P ms, over budget K, peak R MiB
#   offscreen: peak R MiB
#   floor: median F ms, p95 G ms, peak R MiB, offscreen peak O MiB
#   ratio: frame M/F, p95 P/G, memory +R MiB, offscreen +O MiB
# (frame work as the window's own closing log line gives it; frames over 16.7 ms after the first
# second; peak resident memory of the whole process; the ratio line is the match against the
# floor: its median and 95th percentile over the empty scene's, its peaks less the empty scene's).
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
common="--assets $here/data --data-dir $work/data --seed $seed --frames $frames"
match="--scene GameScene --bot"
floor="--scene Empty"

# The window: one real X server without a display, GL through Mesa's software rasteriser, the
# empty scene first and the match after it. GNU time runs inside the X session, so each peak is
# the program's own, not the server's.
cat >"$work/both.sh" <<INNER
/usr/bin/time -f 'peak_kib %M' -o "$work/floor.time" "$bin" $common $floor >"$work/floor.log" 2>&1 || true
/usr/bin/time -f 'peak_kib %M' -o "$work/window.time" "$bin" $common $match >"$work/window.log" 2>&1 || true
INNER
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 720x1280x24' sh "$work/both.sh"

# The closing frame line of a window run: "median ms p95 ms over".
summary() {
    line=$(grep -o 'App: [0-9]* frames, .* over the 60 Hz budget after the first second' "$1" | tail -n 1 || true)
    if [ -z "$line" ]; then
        echo "measure-window: the window run $2 gave no frame summary; its log:" >&2
        tail -n 20 "$1" >&2
        exit 1
    fi
    echo "$line" | sed -n 's/.*median \([0-9.]*\) ms, 95th percentile \([0-9.]*\) ms.* \([0-9]*\) over the 60 Hz budget.*/\1 \2 \3/p'
}
peak() { awk '/peak_kib/ { printf "%.0f", $2 / 1024 }' "$1"; }

set -- $(summary "$work/window.log" "of the match")
median=$1 p95=$2 over=$3
wpeak=$(peak "$work/window.time")
echo "window: median $median ms, p95 $p95 ms, over budget $over, peak $wpeak MiB"

# The same runs headless, drawing offscreen for the screenshot.
LIBGL_ALWAYS_SOFTWARE=1 /usr/bin/time -f 'peak_kib %M' -o "$work/offscreen.time" \
    "$bin" $common $match --headless --screenshot "$work/shot.png" >"$work/offscreen.log" 2>&1 || true
LIBGL_ALWAYS_SOFTWARE=1 /usr/bin/time -f 'peak_kib %M' -o "$work/floor-offscreen.time" \
    "$bin" $common $floor --headless --screenshot "$work/floor.png" >"$work/floor-offscreen.log" 2>&1 || true
opeak=$(peak "$work/offscreen.time")
echo "offscreen: peak $opeak MiB"

set -- $(summary "$work/floor.log" "of the empty scene")
fmedian=$1 fp95=$2
fpeak=$(peak "$work/floor.time")
fopeak=$(peak "$work/floor-offscreen.time")
echo "floor: median $fmedian ms, p95 $fp95 ms, peak $fpeak MiB, offscreen peak $fopeak MiB"
awk -v m="$median" -v p="$p95" -v fm="$fmedian" -v fp="$fp95" -v w="$wpeak" -v fw="$fpeak" -v o="$opeak" -v fo="$fopeak" \
    'BEGIN { printf "ratio: frame %.2f, p95 %.2f, memory %+d MiB, offscreen %+d MiB\n",
             (fm > 0 ? m / fm : 0), (fp > 0 ? p / fp : 0), w - fw, o - fo }'
