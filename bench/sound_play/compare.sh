#!/usr/bin/env bash
# Renders the generated scores with the mixer (bench_sound_play), then writes
# the typical score's notes as a MIDI file (python3-mido) and times
# timidity -Ow on it: both speeds against real time and their ratio.
# Usage: bench/sound_play/compare.sh [bench binary]   (default build/bench/bench_sound_play)
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=$(realpath "${1:-build/bench/bench_sound_play}")
py=/usr/bin/python3  # the system's, which has the Debian mido
for tool in timidity "$py" "$bench"; do
  command -v "$tool" >/dev/null || { echo "compare: $tool missing (tools/setup installs it)"; exit 1; }
done
"$py" -c 'import mido' 2>/dev/null || { echo "compare: python3-mido missing (tools/setup installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --notes "$work/notes.txt" | tee "$work/bench.txt"

"$py" - "$work" <<'PY'
# One track per colour, on channels 0..3 with the default MIDI programs.
import sys, mido
work = sys.argv[1]
programs = [5, 24, 0, 21]
tpq, tempo = 480, 500000
mid = mido.MidiFile(ticks_per_beat=tpq)
events = {}
for line in open(f"{work}/notes.txt"):
    start, length, key, vel, col = line.split()
    t0 = round(mido.second2tick(float(start), tpq, tempo))
    t1 = round(mido.second2tick(float(start) + float(length), tpq, tempo))
    events.setdefault(int(col), []).extend([(t0, 1, int(key), int(vel)), (t1, 0, int(key), 0)])
for col, evs in sorted(events.items()):
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.Message("program_change", channel=col, program=programs[col], time=0))
    now = 0
    for t, on, key, vel in sorted(evs):
        kind = "note_on" if on else "note_off"
        track.append(mido.Message(kind, channel=col, note=key, velocity=vel, time=t - now))
        now = t
mid.save(f"{work}/typical.mid")
print(f"{mid.length:.1f}", file=open(f"{work}/length.txt", "w"))
PY

start=$(date +%s.%N)
timidity -Ow -o "$work/typical.wav" "$work/typical.mid" >/dev/null 2>&1
end=$(date +%s.%N)
"$py" - "$work" "$start" "$end" <<'PY'
import re, sys
work, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
length = float(open(f"{work}/length.txt").read())
ours = float(re.search(r"typical .*?([\d.]+)x real time", open(f"{work}/bench.txt").read()).group(1))
theirs = length / (end - start)
print(f"timidity   {length:6.1f} s audio in {end - start:6.3f} s: {theirs:7.1f}x real time")
print(f"ratio      mixer / timidity: {ours / theirs:.1f}")
PY
