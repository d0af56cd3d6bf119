#!/usr/bin/env bash
# Measures what the game really plays: records a bot's game through OpenAL's wave writer and prints
# sox's figures of each generated clip and of the recordings: the whole mix, the effects alone (music
# switched off in the settings) and the music alone (effects switched off).
# Usage: bash scripts/levels.sh [BUILD_DIR] [SECONDS] [SEED]
# The game runs in a window, in real time, so the recording keeps the game's timing; without a DISPLAY
# it runs under xvfb-run when that is installed. The three games run at once.
set -euo pipefail
build=${1:-build/release}
seconds=${2:-40}
seed=${3:-3}
bash "$(dirname "$0")/deps.sh" sox
[ -x "$build/skerry" ] || { echo "levels.sh: $build/skerry: not built" >&2; exit 1; }
xvfb=()
if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "levels.sh: needs a DISPLAY or xvfb-run" >&2; exit 1; }
    xvfb=(xvfb-run -a)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# record NAME [SETTING]: plays the game with SETTING stored as 0, into $work/NAME/game.wav.
record() {
    local dir="$work/$1"
    mkdir -p "$dir/skerry"
    [ -n "${2:-}" ] && printf '{"%s": 0}\n' "$2" >"$dir/skerry/settings.json"
    printf '[wave]\nfile=%s/game.wav\n' "$dir" >"$dir/alsoft.conf"
    ALSOFT_DRIVERS=wave ALSOFT_CONF="$dir/alsoft.conf" XDG_CONFIG_HOME="$dir" \
        "${xvfb[@]}" "$build/skerry" --autoplay --seconds "$seconds" --seed "$seed" >"$dir/log" 2>&1 ||
        { echo "levels.sh: the game failed ($1):" >&2; cat "$dir/log" >&2; return 1; }
}
record mix & mix=$!
record effects MUSIC_ON & effects=$!
record music SOUND_ON & music=$!
wait $mix && wait $effects && wait $music

figures() {  # FILE: peak and RMS in dBFS over all channels, and the length
    sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {p=$4} /^RMS lev dB/ {r=$4} /^Length s/ {l=$3}
        END {printf "peak %7s dBFS   RMS %7s dBFS   %6s s\n", p, r, l}'
}
echo "Generated clips ($build/assets/Sounds):"
for clip in "$build"/assets/Sounds/*.wav; do
    printf '  %-14s ' "$(basename "$clip" .wav)"
    figures "$clip"
done
echo "Game, seed $seed, $seconds s, as played:"
for name in mix effects music; do
    printf '  %-14s ' "$name"
    figures "$work/$name/game.wav"
done
# Each second of the effects alone that holds a sound: which effects these are shows in the report of
# `skerry --headless --autoplay --seed SEED` (its sound events), give or take the window's pace.
echo "Effects alone, by second (peak, RMS):"
for ((s = 0; s < seconds; s++)); do
    sox "$work/effects/game.wav" -n trim "$s" 1 stats 2>&1 |
        awk -v s="$s" '/^Pk lev dB/ {p=$4} /^RMS lev dB/ {r=$4} END {if (p != "-inf" && p > -60) printf "  %3d s  %7s %7s\n", s, p, r}'
done
