#!/usr/bin/env bash
# Soak: N seeded matches back to back under the address and undefined-behaviour sanitizers,
# counting sanitizer reports, invariant lines and error lines, and the program's memory (resident
# set) at the start of each match; memory after match N must be within 5 % of after match 10.
#   tools/soak.sh N [SEED]
# When the program's --help lists --autoplay, the N matches are played in ONE process through the
# screens (home, match, result, home again: `--headless --autoplay --matches N`), so growth across
# matches shows. Otherwise it falls back to N back-to-back headless matches, one process each
# (`--headless --scene GameScene --bot --seed SEED+i`): every count is still taken, but memory is
# then each process's own peak, which cannot show growth across matches.
# The sanitizer build goes to build-soak/ (SUITSTORM_BIN=path uses another program instead);
# JOBS=N builds with N jobs (default 4). The log is kept in build-soak/soak.log.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-}
seed=${2:-1}
if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -lt 1 ]; then echo "usage: tools/soak.sh N [SEED]" >&2; exit 2; fi
out=$here/build-soak
mkdir -p "$out"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
# Leaks are reported at exit; the rest stops the program at the first report. The sanitizer holds
# freed memory back (its quarantine, to catch use after free): at its default of 256 MB it is still
# filling at match 10 and would read as growth, so it is made small enough to be full by then.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
bin=${SUITSTORM_BIN:-}
if [ -z "$bin" ]; then
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITSTORM_SANITIZE=ON -DSUITSTORM_TESTS=OFF \
    -DSUITSTORM_BENCH=OFF >"$out/configure.log" 2>&1 &&
    cmake --build "$out" -j "${JOBS:-4}" --target suitstorm >"$out/build.log" 2>&1 ||
    { echo "soak: the sanitizer build failed; see $out/build.log" >&2; tail -20 "$out/build.log" >&2; exit 1; }
  bin=$out/suitstorm
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log=$out/soak.log
rss=$out/soak-rss.txt  # "match rss_kB" per line
: >"$log"
: >"$rss"
start=$SECONDS

rss_of() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

if "$bin" --help 2>/dev/null | grep -q -- '--autoplay'; then
  mode="one process, --autoplay --matches $n"
  "$bin" --headless --autoplay --matches "$n" --seed "$seed" --data-dir "$data" --verbose --report json \
    >"$out/soak-reports.jsonl" 2>"$log" &
  pid=$!
  seen=0
  # The memory at each match's start: the resident set when its "play starts" line appears.
  while kill -0 "$pid" 2>/dev/null; do
    now=$(grep -c 'match: play starts' "$log")
    if [ "$now" -gt "$seen" ]; then
      r=$(rss_of "$pid")
      [ -n "$r" ] && echo "$now $r" >>"$rss"
      seen=$now
    fi
    sleep 0.02
  done
  wait "$pid"
  rc=$?
  failed=$([ $rc -eq 0 ] && echo 0 || echo 1)
else
  mode="fallback: $n processes of --headless --scene GameScene --bot"
  failed=0
  for i in $(seq 1 "$n"); do
    /usr/bin/time -f 'peak_rss_kB %M' -o "$out/time.txt" \
      "$bin" --headless --scene GameScene --bot --report json --seed $((seed + i - 1)) --data-dir "$data" \
      >>"$out/soak-reports.jsonl" 2>>"$log" || failed=$((failed + 1))
    echo "$i $(awk '/peak_rss_kB/ {print $2}' "$out/time.txt")" >>"$rss"
  done
fi

matches=$(grep -c 'match: play starts' "$log")
[ "$matches" -eq 0 ] && matches=$(grep -c '"seed"' "$out/soak-reports.jsonl")
sanitizer=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log")
invariants=$(grep -c 'invariant:' "$log")
errors=$(grep -c '^\[error\]' "$log")
# The first sample at or after match 10 (a quick match can start between two looks).
tenth=$(awk '$1 >= 10 {print $1; exit}' "$rss")
first=$(awk '$1 >= 10 {print $2; exit}' "$rss")
last=$(tail -1 "$rss" | awk '{print $2}')
lastmatch=$(tail -1 "$rss" | awk '{print $1}')
flat=unknown
if [ -n "$first" ] && [ -n "$last" ]; then
  flat=$(awk -v a="$first" -v b="$last" 'BEGIN { d = (b - a) / a * 100; printf "%+.1f%% (%s kB at match %s, %s kB at match %s)", d, a, "'"$tenth"'", b, "'"$lastmatch"'"; exit !(d <= 5 && d >= -5) }') &&
    flatok=1 || flatok=0
fi
echo "soak ($mode): $matches matches in $((SECONDS - start)) s; $sanitizer sanitizer reports, $invariants invariant lines, $errors error lines, $failed failed runs"
echo "soak: memory at the start of match $lastmatch against match ${tenth:-10}: $flat"
# The program's count of assets held, at the start of the same matches.
held() {  # match-number field -> value
  grep 'match: assets held:' "$log" | awk -v m="$1" -v f="$2" 'NR == m {print $f; exit}'
}
heldn=$(grep -c 'match: assets held:' "$log")
if [ "$heldn" -ge 10 ]; then
  reg10=$(held 10 5) regn=$(held "$heldn" 5) store10=$(held 10 10) storen=$(held "$heldn" 10)
  echo "soak: assets held at match 10 and $heldn: $reg10 and $regn in the loader's registry, $store10 and $storen in the resource store"
  awk -v a="$reg10" -v b="$regn" -v c="$store10" -v d="$storen" \
    'BEGIN { exit !(b <= a * 1.05 && d <= c * 1.05) }' || flatok=0
else
  echo "soak: the program does not report the assets it holds (or fewer than 10 matches); not measured"
fi
# Headless runs have no GL context: no texture or buffer is ever uploaded, so there are no GL
# objects to count; the windowed build's are not soaked here.
echo "soak: live GL objects: none in a headless run (no GL context)"
echo "soak: log in $log, memory per match in $rss"
[ "$sanitizer" -eq 0 ] && [ "$invariants" -eq 0 ] && [ "$failed" -eq 0 ] && [ "${flatok:-1}" -eq 1 ]
