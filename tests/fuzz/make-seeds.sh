#!/usr/bin/env bash
# Makes the fuzz targets' seed inputs in tests/fuzz/seeds/<target>/ from the
# game's own data set and tools (a built tree, by default build/). The seeds
# are checked in; run this again when a file format changes.
#
#     bash tests/fuzz/make-seeds.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
DATA=$BUILD/data
SEEDS=tests/fuzz/seeds
for tool in "$BUILD/kavro-arc"; do
  [ -x "$tool" ] || { echo "make-seeds: $tool is not built" >&2; exit 1; }
done
[ -f "$DATA/BSCRS.KVR" ] || { echo "make-seeds: $DATA is not built" >&2; exit 1; }
rm -rf "$SEEDS"
mkdir -p "$SEEDS"/{archive_member,course_blocks,map_member,records,replay,road_mask,sekvo_song,wave_reader,wavkey_definition}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Map members: the decoded first course and the bonus course text.
"$BUILD/kavro-arc" extract "$DATA/BSCRS.KVR" 1 "$SEEDS/map_member/course01.me"
"$BUILD/kavro-arc" extract "$DATA/BSCRS.KVR" 17 "$tmp/bonus.txt"

# Archive members: coded members as they stand in the archive (S, N, stream),
# and the members the archive writer makes of a few small inputs.
python3 - "$DATA/BSCRS.KVR" "$SEEDS/archive_member" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos, n, members = 8, 0, []
while pos + 8 <= len(data):
    s, = struct.unpack_from('<I', data, pos)
    members.append(data[pos:pos + 8 + s])
    pos += 8 + s
# The smallest two course members and the bonus text member.
for i, m in sorted(enumerate(members[:16]), key=lambda e: len(e[1]))[:2]:
    open(f'{sys.argv[2]}/member{i + 1:02d}.bin', 'wb').write(m)
open(f'{sys.argv[2]}/member17.bin', 'wb').write(members[16])
EOF
printf 'abc' > "$tmp/abc"
printf 'aaaa' > "$tmp/aaaa"
printf 'aabc' > "$tmp/aabc"
for name in abc aaaa aabc; do
  "$BUILD/kavro-arc" pack "$tmp/$name.kvr" "$tmp/$name"
  tail -c +9 "$tmp/$name.kvr" > "$SEEDS/archive_member/$name.bin"
done

# Records: the template, the bonus blocks, and an old-format file.
cp "$DATA/RECORD.DA_" "$SEEDS/records/template.txt"
cp "$tmp/bonus.txt" "$SEEDS/records/bonus.txt"
# The editor's reader of the bonus blocks: the bonus text and a comment, a
# line with spaces and a field too long.
cp "$tmp/bonus.txt" "$SEEDS/course_blocks/bonus.txt"
printf '/ comment\n 16 , 13\nNAME-WITH-A-VERY-LONG-TEXT-OF-FORTY-CHARS,1,**\n' > "$SEEDS/course_blocks/long-field"
python3 - "$DATA/RECORD.DA_" "$SEEDS/records/old-format.txt" <<'EOF'
import sys
lines = open(sys.argv[1]).read().split('\n')
out, i = ['0009' + lines[0][4:]] if lines else [], 1
# Every course block gets the old format's extra line in front of it.
out.append(lines[1])
block_start = True
for line in lines[2:]:
    if block_start and line and not line.startswith('/'):
        out.append('OLD,0')
        block_start = False
    out.append(line)
    if line == '':
        block_start = True
open(sys.argv[2], 'w').write('\n'.join(out))
EOF

# Road mask: the game's own.
cp "$DATA/road_kvr.msk" "$SEEDS/road_mask/road_kvr.msk"

# Replay files: two filled slots of three laps each, with streams of the
# current 3-byte form (head 01 FF FF FF, start position in bytes 8-11) and of
# the older 2-byte form.
python3 - "$SEEDS/replay/two-slots.REP" <<'EOF2'
import struct, sys
def current(n):
    s = bytes([1, 255, 255, 255, 0, 0, 0, 0, 0x02, 0x10, 0x03, 0x20, 0])
    for i in range(n):
        dx = 3 if i % 40 < 20 else 0x83          # sign and magnitude
        lap = 0x80 if i % 50 == 49 else 0
        s += bytes([dx, 1, (i // 8) % 24 | lap])
    return s
def older(n):
    s = bytes([0, 255, 255, 255, 0x02, 0x10, 0x03, 0x20, 0])
    for i in range(n):
        s += bytes([0x13 if i % 2 else 0x02, 0x81 if i % 30 == 29 else 0x01])
    return s
laps = struct.pack('<3I', 31000, 30500, 32250)
slots = [laps + current(150), laps + older(90)]
head = struct.pack('<3I', 0, 5, 3) + struct.pack('<5I', len(slots[0]), len(slots[1]), 0, 0, 0)
open(sys.argv[1], 'wb').write(head + slots[0] + slots[1])
EOF2

# Songs: the two smallest GM songs of the data set.
ls -S "$DATA"/gm/*.mid | tail -2 | while read -r f; do cp "$f" "$SEEDS/sekvo_song/"; done

# WAVE files: the smallest effect, cut to its first 2000 bytes (the header and
# some data: the reader takes what is there).
smallest=$(ls -S "$DATA"/*.wav | tail -1)
head -c 2000 "$smallest" > "$SEEDS/wave_reader/$(basename "$smallest")"

# WavKey definitions: the fuzz target's scratch folder holds a.wav.
printf '* two samples on program 0\r\n@0,2,0,300\na.wav,36,40\na.wav,60,127\n' > "$SEEDS/wavkey_definition/two-samples.def"
printf '@0,1,0,0\na.wav,60,127\n@1,1,0,0\na.wav,30,90\n' > "$SEEDS/wavkey_definition/two-programs.def"
# Found by fuzzing: rows whose voice ranges run past the voice table.
printf '@~,10,,0\na.wav,,0,0\1770\na.wav,,10,,0\na.wav,,060,z1,0\377:0\n0,,0\na.wav,,0,0' > "$SEEDS/wavkey_definition/voices-past-the-table.def"
# Counts that wrap an int: voices per sample added to a first voice above 0,
# and a release step subtracted from a volume.
printf '@0,1,0,0\na.wav,60,127\n@1,2147483647,0,0\na.wav,60,127\n' > "$SEEDS/wavkey_definition/huge-voices-per-sample.def"
printf '@0,1,0,2147483647\na.wav,60,127\n' > "$SEEDS/wavkey_definition/release-step-near-int-max.def"

du -sh "$SEEDS"
