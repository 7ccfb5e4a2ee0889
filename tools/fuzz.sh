#!/usr/bin/env bash
# Runs every fuzz harness (fuzz/*.cpp, built by `cmake --preset fuzz` into build-fuzz/) for SECONDS
# each and prints, per harness, its executions, crashes, leaks, timeouts and out-of-memory stops.
#   tools/fuzz.sh SECONDS [HARNESS...]    every harness, or only those named (e.g. settings png)
# Each harness starts from its seed corpus in fuzz/corpus/<harness>/ (every seed is run first, so
# the regression inputs kept there are replayed on every pass) and grows a working corpus of its
# own in build-fuzz/fuzz-work/<harness>/, so the repository's seeds stay small. A harness that
# stops on a fault is started again for the rest of its time; each faulty input is kept in
# build-fuzz/fuzz-work/<harness>/faults/ with the sanitizer's report beside it.
# FUZZ_JOBS=N runs N harnesses at once (default 1: the machine is shared); FUZZ_WORKERS=N runs N
# fuzzing processes of each harness on its one working corpus (default 1): libFuzzer reloads that
# folder every few seconds, so what one worker finds the others build on, and the summary adds up
# their executions and faults. FUZZ_JOBS x FUZZ_WORKERS processes run at once. FUZZ_EXECS=N ends a
# harness once its workers have run N inputs between them, if that comes before SECONDS (a campaign
# asks for a number of executions; SECONDS then bounds it). Every process keeps
# its scratch files under a folder of this run in memory (/dev/shm, where there is one), since the
# harnesses store each input as a file. Exits 1 when any harness had a crash, leak, timeout or
# out-of-memory stop, 2 when a harness is missing.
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
workers=${FUZZ_WORKERS:-1}
target=${FUZZ_EXECS:-0}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ && "$workers" =~ ^[1-9][0-9]*$ && "$target" =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: FUZZ_JOBS and FUZZ_WORKERS are whole numbers of 1 or more, FUZZ_EXECS of 0 or more" >&2
  exit 2
fi
share=$(((target + workers - 1) / workers))  # each worker's part of FUZZ_EXECS (0: no bound)
work=$build/fuzz-work
# A harness that aborts leaves its scratch folder behind; keeping them all in one folder of this run
# lets the run take them away at its end.
shm=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=/dev/shm
scratch=$(mktemp -d "$shm/suitstorm-fuzz-run-XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT

# One fuzzing process of harness $1 (worker $2) for the whole time, started again after each fault;
# writes "executions crashes leaks timeouts out-of-memory" to $work/<h>/worker-<n>.counts.
run_worker() {
  local h=$1 w=$2 bin=$build/fuzz/fuzz_$1 dir=$work/$1
  local crashes=0 leaks=0 timeouts=0 ooms=0 execs=0 rounds=0
  local start=$SECONDS left=$seconds runs=-1
  while [ "$left" -gt 0 ]; do
    if [ "$share" -gt 0 ]; then
      runs=$((share - execs))
      [ "$runs" -gt 0 ] || break
    fi
    rounds=$((rounds + 1))
    local log=$dir/worker-$w-round-$rounds.log
    # Leaks are looked for after every input that allocated more than it freed; -timeout is per input;
    # no file of the game needs a single block of more than a gigabyte, so one is an out-of-memory stop.
    (cd "$dir/faults" && TMPDIR=$scratch ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
      UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
      "$bin" -max_total_time="$left" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$dir/faults/" ${FUZZ_FLAGS:-} "$dir/corpus" "$here/fuzz/corpus/$h") >"$log" 2>&1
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
      # A fault in the seeds themselves would only repeat: stop this worker.
      if [ "${n:-0}" -le "$(ls "$here/fuzz/corpus/$h" | wc -l)" ]; then break; fi
    else
      rm -f "$log"
    fi
    left=$((seconds - (SECONDS - start)))
  done
  echo "$execs $crashes $leaks $timeouts $ooms" >"$dir/worker-$w.counts"
}

# One harness for its whole time, in $workers processes; writes its summary line to $work/<h>.summary.
run_one() {
  local h=$1 bin=$build/fuzz/fuzz_$1 dir=$work/$1
  if [ ! -x "$bin" ]; then
    echo "$h: missing $bin (build it with: cmake --preset fuzz && cmake --build --preset fuzz)" >"$dir.summary"
    return 2
  fi
  mkdir -p "$dir/corpus" "$dir/faults"
  rm -f "$dir"/worker-*.counts
  local start=$SECONDS w
  for ((w = 1; w <= workers; w++)); do run_worker "$h" "$w" & done
  wait
  local crashes=0 leaks=0 timeouts=0 ooms=0 execs=0 e c l t o
  for ((w = 1; w <= workers; w++)); do
    read -r e c l t o <"$dir/worker-$w.counts" || { e=0 c=1 l=0 t=0 o=0; }  # a worker without a result
    execs=$((execs + e)) crashes=$((crashes + c)) leaks=$((leaks + l)) timeouts=$((timeouts + t)) ooms=$((ooms + o))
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
