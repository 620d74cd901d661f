#!/usr/bin/env python3
"""Soak: many whole levels in one process (`stampede play --headless --levels N --json`),
sampling the process every few levels: resident memory (from /proc) and the wall time per
second of game time, the frame cost (the run steps 1/60 s a frame, so ms per game second / 60
is ms per frame, menus and panels aside).

Prints one JSON line per sample and a summary line. With --max-growth-mb the exit status is 1
when the memory of the last sample exceeds the first one after warm-up by more than that;
--max-cost-ratio does the same for the frame cost of the last window against the first.
Memory is the standing check (the suite runs a short soak with it); the cost ratio is a figure
for a person to read on a quiet machine.
"""
import argparse
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import time


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--stampede", required=True)
    ap.add_argument("--levels", type=int, default=500)
    ap.add_argument("--every", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--strength", type=int, default=60, help="upgrade levels of the starting player (0: new)")
    ap.add_argument("--work", required=True)
    ap.add_argument("--max-growth-mb", type=float)
    ap.add_argument("--max-cost-ratio", type=float)
    args = ap.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    data = os.path.join(args.work, "data")
    os.makedirs(data)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    if args.strength > 0:
        # A strong player goes on through new levels instead of retrying one boss.
        subprocess.run([args.stampede, "play", "--headless", "--frames", "1", "--data-dir", data], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        db = sqlite3.connect(os.path.join(data, "store.db"))
        with db:
            for key in ("ATK_Level", "DEF_Level"):
                db.execute("INSERT OR REPLACE INTO kv (key, type, value) VALUES (?, 0, ?)", (key, args.strength))
        db.close()

    cmd = [args.stampede, "play", "--headless", "--levels", str(args.levels), "--json", "--seed", str(args.seed),
           "--data-dir", data]
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    samples, played, game_s, t0 = [], 0, 0.0, time.monotonic()
    results = {}
    summary = None
    for line in p.stdout:
        if not line.startswith("{"):
            continue
        rec = json.loads(line)
        if rec.get("summary"):
            summary = rec
            continue
        played += 1
        game_s += rec["game_seconds"]
        results[rec["result"]] = results.get(rec["result"], 0) + 1
        if played % args.every == 0:
            now = time.monotonic()
            s = {"levels": played, "level": rec["level"], "rss_mb": round(rss_kb(p.pid) / 1024, 1),
                 "ms_per_game_second": round((now - t0) * 1000 / max(game_s, 1e-9), 2)}
            s["ms_per_frame"] = round(s["ms_per_game_second"] / 60, 3)
            samples.append(s)
            print(json.dumps(s), flush=True)
            t0, game_s = now, 0.0
    status = p.wait()
    if status != 0 or not samples:
        print(f"soak: the game ended with status {status} after {played} levels", file=sys.stderr)
        return 1
    base = samples[1] if len(samples) > 2 else samples[0]  # the first window warms caches up
    growth = samples[-1]["rss_mb"] - base["rss_mb"]
    ratio = samples[-1]["ms_per_frame"] / max(base["ms_per_frame"], 1e-9)
    print(json.dumps({"summary": True, "levels": played, "results": results,
                      "level_after": summary["level_after"] if summary else None,
                      "rss_mb_first": base["rss_mb"], "rss_mb_last": samples[-1]["rss_mb"],
                      "rss_growth_mb": round(growth, 1), "rss_max_mb": max(s["rss_mb"] for s in samples),
                      "ms_per_frame_first": base["ms_per_frame"], "ms_per_frame_last": samples[-1]["ms_per_frame"],
                      "cost_ratio": round(ratio, 2)}))
    if args.max_growth_mb is not None and growth > args.max_growth_mb:
        print(f"soak: memory grew {growth:.1f} MB from level {base['levels']} to {samples[-1]['levels']}",
              file=sys.stderr)
        return 1
    if args.max_cost_ratio is not None and ratio > args.max_cost_ratio:
        print(f"soak: frame cost grew {ratio:.2f}x", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
