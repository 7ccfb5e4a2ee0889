#!/usr/bin/env bash
# Plays seeded headless matches for every difficulty, with the fair bot (which sees only the
# screen) and with the all-seeing bot, and prints one table row per pairing: endings, the player's
# place, kills, computer-on-computer kills, computer heroes lost in holes and the mean length.
#   tools/balance.sh [-b BINARY] [-n MATCHES] [-s FIRST_SEED] [-P PARALLEL] [-d "easy normal hard"] [-k "fair all"]
# BINARY defaults to build/suitstorm; MATCHES to 200; FIRST_SEED to 1000; PARALLEL to 4.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

binary="$here/build/suitstorm"
matches=200
first=1000
parallel=4
levels="easy normal hard"
kinds="fair all"
while getopts "b:n:s:P:d:k:h" opt; do
  case "$opt" in
    b) binary=$OPTARG ;;
    n) matches=$OPTARG ;;
    s) first=$OPTARG ;;
    P) parallel=$OPTARG ;;
    d) levels=$OPTARG ;;
    k) kinds=$OPTARG ;;
    *) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
for n in "$matches" "$first" "$parallel"; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "balance.sh: \"$n\" is not a whole number" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "balance.sh: no program at $binary (build it, or name it with -b)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "balance.sh: python3 is needed to tally the reports" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for level in $levels; do
  for kind in $kinds; do
    case "$kind" in
      fair) botArgs=(--bot fair) ;;
      all) botArgs=(--bot) ;;
      *) echo "balance.sh: unknown bot \"$kind\" (fair or all)" >&2; exit 2 ;;
    esac
    out="$work/$kind-$level"
    mkdir -p "$out"
    # Each match gets a data folder of its own, so no stored setting leaks between runs.
    seq "$first" $((first + matches - 1)) |
      xargs -P "$parallel" -I{} sh -c '"$1" --headless --scene GameScene --seed "$2" --difficulty "$3" \
          --data-dir "$4/data-$2" --report json "$5" ${6:+"$6"} > "$4/$2.json" 2>/dev/null || true' \
          _ "$binary" {} "$level" "$out" "${botArgs[0]}" "${botArgs[1]:-}"
  done
done

python3 - "$work" "$levels" "$kinds" "$matches" <<'EOF'
import json, os, sys

work, levels, kinds, wanted = sys.argv[1], sys.argv[2].split(), sys.argv[3].split(), int(sys.argv[4])
endings = ["None", "BeKilled", "HeroFallInHole", "AllSoldierFallInHole", "Timeout"]
short = {"None": "won", "BeKilled": "killed", "HeroFallInHole": "fell", "AllSoldierFallInHole": "crowdFell",
         "Timeout": "timeout"}
head = ["bot", "level", "matches"] + [short[e] for e in endings] + [
    "place", "kills", "cpuKills", "cpuKill%", "cpuInHole%", "length s"]
rows = []
for level in levels:
    for kind in kinds:
        folder = os.path.join(work, f"{kind}-{level}")
        reports = []
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".json"):
                continue
            with open(os.path.join(folder, name)) as f:
                line = f.readline().strip()
            if line:
                reports.append(json.loads(line))
        n = len(reports)
        count = {e: 0 for e in endings}
        place = kills = cpu_kills = matches_with_cpu_kill = cpu = cpu_in_hole = frames = 0
        for r in reports:
            count[r["ending"]] = count.get(r["ending"], 0) + 1
            ranking = r["ranking"]
            place += next(i for i, h in enumerate(ranking) if not h["ai"]) + 1
            kills += r["kills"]
            frames += r["frames"]
            ai_names = {h["name"] for h in ranking if h["ai"]}
            k = sum(1 for h in ranking if h["ai"] and h["deadWay"] == "BeKilled" and h.get("beKilledName") in ai_names)
            cpu_kills += k
            matches_with_cpu_kill += 1 if k else 0
            for h in ranking:
                if h["ai"]:
                    cpu += 1
                    if h["deadWay"] in ("HeroFallInHole", "AllSoldierFallInHole"):
                        cpu_in_hole += 1
        per = lambda a, b: f"{100.0 * a / b:.1f}" if b else "-"
        mean = lambda a: f"{a / n:.2f}" if n else "-"
        rows.append([kind, level, str(n) + ("" if n == wanted else f"/{wanted}")] +
                    [f"{count[e]} ({per(count[e], n)}%)" for e in endings] +
                    [mean(place), mean(kills), str(cpu_kills), per(matches_with_cpu_kill, n), per(cpu_in_hole, cpu),
                     f"{frames / 60.0 / n:.1f}" if n else "-"])
widths = [max(len(r[i]) for r in [head] + rows) for i in range(len(head))]
for r in [head] + rows:
    print("  ".join(c.rjust(w) for c, w in zip(r, widths)))
print("won/killed/fell/crowdFell/timeout: how the match ended for the player (None, BeKilled, HeroFallInHole,")
print("AllSoldierFallInHole, Timeout); place: the player's mean final place; kills: the player's mean kills;")
print("cpuKills: computer heroes beaten by computer heroes; cpuKill%: matches with at least one; cpuInHole%:")
print("computer heroes lost in holes, of all computer heroes; length: mean match length in simulated seconds.")
EOF
