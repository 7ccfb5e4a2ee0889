#!/usr/bin/env bash
# Several copies of the program on one data folder at once, to show that no copy's progress is
# silently lost: K copies start together, each playing N autoplay matches as N runs in a row;
# every second copy is a window under Xvfb (when xvfb-run is there), the others headless. The folder's owner plays
# and saves; a second window refuses to start, a second headless copy plays without saving and its
# reports say "saved": false. At the end the medals in the folder's settings file are compared with
# the medals of every match whose report says "saved": true:
#   stored M of E medals, L lost
# L must be 0 (exit status 1 otherwise).
#   tools/concurrency.sh [-b BINARY] K N
# BINARY defaults to build/suitstorm.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary="$here/build/suitstorm"
while getopts "b:h" opt; do
  case "$opt" in
    b) binary=$OPTARG ;;
    *) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
copies=$1 matches=$2
for n in "$copies" "$matches"; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "concurrency.sh: \"$n\" is not a positive whole number" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "concurrency.sh: no program at $binary (build it, or name it with -b)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "concurrency.sh: python3 is needed to tally the reports" >&2; exit 1; }
windows=yes
command -v xvfb-run >/dev/null || { windows=no; echo "concurrency.sh: no xvfb-run, every copy runs headless" >&2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/player"
mkdir -p "$data"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

# Each copy plays its N matches as N runs of one match, one after another, so the folder changes
# hands between copies while others are still playing.
play() {
  local i=$1 kind=$2 m code
  for m in $(seq 1 "$matches"); do
    local args=(--autoplay --matches 1 --seed "$((1000 + 100 * i + m))" --report json --data-dir "$data")
    code=0
    if [ "$kind" = window ]; then
      xvfb-run -a -s "-screen 0 800x1400x24" "$binary" "${args[@]}" >>"$work/out.$i" 2>>"$work/err.$i" || code=$?
    else
      "$binary" --headless "${args[@]}" >>"$work/out.$i" 2>>"$work/err.$i" || code=$?
    fi
    echo "$code" >>"$work/code.$i"
  done
}
pids=()
for i in $(seq 1 "$copies"); do
  kind=headless
  [ "$windows" = yes ] && [ $((i % 2)) -eq 0 ] && kind=window
  echo "$kind" >"$work/kind.$i"
  : >"$work/out.$i"
  play "$i" "$kind" &
  pids+=($!)
done
wait "${pids[@]}"

python3 - "$work" "$copies" "$data/settings.txt" <<'PY'
import json, re, sys
work, copies, settings = sys.argv[1], int(sys.argv[2]), sys.argv[3]
expected = unsaved = 0
for i in range(1, copies + 1):
    kind = open(f"{work}/kind.{i}").read().strip()
    codes = open(f"{work}/code.{i}").read().split()
    refused = sum(1 for c in codes if c != "0")
    lines = [json.loads(l) for l in open(f"{work}/out.{i}") if l.strip()]
    saved = [l for l in lines if l.get("saved") is True]
    expected += sum(l["medals"] for l in saved)
    unsaved += len(lines) - len(saved)
    taken = sum(1 for l in open(f"{work}/err.{i}", errors="replace")
                if l.startswith("suitstorm: Suitstorm is already running with this data folder"))
    print(f"copy {i} ({kind}): {len(codes)} runs, {taken} found the folder taken, {refused} exited non-zero; "
          f"{len(lines)} matches reported, {len(saved)} saved")
stored = 0
try:
    m = re.search(r"^i 5 Medal (-?\d+)$", open(settings, encoding="utf-8", errors="replace").read(), re.M)
    stored = int(m.group(1)) if m else 0
except OSError:
    pass
lost = max(0, expected - stored)
print(f"{unsaved} matches played without saving, as their reports say")
print(f"stored {stored} of {expected} medals, {lost} lost")
sys.exit(1 if lost or stored != expected else 0)
PY
