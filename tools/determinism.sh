#!/usr/bin/env bash
# Proves that a seed plays the same match on every build: builds the program four ways, each in a
# folder of its own under build-determinism/ (gcc Release, gcc Debug, gcc with the address and
# undefined-behaviour sanitizers, clang Release), plays the same seeds headless with the bot on
# each and compares the JSON reports line for line against the gcc Release build's.
#   tools/determinism.sh [SEEDS]     seeds 1..SEEDS (default 50)
# JOBS=N sets the build and play parallelism (default 4: the machine is shared). Prints every
# difference and a summary; exits 1 when any report differs or a run fails.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seeds=${1:-50}
jobs=${JOBS:-4}
out=$here/build-determinism
mkdir -p "$out"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

configs=(gcc-release gcc-debug gcc-sanitize clang-release)
flags_for() {
  local common=(-G Ninja -DSUITSTORM_TESTS=OFF -DSUITSTORM_BENCH=OFF)
  case $1 in
    gcc-release)   echo "${common[@]} -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release" ;;
    gcc-debug)     echo "${common[@]} -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug" ;;
    gcc-sanitize)  echo "${common[@]} -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug -DSUITSTORM_SANITIZE=ON" ;;
    clang-release) echo "${common[@]} -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release" ;;
  esac
}

for c in "${configs[@]}"; do
  echo "determinism: building $c" >&2
  # shellcheck disable=SC2046
  if ! cmake -S "$here" -B "$out/$c" $(flags_for "$c") >"$out/$c.configure.log" 2>&1 ||
     ! cmake --build "$out/$c" -j "$jobs" --target suitstorm >"$out/$c.build.log" 2>&1; then
    echo "determinism: the $c build failed; see $out/$c.build.log" >&2
    tail -20 "$out/$c.build.log" >&2
    exit 1
  fi
done

play() {  # config seed -> writes the report line
  local c=$1 s=$2
  "$out/$c/suitstorm" --headless --scene GameScene --seed "$s" --bot --report json \
    >"$out/reports/$c/$s.json" 2>"$out/reports/$c/$s.log"
  echo $? >"$out/reports/$c/$s.rc"
}
export -f play
export out
for c in "${configs[@]}"; do rm -rf "$out/reports/$c"; mkdir -p "$out/reports/$c"; done
echo "determinism: playing seeds 1..$seeds on ${#configs[@]} builds" >&2
for c in "${configs[@]}"; do for s in $(seq 1 "$seeds"); do echo "$c $s"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'play "$0" "$1"'

ref=${configs[0]}
differences=0
failures=0
for s in $(seq 1 "$seeds"); do
  for c in "${configs[@]}"; do
    if [ "$(cat "$out/reports/$c/$s.rc")" != 0 ] || [ ! -s "$out/reports/$c/$s.json" ]; then
      echo "seed $s: $c run failed (exit $(cat "$out/reports/$c/$s.rc")); see $out/reports/$c/$s.log"
      failures=$((failures + 1))
    elif [ "$c" != "$ref" ] && ! cmp -s "$out/reports/$ref/$s.json" "$out/reports/$c/$s.json"; then
      echo "seed $s: $c differs from $ref"
      echo "  $ref: $(cat "$out/reports/$ref/$s.json")"
      echo "  $c: $(cat "$out/reports/$c/$s.json")"
      differences=$((differences + 1))
    fi
  done
done
distinct=$(cat "$out"/reports/"$ref"/*.json | sort -u | wc -l)
echo "determinism: $seeds seeds x ${#configs[@]} builds (${configs[*]}): $differences differences, $failures failed runs ($distinct distinct reports)"
[ $((differences + failures)) -eq 0 ]
