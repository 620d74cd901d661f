#!/usr/bin/env python3
"""Ratios of two benchmark runs: every benchmark present in both raw folders of scripts/bench.sh
(build/release/bench-out of two trees), its real time in each and new over old.

    python3 scripts/bench-compare.py OLD/build/release/bench-out NEW/build/release/bench-out [FILTER]

FILTER is a regular expression on the benchmark names. Run both sets in the same minutes on the
same core: absolute times on a shared machine move with its load.
"""
import glob
import json
import os
import re
import sys


def load(folder):
    runs = {}
    for f in glob.glob(os.path.join(folder, "bench_*.json")):
        try:
            data = json.load(open(f))
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
            runs[b["name"]] = b["real_time"] * scale
    return runs


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    old, new = load(sys.argv[1]), load(sys.argv[2])
    pattern = re.compile(sys.argv[3]) if len(sys.argv) > 3 else None
    names = sorted(n for n in old if n in new and (not pattern or pattern.search(n)))
    width = max([len(n) for n in names] + [9])
    print(f"{'benchmark':<{width}}  {'old us':>12}  {'new us':>12}  {'new/old':>7}")
    for n in names:
        print(f"{n:<{width}}  {old[n]:>12.1f}  {new[n]:>12.1f}  {new[n] / old[n]:>7.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
