#!/usr/bin/env bash
# One table of the game's costs: builds the release preset, runs every benchmark (build/release/
# bench/bench_*) and the whole-process measurements (start to first frame, peak memory, headless
# speed), and prints one table with the goals. docs/performance.md says how each figure is taken.
#
#   bash scripts/bench.sh            # build, measure, print the table (also build/release/bench-table.md)
#   JOBS=4 CORE=3 bash scripts/bench.sh
#   SKIP_BUILD=1 bash scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-6}
CORE=${CORE:-1}  # the benchmarks run on this one core
out=build/release/bench-out
if [[ -z "${SKIP_BUILD:-}" ]]; then
  cmake --preset release >/dev/null
  # The game and the benchmarks; the tests are not needed for the table.
  targets=$(ninja -C build/release -t targets all | sed -n 's/^\(bench_[a-z]*\): phony$/\1/p' | sort -u)
  cmake --build --preset release -j "$JOBS" --target stampede $targets >/dev/null
fi
rm -rf "$out"
mkdir -p "$out"
exe=build/release/app/stampede
pin=(taskset -c "$CORE")
command -v taskset >/dev/null || pin=()

echo "bench: benchmarks on core $CORE" >&2
for b in build/release/bench/bench_*; do
  [[ -x "$b" ]] || continue
  name=$(basename "$b")
  echo "bench: $name" >&2
  # One process per benchmark: some leave the game's singletons behind for the next one.
  i=0
  while read -r t; do
    [[ -n "$t" ]] || continue
    i=$((i + 1))
    filter="^$(printf '%s' "$t" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
    "${pin[@]}" "$b" --benchmark_filter="$filter" --benchmark_out="$out/$name.$i.json" \
      --benchmark_out_format=json >/dev/null 2>>"$out/$name.err" || echo "bench: $name $t failed (see $out/$name.err)" >&2
  done < <("$b" --benchmark_list_tests 2>/dev/null)
done

# Start to first frame: the whole process, offscreen, one frame then a picture.
echo "bench: start to first frame" >&2
if command -v farm-bench >/dev/null; then
  SDL_VIDEODRIVER=offscreen farm-bench -n 8 --pin "$CORE" -- "$exe" --screenshot "$out/first.png" --frames 1 \
    >"$out/first-frame.txt" 2>&1 || true
else
  : >"$out/first-frame.txt"
fi

# Peak memory and speed of a 30-level headless run (battles included; the player buys upgrades
# so the run goes on past the first bosses).
echo "bench: 30 levels headless" >&2
rm -rf "$out/data30"
/usr/bin/time -v -o "$out/levels30.time" "${pin[@]}" "$exe" play --headless --levels 30 --spend --seed 1 --json \
  --data-dir "$out/data30" >"$out/levels30.jsonl" 2>"$out/levels30.err" || true

# Peak memory of a 1,500-frame window run on the offscreen driver with the bot.
echo "bench: 1,500 offscreen frames" >&2
rm -rf "$out/dataw"
SDL_VIDEODRIVER=offscreen /usr/bin/time -v -o "$out/window.time" "$exe" --frames 1500 --bot --fixed-step 0.0166667 \
  --data-dir "$out/dataw" >"$out/window.txt" 2>&1 || true

python3 - "$out" <<'PY' | tee build/release/bench-table.md
import json, os, re, sys, glob
out = sys.argv[1]
runs = {}
for f in glob.glob(os.path.join(out, "bench_*.json")):
    try:
        data = json.load(open(f))
    except Exception:
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        runs[b["name"]] = b

def us(name):
    b = runs.get(name)
    if not b:
        return None
    t = b["real_time"]
    unit = b.get("time_unit", "ns")
    return t * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[unit]

def fmt_us(v):
    if v is None:
        return "n/a"
    if v < 1:
        return f"{v * 1000:.0f} ns"
    return f"{v / 1000:.3f} ms" if v >= 1000 else f"{v:.1f} us"

def find(prefix):
    for n in runs:
        if n == prefix or n.startswith(prefix + "/"):
            return n
    return None

rows = []  # (row, figure, goal, met)
def add(row, figure, goal="", met=None):
    rows.append((row, figure, goal, "" if met is None else ("yes" if met else "NO")))

for what, bench in (("running", "CrowdFrame"), ("merging", "BattleMerge"), ("fighting", "BattleFight")):
    for n in (50, 200, 1000, 2000, 4000):
        name = find(f"{bench}/{n}")
        v = us(name) if name else None
        goal = "< 1 ms" if n == 1000 else ""
        add(f"frame cost, {n} members {what}", fmt_us(v), goal, (v < 1000) if (n == 1000 and v is not None) else None)
    a, b = find(f"{bench}/2000"), find(f"{bench}/4000")
    if a and b:
        r = us(b) / us(a)
        add(f"frame cost, 4,000 over 2,000 members {what}", f"{r:.2f}x", "<= 2.2x", r <= 2.2)
for n in (50, 200, 1000, 2000, 4000):
    name = find(f"BM_RenderListBuild/{n}")
    add(f"render list build, {n} members", fmt_us(us(name) if name else None))
for n in (50, 200, 1000):
    name = find(f"BM_RenderFrame/{n}")
    v = us(name) if name else None
    add(f"render frame (GL, offscreen), {n} members", fmt_us(v))
tris = {n: runs[find(f"BM_RenderFrame/{n}")]["triangles"] for n in (50, 200, 1000)
        if find(f"BM_RenderFrame/{n}") and "triangles" in runs[find(f"BM_RenderFrame/{n}")]}
if tris:
    add("triangles per frame (50 / 200 / 1,000 members)", " / ".join(f"{tris[n] / 1000:.0f}k" for n in sorted(tris)))
blobs = {n: runs[find(f"BM_RenderFrame/{n}")]["shadows"] for n in (50, 200, 1000)
         if find(f"BM_RenderFrame/{n}") and "shadows" in runs[find(f"BM_RenderFrame/{n}")]}
if blobs:
    # Only the blobs on screen are drawn: a crowd reaching behind the camera adds none.
    add("shadow blobs per frame (50 / 200 / 1,000 members)", " / ".join(f"{blobs[n]:.0f}" for n in sorted(blobs)))
for n in (1000, 4000):
    name = find(f"CrowdFrame/{n}")
    if name and "heapKbPerMember" in runs[name]:
        kb = runs[name]["heapKbPerMember"]
        add(f"memory per member (heap in use, {n} members)", f"{kb:.1f} KB", "<= 4 KB", kb <= 4)
for n in (50, 200, 1000):
    name = find(f"CrowdPhysicsStep/{n}")
    add(f"physics step, {n} members", fmt_us(us(name) if name else None))
for n in (50, 200, 1000):
    name = find(f"PhysicsTriggerMembers/{n}")
    add(f"trigger step, {n} trigger members", fmt_us(us(name) if name else None))
name = find("PhysicsStandingMembers/1000")
add("physics step, 1000 nested members standing", fmt_us(us(name) if name else None))
# The reference design at its best reach (one figure per reach: PhysicsTriggerReference/1000/R).
a = find("PhysicsTriggerMembers/1000")
refs = [us(n) for n in runs if n.startswith("PhysicsTriggerReference/1000/")]
if a and refs:
    r = us(a) / min(refs)
    add("trigger step over the reference design, 1000 members", f"{r:.2f}x", "<= 1.0x", r <= 1.0)
add("track build (level laid out)", fmt_us(us(find("BM_BuildLevel") or "")))
add("track generation (modules chosen)", fmt_us(us(find("BM_GenerateTrack") or "")))
add("store write (one setInt, SQLite)", fmt_us(us(find("BM_SetInt/SqliteNormal") or "")))
add("store read (one getInt, SQLite)", fmt_us(us(find("BM_GetInt/Sqlite") or "")))

# start to first frame (farm-bench: median wall)
first = None
try:
    txt = open(os.path.join(out, "first-frame.txt")).read()
    m = re.search(r"A wall s\s+([0-9.]+)\s+([0-9.]+)\s+([0-9.]+)", txt)
    if m:
        first = float(m.group(2))
except OSError:
    pass
add("start to first frame (offscreen window)", "n/a" if first is None else f"{first:.3f} s", "< 0.3 s",
    None if first is None else first < 0.3)

def peak_mb(path):
    try:
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(path).read())
        return int(m.group(1)) / 1024 if m else None
    except OSError:
        return None

def wall_s(path):
    try:
        m = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([0-9.]+)", open(path).read())
    except OSError:
        return None
    if not m:
        return None
    return int(m.group(1) or 0) * 3600 + int(m.group(2)) * 60 + float(m.group(3))

p30 = peak_mb(os.path.join(out, "levels30.time"))
pw = peak_mb(os.path.join(out, "window.time"))
add("peak memory, 30 levels headless", "n/a" if p30 is None else f"{p30:.0f} MB", "< 150 MB", None if p30 is None else p30 < 150)
add("peak memory, 1,500 frames offscreen window", "n/a" if pw is None else f"{pw:.0f} MB", "< 150 MB", None if pw is None else pw < 150)

# draw calls per frame, from the render benchmark's counters
calls = {n: runs[find(f"BM_RenderFrame/{n}")]["drawCalls"] for n in (50, 200, 1000)
         if find(f"BM_RenderFrame/{n}") and "drawCalls" in runs[find(f"BM_RenderFrame/{n}")]}
if calls:
    # Instanced: the count does not follow the members; a longer crowd only adds the coarser
    # levels of detail of its round parts (a few batches).
    flat = max(calls.values()) <= 1.5 * min(calls.values())
    add("draw calls per frame (50 / 200 / 1,000 members)", " / ".join(f"{calls[n]:.0f}" for n in sorted(calls)),
        "flat in the crowd size", flat)
else:
    add("draw calls per frame", "n/a", "flat in the crowd size")

# headless speed: game seconds of the 30 levels over the process's wall time
game_s, battles, levels = None, 0, 0
try:
    for line in open(os.path.join(out, "levels30.jsonl")):
        if not line.startswith("{"):
            continue
        j = json.loads(line)
        if j.get("summary"):
            game_s = j.get("game_seconds")
        else:
            levels += 1
            battles += j.get("fighter") is not None
except (OSError, ValueError):
    pass
w30 = wall_s(os.path.join(out, "levels30.time"))
speed = game_s / w30 if game_s and w30 else None
add(f"headless speed, 30 levels ({levels} played, {battles} battles)",
    "n/a" if speed is None else f"{speed:.0f} game s / wall s ({game_s:.0f} s in {w30:.2f} s)",
    "> 200", None if speed is None else speed > 200)

w = [max(len(r[i]) for r in rows + [("row", "figure", "goal", "met")]) for i in range(4)]
line = lambda r: "| " + " | ".join(r[i].ljust(w[i]) for i in range(4)) + " |"
print(line(("row", "figure", "goal", "met")))
print("|" + "|".join("-" * (x + 2) for x in w) + "|")
for r in rows:
    print(line(r))
others = sorted(n for n in runs)
print()
print(f"{len(others)} benchmark runs in all; each one's figures are in {out}/bench_*.json")
PY
