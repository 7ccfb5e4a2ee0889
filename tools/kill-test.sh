#!/usr/bin/env bash
# Kill test: the program, playing and saving the player's records after each match, is killed with
# SIGKILL at a random moment, N times over one data folder. After each kill the next start of the
# program must read the settings file whole (never set aside as damaged), remove any temporary file
# a killed save left, and find the records no older than before the kill (never lost).
#   tools/kill-test.sh N [SEED]
# When the program's --help lists --autoplay, each run plays two matches through the screens
# (`--headless --autoplay --matches 2`, which saves after every match); otherwise it falls back to
# a headless match (`--headless --scene GameScene --bot`), whose end saves the records too.
# The program is built optimised into build-kill/ (SUITSTORM_BIN=path uses another program
# instead). Prints the kills, the saves that were cut off and the torn and lost records.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-}
seed=${2:-1}
if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -lt 1 ]; then echo "usage: tools/kill-test.sh N [SEED]" >&2; exit 2; fi
out=$here/build-kill
mkdir -p "$out"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
bin=${SUITSTORM_BIN:-}
if [ -z "$bin" ]; then
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITSTORM_TESTS=OFF -DSUITSTORM_BENCH=OFF \
    >"$out/configure.log" 2>&1 &&
    cmake --build "$out" -j "${JOBS:-4}" --target suitstorm >"$out/build.log" 2>&1 ||
    { echo "kill-test: the build failed; see $out/build.log" >&2; tail -20 "$out/build.log" >&2; exit 1; }
  bin=$out/suitstorm
fi
if "$bin" --help 2>/dev/null | grep -q -- '--autoplay'; then
  mode=autoplay
  play=(--headless --autoplay --matches 2)
else
  mode="fallback: headless matches"
  play=(--headless --scene GameScene --bot)
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
file=$data/settings.txt
RANDOM=$seed

# The stored count of matches played, or 0 before the first save.
played() { awk '$1 == "i" && $3 == "PlayTimes" {print $4; found=1} END {if (!found) print 0}' "$file" 2>/dev/null || echo 0; }

# How long one run takes unkilled, so kills land anywhere in it (saves included).
t0=$(date +%s%N)
"$bin" "${play[@]}" --seed "$seed" --data-dir "$data" >/dev/null 2>"$out/first.log"
span_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
[ "$span_ms" -lt 50 ] && span_ms=50
before=$(played)
[ "$before" -ge 1 ] || { echo "kill-test: a whole run stored no PlayTimes record; nothing to test" >&2; exit 1; }

kills=0 torn=0 lost=0 leftovers=0 cut=0
for i in $(seq 1 "$n"); do
  "$bin" "${play[@]}" --seed $((seed + i)) --data-dir "$data" >/dev/null 2>"$out/run.log" &
  pid=$!
  delay_ms=$(( (RANDOM * 32768 + RANDOM) % span_ms ))
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  if kill -KILL "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
  wait "$pid" 2>/dev/null
  compgen -G "$file.tmp*" >/dev/null && cut=$((cut + 1))
  # The next start reads the file as a player's next launch would, then stops at once.
  "$bin" --headless --frames 1 --data-dir "$data" >/dev/null 2>"$out/check.log"
  if grep -q 'settings: .*set aside' "$out/check.log" || ls "$data"/settings.txt.bad* >/dev/null 2>&1; then
    torn=$((torn + 1))
    echo "kill $i: the settings file was torn (kept as $(ls "$data"/settings.txt.bad* | tail -1))"
    mv "$data"/settings.txt.bad* "$out/" 2>/dev/null
  fi
  if compgen -G "$file.tmp*" >/dev/null; then
    leftovers=$((leftovers + 1))
    echo "kill $i: the temporary file of the cut save was not removed at the next start"
  fi
  after=$(played)
  if [ "$after" -lt "$before" ]; then
    lost=$((lost + 1))
    echo "kill $i: records went back from $before to $after matches played"
  fi
  before=$after
done
echo "kill-test ($mode): $n runs, $kills killed, $cut killed inside a save (temporary file left), $torn torn, $lost lost, $leftovers temporary files left after the next start; $before matches stored"
[ $((torn + lost + leftovers)) -eq 0 ]
