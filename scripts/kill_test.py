#!/usr/bin/env python3
"""Kill test: the automatic player plays while this driver kills the game with SIGKILL at
seeded moments, then checks what the next start finds in the store.

Each round plays `stampede play --headless --levels L --json --spend` on one data folder (the
player buys upgrades and outfits on the menu). Half the rounds are killed at a commit chosen
from a dry run on a copy of the folder (the same store and seed play the same way): a won level
(with its end panel's gold owed), the end panel's payout, a bonus end (with its chest's gold), a
coin on a bonus road, the boss's strength, a level start, a key pickup, a loss, an upgrade, an
outfit purchase, a chest of the chest room; at a seeded stage, inside the SQL transaction
(before COMMIT) or just after it. The other rounds are killed after a seeded
wall-clock delay. Every --fresh-every kills a new player starts (after a round played through
that checks the last kill), since the bot stalls on the bosses of the high teens.

The game writes a journal of every commit (app/KillTestHooks.h). After each kill the next start
must find, in its opening read of the store:
  - exactly the last committed state, or the one whose COMMIT was running (nothing lost, no
    half of a transaction);
  - progress not behind the state accepted after the last kill (level, upgrade levels, owned
    items);
  - states the player could have reached without a kill, commit by commit: a won level comes
    with its end panel's gold owed (or paid), a debt is cleared only by paying it, gold goes out
    only with the upgrade or outfit it bought, a key leaves only with its chest's prize, a bonus
    end comes with the chest's 300 gold and its panel's gold owed, the saved army and track were
    saved at the stored level, the boss's damage and health are saved together;
  - no file moved aside, and the first level played is the stored level with the stored gold.
Every state journaled in between must agree too. Exit status 1 on the first fault, with the
round and the states that disagree.
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

LEVEL, GOLD, KEYS, OWNED = "game_res_level", "game_res_gold", "CurrentKeyPlayer", "ItemOwned"
ARMY, TRACK, CASTLE, BONUS = "mem_data_enemylv", "mem_map_genlv", "mem_CastleCurlv", "play_level_bonus"
BOSS_DAMAGE, BOSS_HEALTH, SECOND = "max_enemy_damage", "max_enemy_health", "play_second"
OWED = "pending_end_reward"
STATS = ("ATK_Level", "DEF_Level", "CoinHavestLevel")
CHEST_GOLD = 300
GOLD_CAP = 2147483647
KINDS = ["win", "panel", "bonus_end", "bonus_coin", "boss", "level_start", "key", "loss", "upgrade", "purchase",
         "chest"]


class Fault(Exception):
    pass


def read_journal(path):
    entries = []
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            try:
                entries.append(json.loads(line))
            except json.JSONDecodeError:
                pass  # a line cut by the kill; the stage before it stands
    return entries


def kind_of(before, after):
    """What a commit did, from the rows before and after it."""
    g = lambda r, k, d=None: r.get(k, d)
    if g(after, GOLD, 0) < g(before, GOLD, 0):
        return "purchase" if owned(after) - owned(before) else "upgrade"
    if g(after, KEYS, 0) < g(before, KEYS, 0):
        return "chest"
    if g(after, LEVEL, 1) > g(before, LEVEL, 1):
        return "win"
    if g(after, BONUS, -2) == -2 and g(before, BONUS, -2) != -2:
        return "bonus_end"
    if g(after, OWED, 0) == 0 and g(before, OWED, 0) > 0:
        return "panel"
    if g(after, GOLD, 0) > g(before, GOLD, 0):
        return "bonus_coin" if g(after, BONUS, -2) != -2 else "gold"
    if g(after, BOSS_DAMAGE, -1) != g(before, BOSS_DAMAGE, -1) or g(after, BOSS_HEALTH, -1) != g(before, BOSS_HEALTH, -1):
        return "boss"
    if g(after, KEYS, 0) > g(before, KEYS, 0):
        return "key"
    if g(after, ARMY, "") and g(after, ARMY, "") != g(before, ARMY, ""):
        return "level_start"
    if g(after, SECOND, 0) == 1 and g(before, SECOND, 0) != 1:
        return "loss"
    return "other"


def owned(rows):
    """The packed item list: 6-character fields padded with '+' ("head7+head12")."""
    packed = str(rows.get(OWNED, ""))
    return {packed[i:i + 6].rstrip("+") for i in range(0, len(packed) - 5, 6)} - {""}


class Checker:
    def __init__(self):
        self.last = None  # the state before, in the order the game committed them
        self.accepted = None  # the state found after the last kill
        self.gold_before_bonus = None

    def learn_and_check(self, rows, where, opening=False):
        """Every state the game commits must agree with itself and with the one before it."""
        level = rows.get(LEVEL, 1)
        last, self.last = self.last, rows
        # A saved army or track is cleared when the level changes; one carried over unchanged
        # into another level is the old level's. (A text alone does not name its level: two
        # levels can build the same list of modules.)
        if last is not None and last.get(LEVEL, 1) != level:
            for key in (ARMY, TRACK):
                if rows.get(key, "") and rows.get(key, "") == last.get(key, ""):
                    raise Fault(f"{where}: the {key} of level {last.get(LEVEL, 1)} is kept with level {level}")
        # A bonus level's road pays a few coins; the chest's 300 come with the bonus end.
        gold = rows.get(GOLD, 0)
        if rows.get(BONUS, -2) < 0 or self.gold_before_bonus is None:
            self.gold_before_bonus = gold
        elif gold - self.gold_before_bonus >= CHEST_GOLD:
            raise Fault(f"{where}: the chest's gold ({gold - self.gold_before_bonus}) is kept with the bonus "
                        f"level unfinished")
        d, h = rows.get(BOSS_DAMAGE, -1), rows.get(BOSS_HEALTH, -1)
        if (d > 0) != (h > 0):
            raise Fault(f"{where}: boss damage {d} and health {h} are from two states")
        # The commit rules below hold between the commits of one run; a start after a kill may
        # find the state before the one whose COMMIT was cut (checked by the round itself).
        if last is None or opening:
            return
        g = lambda r, k, dflt: r.get(k, dflt)
        gold_in = gold - g(last, GOLD, 0)
        owed, owed_before = g(rows, OWED, 0), g(last, OWED, 0)
        # Level and gold together: a won level owes its end panel's gold from its own commit.
        if level > g(last, LEVEL, 1) and owed <= 0:
            raise Fault(f"{where}: level {level} won with nothing paid or owed for its end panel")
        bonus_ended = g(rows, BONUS, -2) == -2 and g(last, BONUS, -2) != -2
        if bonus_ended and (gold_in < CHEST_GOLD and gold != GOLD_CAP or owed <= 0):
            raise Fault(f"{where}: a bonus end with {gold_in} gold in and {owed} owed (the chest's "
                        f"{CHEST_GOLD} and its panel's gold belong to it)")
        if owed < owed_before and owed == 0 and gold_in < owed_before and gold != GOLD_CAP:
            raise Fault(f"{where}: the owed {owed_before} gold was cleared with only {gold_in} paid")
        stats_up = any(g(rows, k, 1) > g(last, k, 1) for k in STATS)
        bought = bool(owned(rows) - owned(last))
        if gold_in < 0 and not (stats_up or bought):
            raise Fault(f"{where}: {-gold_in} gold spent for nothing (no upgrade, no outfit)")
        if g(rows, KEYS, 0) < g(last, KEYS, 0) and not (gold_in > 0 or bought):
            raise Fault(f"{where}: a key left without its chest's prize")

    def check_not_behind(self, rows, where):
        a = self.accepted
        if a is None:
            return
        # Gold is spent on the menu and keys in the chest room; those commits are checked one
        # by one (learn_and_check). What is never given back: the level, upgrades, outfits.
        for key, default in ((LEVEL, 1),) + tuple((k, 1) for k in STATS):
            if rows.get(key, default) < a.get(key, default):
                raise Fault(f"{where}: {key} went back from {a.get(key, default)} to {rows.get(key, default)}")
        if not owned(a) <= owned(rows):
            raise Fault(f"{where}: owned items lost: {sorted(owned(a) - owned(rows))}")


def diff(a, b):
    keys = sorted(set(a) | set(b))
    return {k: (str(a.get(k))[:60], str(b.get(k))[:60]) for k in keys if a.get(k) != b.get(k)}


def run_game(args, data, seed, journal, kill_at=None, kill_after=None):
    env = dict(os.environ, STAMPEDE_STORE_JOURNAL=journal, SDL_VIDEODRIVER="dummy")
    env.pop("STAMPEDE_KILL_AT_COMMIT", None)
    if kill_at:
        env["STAMPEDE_KILL_AT_COMMIT"] = kill_at
    cmd = [args.stampede, "play", "--headless", "--levels", str(args.levels), "--json", "--seed", str(seed),
           "--spend", "--data-dir", data]
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        out, err = p.communicate(timeout=kill_after)
    except subprocess.TimeoutExpired:
        p.send_signal(signal.SIGKILL)
        out, err = p.communicate()
    return p.returncode, out, err, time.monotonic() - t0


def make_strong(data, args):
    """A fresh store whose player is strong enough to win on: wins, bonus levels and chests
    come round every few levels instead of a wall of lost battles."""
    subprocess.run([args.stampede, "play", "--headless", "--frames", "1", "--data-dir", data],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    db = sqlite3.connect(os.path.join(data, "store.db"))
    with db:
        for key in ("ATK_Level", "DEF_Level"):
            db.execute("INSERT OR REPLACE INTO kv (key, type, value) VALUES (?, 0, ?)", (key, args.strength))
        # Two keys: the first key picked up opens the chest room after its level.
        db.execute("INSERT OR REPLACE INTO kv (key, type, value) VALUES (?, 0, 2)", (KEYS,))
    db.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--stampede", required=True)
    ap.add_argument("--kills", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--levels", type=int, default=3, help="levels per round")
    ap.add_argument("--strength", type=int, default=60, help="upgrade levels of the starting player")
    ap.add_argument("--fresh-every", type=int, default=15, help="kills before a new player's store")
    ap.add_argument("--work", required=True, help="scratch folder (emptied)")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    shutil.rmtree(args.work, ignore_errors=True)
    data = os.path.join(args.work, "data")
    os.makedirs(data)
    make_strong(data, args)
    checker = Checker()
    kills, rounds, states, by_kind, by_mode = 0, 0, 0, {}, {"commit": 0, "time": 0}
    longest = 2.0  # seconds of a whole round, learnt from rounds that were not killed
    started = time.monotonic()
    pending_kill = None  # (round, journal of the killed run)
    next_fresh, fresh_players = args.fresh_every, 1

    while kills < args.kills:
        rounds += 1
        if rounds > args.kills * 4 + 20:
            raise Fault(f"only {kills} kills landed in {rounds} rounds")
        seed = rng.randrange(1, 1 << 30)
        journal = os.path.join(args.work, f"journal-{rounds}.jsonl")
        mode = "commit" if rounds % 2 else "time"
        if kills >= next_fresh:
            mode = "clean"  # a round played through: it reads the last kill's store, then a new player
        kill_at, kill_after, aimed = None, None, "any"
        if mode == "commit":
            dry = os.path.join(args.work, "dry")
            shutil.rmtree(dry, ignore_errors=True)
            shutil.copytree(data, dry)
            dry_journal = os.path.join(args.work, "dry.jsonl")
            if os.path.exists(dry_journal):
                os.remove(dry_journal)
            run_game(args, dry, seed, dry_journal)
            entries = [e for e in read_journal(dry_journal) if e["stage"] in ("open", "done")]
            found = {}
            for before, after in zip(entries, entries[1:]):
                found.setdefault(kind_of(before["rows"], after["rows"]), []).append(after["commit"])
            if not found:
                continue
            aimed = KINDS[(rounds // 2) % len(KINDS)]
            if aimed not in found:  # (a run of three levels has no bonus level, say): another outcome
                outcomes = [k for k in KINDS if k in found]
                aimed = rng.choice(outcomes or sorted(found))
            kill_at = f"{rng.choice(found[aimed])}:{rng.choice(['inside', 'done'])}"
        elif mode == "time":
            kill_after = rng.uniform(0.05, longest)

        # What the last kill left, as this start reads it.
        status, out, err, took = run_game(args, data, seed, journal, kill_at, kill_after)
        entries = read_journal(journal)
        if status == -signal.SIGKILL and not entries:
            # Killed before the store opened: nothing was written, the last state still stands.
            kills += 1
            by_mode[mode] += 1
            by_kind["before the store opened (time)"] = by_kind.get("before the store opened (time)", 0) + 1
            continue
        if not entries or entries[0]["stage"] != "open":
            raise Fault(f"round {rounds}: the game did not open its store (status {status})\n{err[-2000:]}")
        opened = entries[0]["rows"]
        moved = [n for n in os.listdir(data) if ".corrupt-" in n]
        if moved:
            raise Fault(f"round {rounds}: the store was moved aside after a kill: {moved}")
        if pending_kill:
            prev_round, prev_entries = pending_kill
            allowed = []
            last_done = next((e for e in reversed(prev_entries) if e["stage"] in ("done", "open")), None)
            if last_done:
                allowed.append(last_done["rows"])
            last = prev_entries[-1] if prev_entries else None
            if last and last["stage"] == "inside":
                allowed.append(last["rows"])
            if opened not in allowed:
                raise Fault(f"round {rounds}: the store after the kill of round {prev_round} holds neither "
                            f"the last committed state nor the one being committed; against the last "
                            f"committed: {diff(allowed[0] if allowed else {}, opened)}")
            checker.check_not_behind(opened, f"round {rounds} (after the kill of round {prev_round})")
            checker.accepted = opened
            states += 1
        lines = [json.loads(l) for l in out.splitlines() if l.startswith("{")]
        first = next((l for l in lines if "level" in l and "summary" not in l), None)
        # (A coin can be taken in the menu's frames and a debt is paid at the start, so the gold
        # may be higher, never lower, unless the menu spent some.)
        spent = first and (first["upgrades_bought"] > 0 or first["outfits_bought"] > 0)
        if first and (first["level"] != min(max(opened.get(LEVEL, 1), 1), 1000000)
                      or (not spent and first["gold_before"] < opened.get(GOLD, 0))):
            raise Fault(f"round {rounds}: played level {first['level']} with {first['gold_before']} gold, "
                        f"the store holds level {opened.get(LEVEL, 1)} with {opened.get(GOLD, 0)} gold")
        for e in entries:
            checker.learn_and_check(e["rows"], f"round {rounds}, {e['stage']} of commit {e['commit']}",
                                    e["stage"] == "open")
            states += 1
        killed = status == -signal.SIGKILL
        if not killed or mode == "clean":
            if status != 0:
                raise Fault(f"round {rounds}: the game ended with status {status}\n{err[-2000:]}")
            longest = max(longest * 0.5, took)
            pending_kill = (rounds, entries)
            if kills >= next_fresh:
                # The bot stalls on the bosses of the high teens; a new player every so many
                # kills keeps wins, bonus levels and chests among the moments killed.
                next_fresh += args.fresh_every
                shutil.rmtree(data)
                os.makedirs(data)
                make_strong(data, args)
                checker = Checker()
                pending_kill = None
                fresh_players += 1
            continue
        kills += 1
        by_mode[mode] += 1
        insides = [i for i, e in enumerate(entries) if e["stage"] == "inside"]
        landed = kind_of(entries[insides[-1] - 1]["rows"], entries[insides[-1]]["rows"]) if insides else "start"
        key = f"{landed} ({entries[-1]['stage'] if mode == 'commit' else 'time'})"
        by_kind[key] = by_kind.get(key, 0) + 1
        pending_kill = (rounds, entries)

    # The last kill's store is read once more, by a start that plays one level.
    final = os.path.join(args.work, "journal-final.jsonl")
    args.levels = 1
    status, out, err, _ = run_game(args, data, 1, final)
    entries = read_journal(final)
    if status != 0 or not entries:
        raise Fault(f"the start after the last kill failed (status {status})\n{err[-2000:]}")
    checker.check_not_behind(entries[0]["rows"], "the start after the last kill")
    rows = entries[0]["rows"]
    print(json.dumps({
        "kills": kills, "rounds": rounds, "players": fresh_players, "states_checked": states, "seconds": round(time.monotonic() - started, 1),
        "by_mode": by_mode, "landed": dict(sorted(by_kind.items())),
        "end": {"level": rows.get(LEVEL, 1), "gold": rows.get(GOLD, 0), "keys": rows.get(KEYS, 0)},
    }))


if __name__ == "__main__":
    try:
        main()
    except Fault as f:
        print(f"kill test: FAULT: {f}", file=sys.stderr)
        sys.exit(1)
