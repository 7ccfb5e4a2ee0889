#!/usr/bin/env bash
# Runs every fuzz harness (fuzz/*.cpp, built by `cmake --preset fuzz` into build-fuzz/) for SECONDS
# each and prints, per harness, its executions, crashes, leaks, timeouts and out-of-memory stops.
#   tools/fuzz.sh SECONDS [HARNESS...]    every harness, or only those named (e.g. settings png)
# Each harness starts from its seed corpus in fuzz/corpus/<harness>/ (every seed is run first, so
# the regression inputs kept there are replayed on every pass) and grows a working corpus of its
# own in build-fuzz/fuzz-work/<harness>/, so the repository's seeds stay small. A harness that
# stops on a fault is started again for the rest of its time; each faulty input is kept in
# build-fuzz/fuzz-work/<harness>/faults/ with the sanitizer's report beside it.
# FUZZ_JOBS=N runs N harnesses at once (default 1: the machine is shared). Exits 1 when any
# harness had a crash, leak, timeout or out-of-memory stop, 2 when a harness is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$here/build-fuzz}
seconds=${1:-}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: tools/fuzz.sh SECONDS [HARNESS...]" >&2
  exit 2
fi
shift
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for d in "$here"/fuzz/corpus/*/; do harnesses+=("$(basename "$d")"); done
fi
jobs=${FUZZ_JOBS:-1}
work=$build/fuzz-work

# One harness for its whole time; writes its summary line to $work/<h>/summary.
run_one() {
  local h=$1 bin=$build/fuzz/fuzz_$1 dir=$work/$1
  if [ ! -x "$bin" ]; then
    echo "$h: missing $bin (build it with: cmake --preset fuzz && cmake --build --preset fuzz)" >"$dir.summary"
    return 2
  fi
  mkdir -p "$dir/corpus" "$dir/faults"
  local crashes=0 leaks=0 timeouts=0 ooms=0 execs=0 rounds=0
  local start=$SECONDS left=$seconds
  while [ "$left" -gt 0 ]; do
    rounds=$((rounds + 1))
    local log=$dir/round-$rounds.log
    # Leaks are looked for after every input that allocated more than it freed; -timeout is per input;
    # no file of the game needs a single block of more than a gigabyte, so one is an out-of-memory stop.
    (cd "$dir/faults" && ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
      "$bin" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$dir/faults/" "$dir/corpus" "$here/fuzz/corpus/$h") >"$log" 2>&1
    local rc=$?
    local n
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    execs=$((execs + ${n:-0}))
    if [ $rc -ne 0 ]; then
      local fault
      fault=$(grep -o "Test unit written to .*" "$log" | tail -1 | sed 's/Test unit written to //')
      case "$(basename "${fault:-x}")" in
        crash-*) crashes=$((crashes + 1)) ;;
        leak-*) leaks=$((leaks + 1)) ;;
        timeout-*) timeouts=$((timeouts + 1)) ;;
        oom-*) ooms=$((ooms + 1)) ;;
        *) crashes=$((crashes + 1)) ;;  # stopped without an input: counted as a crash
      esac
      [ -n "$fault" ] && cp "$log" "$fault.log"
      # A fault in the seeds themselves would only repeat: stop this harness.
      if [ "${n:-0}" -le "$(ls "$here/fuzz/corpus/$h" | wc -l)" ]; then break; fi
    else
      rm -f "$log"
    fi
    left=$((seconds - (SECONDS - start)))
  done
  printf '%-16s %12d executions  %d crashes  %d leaks  %d timeouts  %d out-of-memory  (%d s)\n' \
    "$h" "$execs" "$crashes" "$leaks" "$timeouts" "$ooms" "$((SECONDS - start))" >"$dir.summary"
  [ $((crashes + leaks + timeouts + ooms)) -eq 0 ]
}

mkdir -p "$work"
status=0
pids=()
for h in "${harnesses[@]}"; do
  rm -f "$work/$h.summary"
  run_one "$h" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
for p in "${pids[@]}"; do wait "$p" || true; done
for h in "${harnesses[@]}"; do
  line=$(cat "$work/$h.summary" 2>/dev/null || echo "$h: no result")
  echo "$line"
  case "$line" in
    *missing*|*"no result"*) status=2 ;;
    *" 0 crashes  0 leaks  0 timeouts  0 out-of-memory"*) ;;
    *) [ $status -eq 0 ] && status=1
       echo "  faults kept in $work/$h/faults/" ;;
  esac
done
exit $status
