#!/usr/bin/env bash
# Retakes the headless pictures of docs/screenshots/ from the recipes the README's Pictures list gives.
# Usage: bash scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/release, docs/screenshots)
# The scripted win and loss are read from tests/scenarios/GameLoopTest.cpp, where the tests play them,
# so the pictures follow the scripts. Pictures taken in a window or by a test are listed in the README
# and are not retaken here. Look at what changed before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh python3
build=${1:-build/release}
out=${2:-docs/screenshots}
[ -x "$build/skerry" ] || { echo "screenshots.sh: $build/skerry: not built" >&2; exit 1; }
mkdir -p "$out"
exec python3 - "$build" "$out" <<'EOF'
import json, os, re, subprocess, sys, tempfile

build, out = sys.argv[1], sys.argv[2]
skerry = os.path.join(build, "skerry")
BOOT = 1.1  # the boot screen before the first game's scene

source = open("tests/scenarios/GameLoopTest.cpp").read()
def test_script(name):
    m = re.search(r"const char\* const " + name + r' = R"\((.*?)\)";', source, re.S)
    if not m:
        sys.exit(f"screenshots.sh: {name} not found in tests/scenarios/GameLoopTest.cpp")
    script = json.loads(m.group(1))
    script["seconds"] += BOOT
    for a in script["actions"]:
        a["at"] = round(a["at"] + BOOT, 3)
    return script

def places(script, n):
    return [a for a in script["actions"] if "place" in a][:n]

win, lose = test_script("k_Win"), test_script("k_Lose")
fight_b = {"at": 4.6, "place": {"slot": "B", "tile": [4, 1]}}
pause = [fight_b, {"at": 10.6, "key": "Escape"}]

# (script or None, extra arguments, [(time, picture)]); None plays with no script (the bot is off).
recipes = [
    (None, ["--seconds", "1"], [(0.6, "boot-screen")]),
    (None, ["--seconds", "3.5"], [(3.4, "map-start-docked")]),
    (win, [], [(7.35, "reveal-enemies"), (19.133, "fight-0"), (19.166, "fight-1"), (19.2, "fight-2"),
               (21.1, "fight-3"), (21.266, "fight-4"), (21.4, "fight-5"), (75, "victory-panel"),
               (93.3, "island-2")]),
    (lose, [], [(17.8, "defeat-panel")]),
    ({"seed": 12, "seconds": 9, "actions": [{"at": 5.7, "place": {"slot": "A", "tile": [4, 0], "frames": 45}}]},
     [], [(7.233, "piece-drag-fits"), (7.333, "piece-drop"), (7.933, "piece-drop-merged")]),
    ({"seed": 3, "seconds": 18.5, "actions": [{"at": 4.6, "place": {"slot": "A", "tile": [4, 0]}},
                                               {"at": 17.0, "drag": {"from": [177, 857], "to": [462, 651], "frames": 40}}]},
     [], [(18.3, "ghost-no-reveal")]),
    ({"seed": 3, "seconds": 5.2, "actions": [{"at": 4.6, "place": {"slot": "A", "tile": [3, 3]}}]},
     [], [(4.9, "piece-drag-no-fit")]),
    ({"seed": 12, "seconds": 64, "actions": places(win, 5) + [{"at": 58.9, "place": {"slot": "A", "tile": [4, 6]}}]},
     [], [(63.2, "chest-opening")]),
    ({"seed": 3, "seconds": 11.5, "actions": [fight_b]}, [], [(10.1, "fight-banner"), (11.2, "fight-health-bars")]),
    ({"seed": 3, "seconds": 11.5, "actions": [fight_b, {"at": 9.6, "key": "F"}, {"at": 9.7, "key": "F"}]},
     [], [(11.0, "fight-3x")]),
    # The pointer left resting over the squad after the last drop would show a troop's card over the
    # enemies' badge: it moves off to the sea's corner first.
    ({"seed": 12, "seconds": 70, "actions": places(win, 6) + [{"at": 63.9, "hover": [20, 940]}]},
     [], [(64.1, "boss-fight-after-chest")]),
    ({"seed": 3, "seconds": 5.2, "actions": [{"at": 4.9, "hover": [279, 612]}]}, [], [(5.05, "hover-card")]),
    ({"seed": 3, "seconds": 6.4, "actions": [{"at": 4.9, "hover": [441, 195]}, {"at": 5.1, "hover": [101, 127]},
                                              {"at": 5.3, "hover": [177, 857]}, {"at": 5.5, "hover": [340, 860]}]},
     [], [(5.05, "hover-card-chest"), (5.25, "hover-card-exit"), (5.45, "hover-card-spawn"),
          (5.65, "hover-card-clone")]),
    ({"seed": 3, "seconds": 12, "actions": pause + [{"at": 10.8, "click": [270, 900]}]}, [], [(11.2, "pause-menu")]),
    ({"seed": 3, "seconds": 12, "actions": pause + [{"at": round(10.7 + 0.05 * i, 2), "key": "Tab"} for i in range(4)]
      + [{"at": round(10.9 + 0.05 * i, 2), "key": "Left"} for i in range(3)]},
     [], [(11.4, "pause-menu-volume")]),
    ("tutorial", ["--seed", "3", "--seconds", "6.7"], [(6.6, "tutorial-hand")]),
]

failed = 0
with tempfile.TemporaryDirectory() as tmp:
    for n, (script, extra, shots) in enumerate(recipes):
        args = [skerry, "--headless", "--out", os.devnull] + extra
        if script != "tutorial":
            settings = os.path.join(tmp, f"settings-{n}.json")
            with open(settings, "w") as f:
                json.dump([{"Key": "TUTORIAL_DONE", "Value": 1}], f)
            args += ["--settings", settings]
        if isinstance(script, dict):
            path = os.path.join(tmp, f"script-{n}.json")
            with open(path, "w") as f:
                json.dump(script, f)
            args += ["--script", path]
        for t, name in shots:
            args += ["--screenshot", f"{t}:{os.path.join(out, name + '.png')}"]
        run = subprocess.run(args, capture_output=True, text=True)
        names = ", ".join(name for _, name in shots)
        if run.returncode != 0:
            failed += 1
            print(f"screenshots.sh: {names}: skerry exited {run.returncode}: {run.stderr.strip()}", file=sys.stderr)
        else:
            print(f"wrote {names}")
for name in ("Map_Start", "Map"):
    picture = os.path.join(out, "update-visuals-" + ("map-start" if name == "Map_Start" else "map") + ".png")
    run = subprocess.run([os.path.join(build, "skerry_author"), "update-visuals", "Map/" + name, picture],
                         capture_output=True, text=True)
    if run.returncode != 0:
        failed += 1
        print(f"screenshots.sh: {picture}: {run.stderr.strip()}", file=sys.stderr)
sys.exit(1 if failed else 0)
EOF
