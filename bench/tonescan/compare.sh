#!/usr/bin/env bash
# Note accuracy of tonescan -nogui against aubionotes on melodies rendered
# from MIDI files with timidity and the freepats instruments. A detected note
# counts when its pitch is exact and its onset lies within one score unit
# (6 x 1024 / 44100 s) of a note of the melody.
# Usage: bench/tonescan/compare.sh [tonescan binary]   (default build/bin/tonescan)
set -euo pipefail
cd "$(dirname "$0")/../.."
tonescan=$(realpath "${1:-${TONESCAN:-build/bin/tonescan}}")
for tool in timidity aubionotes python3 "$tonescan"; do
  command -v "$tool" >/dev/null || { echo "compare: $tool missing (tools/setup installs it)"; exit 1; }
done
[ -f /etc/timidity/freepats.cfg ] || { echo "compare: freepats missing (tools/setup installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
# Writes each melody as a type-0 MIDI file and its notes as "pitch onset" lines.
import struct, sys
work = sys.argv[1]
tpq, tempo = 480, 500000  # 120 beats per minute: a quarter is 0.5 s
melodies = {
  # name: (program, [(pitch, beats), ...]); pitch 0 is a rest
  "piano_scale": (0, [(p, 1) for p in (60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60)]),
  "flute_arpeggio": (73, [(p, 0.5) for p in (72, 76, 79, 84, 79, 76, 72, 0, 74, 77, 81, 86, 81, 77, 74, 0)]),
  "clarinet_tune": (71, [(67, 1), (64, 0.5), (64, 0.5), (65, 1), (62, 0.5), (62, 0.5), (60, 0.5), (62, 0.5),
                         (64, 0.5), (65, 0.5), (67, 1), (67, 1), (67, 2)]),
  "cello_low": (42, [(p, 1) for p in (48, 50, 52, 53, 55, 57, 59, 60, 55, 52, 48)]),
  "violin_fast": (40, [(p, 0.375) for p in (76, 74, 72, 71, 69, 71, 72, 74, 76, 79, 76, 72, 69, 72, 76, 81)]),
  "trumpet_leaps": (56, [(60, 1), (67, 1), (64, 0.5), (72, 0.5), (65, 1), (0, 0.5), (70, 0.5), (62, 1), (69, 2)]),
}
def vlq(n):
  out = [n & 0x7f]
  n >>= 7
  while n:
    out.insert(0, 0x80 | (n & 0x7f))
    n >>= 7
  return bytes(out)
for name, (program, notes) in melodies.items():
  ev = bytearray(b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big") + bytes([0, 0xc0, program]))
  truth, t, delay = [], 0.0, 0
  for pitch, beats in notes:
    ticks = int(beats * tpq)
    if pitch == 0:
      delay += ticks
    else:
      truth.append("%d %.4f" % (pitch, t))
      gap = ticks // 10  # a short release between notes
      ev += vlq(delay) + bytes([0x90, pitch, 96]) + vlq(ticks - gap) + bytes([0x80, pitch, 0])
      delay = gap
    t += beats * tempo / 1e6
  ev += vlq(delay + tpq) + b"\xff\x2f\x00"
  with open("%s/%s.mid" % (work, name), "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpq) + b"MTrk" + struct.pack(">I", len(ev)) + ev)
  with open("%s/%s.truth" % (work, name), "w") as f:
    f.write("\n".join(truth) + "\n")
PY

for mid in "$work"/*.mid; do
  base=${mid%.mid}
  timidity -c /etc/timidity/freepats.cfg -idq -s 44100 -OwM -o "$base.wav" "$mid" >/dev/null 2>&1
  (cd "$work" && "$tonescan" -nogui "$base.wav" >/dev/null && mv fft.sco "$base.sco")
  aubionotes -i "$base.wav" >"$base.aubio" 2>/dev/null
done

python3 - "$work" <<'PY'
import glob, os, re, sys
work = sys.argv[1]
unit = 6 * 1024 / 44100.0
semis = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
def line_to_midi(line, sign):
  letter = "BAGFEDC"[line % 7]
  octave = 7 - line // 7
  return 12 * (octave + 1) + semis[letter] + (1 if sign == 1 else -1 if sign == 2 else 0)
def tonescan_notes(path):
  text = open(path).read()
  return [(line_to_midi(int(l), int(i)), int(n) * unit)
          for l, n, i in re.findall(r"2L(\d+)N(\d+)d\d+i(\d+)", text)]
def aubio_notes(path):
  out = []
  for row in open(path):
    f = row.split()
    if len(f) == 3:
      out.append((int(round(float(f[0]))), float(f[1])))
  return out
def score(truth, found):
  used, hits = set(), 0
  for pitch, onset in found:
    for j, (tp, to) in enumerate(truth):
      if j not in used and tp == pitch and abs(to - onset) <= unit:
        used.add(j)
        hits += 1
        break
  return hits
totals = {"tonescan": [0, 0], "aubionotes": [0, 0]}
ref_total = 0
print("%-16s %5s  %-24s %-24s" % ("melody", "notes", "tonescan P / R", "aubionotes P / R"))
for truth_path in sorted(glob.glob(work + "/*.truth")):
  base = truth_path[:-6]
  truth = [(int(a), float(b)) for a, b in (r.split() for r in open(truth_path) if r.strip())]
  ref_total += len(truth)
  cells = []
  for tool, found in (("tonescan", tonescan_notes(base + ".sco")), ("aubionotes", aubio_notes(base + ".aubio"))):
    hits = score(truth, found)
    totals[tool][0] += hits
    totals[tool][1] += len(found)
    p = hits / len(found) if found else 0.0
    cells.append("%5.2f / %4.2f (%d found)" % (p, hits / len(truth), len(found)))
  print("%-16s %5d  %-24s %-24s" % (os.path.basename(base), len(truth), cells[0], cells[1]))
cells = []
for tool in ("tonescan", "aubionotes"):
  hits, found = totals[tool]
  cells.append("%5.2f / %4.2f (%d found)" % (hits / found if found else 0.0, hits / ref_total, found))
print("%-16s %5d  %-24s %-24s" % ("all", ref_total, cells[0], cells[1]))
PY
