#!/usr/bin/env python3
"""Looks for a memorised line that beats the bot on an island of the run.

A line is a fixed list of placements a player could learn by heart. The lines tried are the bot's own
winning lines and, for the first DEPTH placements, every mix of the bot's move with its runners-up (as
its `bot` events name them) ahead of the rest of a winning line. Each line is played by script on every
seed at a person's pace: each drop THINK seconds after the shop opens, dragged for FRAMES frames; a
placement that does not fit any more is left out and the line goes on.

    python3 scripts/openings.py --island 4 [--seeds 1-30] [--depth 2] [--choices 3] [--lines 1] [--jobs 6]
    python3 scripts/openings.py --island 4 --seeds 1-100 --line "B22 B50 A43 B56 B05 B47 B17"
"""
import argparse
import collections
import itertools
import json
import os
import subprocess
import sys
import tempfile
from multiprocessing import Pool

SKERRY = "build/release/skerry"
ARGS = None


def run(cmd):
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"openings: {' '.join(cmd)} failed ({out.returncode}): {out.stderr.strip()}")


def report(script):
    with tempfile.TemporaryDirectory() as tmp:
        path, out = os.path.join(tmp, "line.json"), os.path.join(tmp, "out.json")
        with open(path, "w") as f:
            json.dump(script, f)
        run([SKERRY, "--headless", "--script", path, "--out", out])
        with open(out) as f:
            return json.load(f)["events"]


def opens_after(events, t):
    """When the shop next opens after `t` (the game back to exploring), or None once it is over."""
    for e in events:
        if e["kind"] == "state" and e["t"] > t + 1e-9:
            if e["value"] == "GameOver":
                return None
            if e["value"] == "Explore":
                return e["t"]
    return None


def report_to(script, seconds):
    script["seconds"] = round(seconds, 6)
    return report(script)


def play(args):
    """Plays `line` on `seed`; True when it wins."""
    seed, line = args
    script = {"island": ARGS.island, "seed": seed, "actions": []}
    # A fight and the shop's return take well under a minute; the last run plays the game out.
    events = report_to(script, 60)
    t = opens_after(events, 0)
    for slot, tile in line:
        if t is None:
            break
        script["actions"].append(
            {"at": round(t + ARGS.think, 6), "place": {"slot": slot, "tile": tile, "frames": ARGS.frames}}
        )
        events = report_to(script, t + 60)
        places = [e for e in events if e["kind"] == "place"]
        done = places[-1]["t"] if places else t + ARGS.think
        if not places or not places[-1]["ok"] or len(places) < len(script["actions"]):
            script["actions"].pop()  # it no longer fits: leave it out
            continue
        t = opens_after(events, done)
    events = report_to(script, 900)
    return any(e["kind"] == "panel" and e["win"] for e in events)


def bot_games(first, last):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "batch.json")
        run([SKERRY, "--headless", "--autoplay", "--games", str(last - first + 1), "--seed", str(first),
             "--island", str(ARGS.island), "--think", str(ARGS.think), "--drag-frames", str(ARGS.frames),
             "--jobs", str(ARGS.jobs), "--out", out])
        with open(out) as f:
            return json.load(f)["games"]


def bot_choices(seed):
    """The bot's moves in one game, each with its runners-up, best first."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "game.json")
        run([SKERRY, "--headless", "--autoplay", "--seed", str(seed), "--island", str(ARGS.island),
             "--think", str(ARGS.think), "--drag-frames", str(ARGS.frames), "--out", out])
        with open(out) as f:
            events = json.load(f)["events"]
    moves = []
    for e in events:
        if e["kind"] == "bot" and e.get("action") == "place":
            options = [(e["slot"], tuple(e["tile"]))] + [(r["slot"], tuple(r["tile"])) for r in e.get("runnersUp", [])]
            moves.append(options)
    return moves


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--island", type=int, required=True)
    parser.add_argument("--seeds", default="1-30")
    parser.add_argument("--depth", type=int, default=2)
    parser.add_argument("--lines", type=int, default=1, help="winning lines of the bot to start from")
    parser.add_argument("--choices", type=int, default=3, help="the bot's move and its runners-up tried")
    parser.add_argument("--line", help='only this line, as the search prints it: "B22 B50 A43"')
    parser.add_argument("--think", type=float, default=1.5)
    parser.add_argument("--frames", type=int, default=30)
    parser.add_argument("--jobs", type=int, default=6)
    ARGS = parser.parse_args()
    first, last = (int(s) for s in ARGS.seeds.split("-"))
    seeds = list(range(first, last + 1))

    if ARGS.line:
        given = [(m[0], (int(m[1]), int(m[2]))) for m in ARGS.line.split()]
        wins = sum(Pool(ARGS.jobs).map(play, [(s, [(sl, list(t)) for sl, t in given]) for s in seeds]))
        print(f"island {ARGS.island}, seeds {first} to {last}: the line wins {wins}")
        return
    games = bot_games(first, last)
    bot_wins = sum(g["win"] for g in games)
    won = collections.Counter(tuple((p["slot"], tuple(p["tile"])) for p in g["placements"]) for g in games if g["win"])
    starts = [list(line) for line, _ in won.most_common(ARGS.lines)]
    if not starts:  # the bot never wins: start from its most common line
        starts = [[(p["slot"], tuple(p["tile"])) for p in games[0]["placements"]]]
    choices = bot_choices(first)

    lines = set()
    for base in starts:
        lines.add(tuple(base))
        heads = [choices[i][: ARGS.choices] if i < len(choices) else [base[i]] for i in range(min(ARGS.depth, len(base)))]
        for head in itertools.product(*heads):
            lines.add(tuple(head) + tuple(base[len(head):]))

    print(f"island {ARGS.island}, seeds {first} to {last}: the bot wins {bot_wins}; {len(lines)} lines")
    best = (-1, None)
    with Pool(ARGS.jobs) as pool:
        for line in sorted(lines):
            wins = sum(pool.map(play, [(s, [(sl, list(t)) for sl, t in line]) for s in seeds]))
            print(f"  {wins:3d}  " + " ".join(f"{sl}{t[0]}{t[1]}" for sl, t in line), flush=True)
            best = max(best, (wins, line))
    n = len(seeds)
    print(f"best line wins {best[0]} of {n} ({100 * best[0] / n:.0f} %), the bot {bot_wins} "
          f"({100 * bot_wins / n:.0f} %): {100 * (best[0] - bot_wins) / n:+.0f} points")


if __name__ == "__main__":
    main()
