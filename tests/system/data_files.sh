#!/usr/bin/env bash
# needs: gcc pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev python3
#
# Checks the files in data/ against what the game relies on: picture sizes,
# the grid's 80-px horizontal period, the anchor points and transparency of
# the sprites, and for every track what SDL_mixer actually plays: length,
# rate, channels, peak level, loudness (the missions alike, the title below
# them), and for the looping mission tracks a
# seam with neither a gap of silence nor a click.
#
# Pictures are read through SDL_image and music through SDL_mixer (with the
# disk audio driver running as fast as it can), by tools/pulsewake_probe.c,
# compiled here into a temporary folder. Run from the repository root;
# DATA_DIR=path checks another folder instead of data/.
set -u
DATA_DIR=${DATA_DIR:-data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! gcc -O2 -o "$work/probe" tools/pulsewake_probe.c \
        $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_mixer) 2>"$work/cc.log"; then
    cat "$work/cc.log"
    echo "FAIL: cannot build tools/pulsewake_probe.c"
    exit 1
fi

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0

fail=0
for png in logo.png img/grid.png img/character.png img/crosshair.png; do
    out="$work/$(echo "$png" | tr / _).rgba"
    if ! "$work/probe" png "$DATA_DIR/$png" "$out" 2>>"$work/probe.log"; then
        echo "FAIL: $DATA_DIR/$png does not load"; fail=1
    fi
done
for t in title game_easy game_normal game_hard game_extra game_cantclear; do
    plays=2
    [ "$t" = title ] && plays=1
    if ! "$work/probe" music "$DATA_DIR/bgm/$t.mp3" "$plays" "$work/$t.raw" 2>>"$work/probe.log"; then
        echo "FAIL: $DATA_DIR/bgm/$t.mp3 does not play"; fail=1
    fi
done
[ "$fail" = 0 ] || { grep -v CRITICAL "$work/probe.log"; exit 1; }

python3 - "$DATA_DIR" "$work" <<'EOF'
import array, math, os, sys

data, work = sys.argv[1], sys.argv[2]
failures = []

def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)

# ------------------------------------------------------------------ pictures
def load(name):
    with open(os.path.join(work, name.replace('/', '_') + '.rgba'), 'rb') as f:
        w, h = map(int, f.readline().split())
        return w, h, f.read()

def alpha_stats(w, h, px):
    """Total alpha and its centre of mass (pixel centres at x + 0.5)."""
    tot = sx = sy = 0
    for y in range(h):
        row = px[y * w * 4:(y + 1) * w * 4]
        for x in range(w):
            a = row[x * 4 + 3]
            if a:
                tot += a; sx += a * (x + 0.5); sy += a * (y + 0.5)
    return tot, (sx / tot if tot else -1), (sy / tot if tot else -1)

w, h, px = load('img/grid.png')
check(w >= 719 and h == 480, f"grid is {w}x{h} (needs >= 719 wide, 480 high)")
stride = w * 4
bad_rows = [y for y in range(h) if px[y * stride: y * stride + (w - 80) * 4] != px[y * stride + 320: (y + 1) * stride]]
check(not bad_rows, f"grid column x equals column x+80 on every row ({len(bad_rows)} rows differ)")
lum = [0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2] for i in range(0, len(px), 4 * 7)]
mean = sum(lum) / len(lum)
check(mean < 40 and max(lum) < 110, f"grid is dark: mean luminance {mean:.1f}, brightest {max(lum):.0f} (of 255)")

w, h, px = load('logo.png')
check(90 <= w <= 120 and 90 <= h <= 120, f"logo is {w}x{h} (about 100x100)")
corners = [px[(y * w + x) * 4 + 3] for x in (0, 1, w - 2, w - 1) for y in (0, 1, h - 2, h - 1)]
check(max(corners) == 0, f"logo corners transparent (max alpha {max(corners)})")
opaque = sum(1 for i in range(3, len(px), 4) if px[i] >= 250)
check(opaque >= w * h // 5, f"logo mark is solid enough to show through its fade ({opaque} opaque pixels)")

w, h, px = load('img/character.png')
check(18 <= w <= 26 and 14 <= h <= 22, f"character is {w}x{h} (about 22x18)")
tot, cx, cy = alpha_stats(w, h, px)
check(abs(cx - 11) <= 1.0 and abs(cy - 9) <= 1.0, f"character centred on (11, 9): alpha centroid ({cx:.2f}, {cy:.2f})")
opaque = sum(1 for i in range(3, len(px), 4) if px[i] >= 250)
check(opaque >= w * h // 3, f"character is solid enough to read ({opaque} opaque pixels)")

w, h, px = load('img/crosshair.png')
check((w, h) == (50, 50), f"crosshair is {w}x{h} (needs 50x50)")
tot, cx, cy = alpha_stats(w, h, px)
check(abs(cx - 25) <= 0.5 and abs(cy - 25) <= 0.5, f"crosshair centred on (25, 25): alpha centroid ({cx:.2f}, {cy:.2f})")
far = [px[(y * w + x) * 4 + 3] for y in range(h) for x in range(w) if math.hypot(x + 0.5 - 25, y + 0.5 - 25) > 24.5]
near = [px[(y * w + x) * 4 + 3] for y in range(h) for x in range(w) if math.hypot(x + 0.5 - 25, y + 0.5 - 25) <= 14]
check(max(far) == 0, f"crosshair transparent farther than 24.5 px from its centre (max alpha {max(far)})")
check(sum(1 for a in near if a >= 200) >= 40, "crosshair has a visible mark near its centre")

# ------------------------------------------------------------------ music
RATE = 44100

def mp3_info(path):
    """Sample rate, channel mode and the gapless length announced by the
    encoder's Info/LAME tag (frames * 1152 - delay - padding)."""
    b = open(path, 'rb').read()
    i = 0
    if b[:3] == b'ID3':
        i = 10 + ((b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9])
    while i + 4 < len(b) and not (b[i] == 0xFF and (b[i + 1] & 0xE0) == 0xE0):
        i += 1
    h = b[i:i + 4]
    version = (h[1] >> 3) & 3          # 3 = MPEG-1
    rate = {3: (44100, 48000, 32000)}.get(version, (0, 0, 0))[(h[2] >> 2) & 3] if ((h[2] >> 2) & 3) < 3 else 0
    mode = h[3] >> 6                   # 3 = mono
    side = 17 if mode == 3 else 32
    tag = b[i + 4 + side:i + 8 + side]
    length = None
    if tag in (b'Xing', b'Info'):
        p = i + 8 + side
        flags = int.from_bytes(b[p:p + 4], 'big'); p += 4
        frames = None
        if flags & 1:
            frames = int.from_bytes(b[p:p + 4], 'big'); p += 4
        if flags & 2: p += 4
        if flags & 4: p += 100
        if flags & 8: p += 4
        if b[p:p + 4] == b'LAME' and frames is not None:
            d = b[p + 21:p + 24]
            delay = (d[0] << 4) | (d[1] >> 4)
            padding = ((d[1] & 15) << 8) | d[2]
            length = frames * 1152 - delay - padding
    return rate, mode, length, len(b)

def db(v):
    return 20 * math.log10(v) if v > 0 else -999.0

loudness = {}
for name in ('title', 'game_easy', 'game_normal', 'game_hard', 'game_extra', 'game_cantclear'):
    path = os.path.join(data, 'bgm', name + '.mp3')
    rate, mode, n, size = mp3_info(path)
    plays = 1 if name == 'title' else 2
    pcm = array.array('h')
    with open(os.path.join(work, name + '.raw'), 'rb') as f:
        pcm.frombytes(f.read())
    if sys.byteorder != 'little':
        pcm.byteswap()
    print(f"---- {name}: {size / 1e6:.2f} MB, {rate} Hz, {'mono' if mode == 3 else 'stereo'}, "
          f"tag length {n} samples ({(n or 0) / RATE:.3f} s)")
    check(rate == RATE and mode != 3, f"{name} is 44.1 kHz stereo")
    if n is None:
        check(False, f"{name} carries the encoder's gapless length (LAME tag)")
        continue
    frames = len(pcm) // 2
    # What the mixer played: every sample from plays * n on is silence (the
    # end of the last buffer), and the music reaches that point.
    tail = pcm[2 * plays * n:]
    check(frames >= plays * n and not any(tail),
          f"{name} plays {plays} x {n} samples and then stops (mixer wrote {frames}, {len(tail) // 2} after the end)")
    lo = 45.0 if name == 'title' else 30.0
    hi = 120.0 if name == 'title' else 90.0
    check(lo <= n / RATE <= hi, f"{name} lasts {n / RATE:.2f} s (needs {lo:.0f}..{hi:.0f} s)")
    one = pcm[:2 * n]
    peak = max(max(one), -min(one)) / 32768.0
    rms = math.sqrt(sum(map(lambda v: v * v, one[::3])) / max(1, len(one[::3]))) / 32768.0
    loudness[name] = db(rms)
    check(db(peak) <= -1.0, f"{name} peak {db(peak):.2f} dBFS (needs <= -1.00), RMS {db(rms):.2f} dBFS")
    if name == 'title':
        last = one[-2 * RATE // 10:]
        check(max(map(abs, last)) < 100, f"{name} has faded out by its end (last 0.1 s peaks at {max(map(abs, last))})")
        continue
    # The seam: sample n of the two-play stream is the first sample of the
    # second play. Around it the waveform must neither stop (a run of
    # digital silence, the usual sign of encoder delay or padding) nor jump
    # more than it does anywhere in the second before and after.
    win = RATE // 20
    longest = run = 0
    for i in range(n - win, n + win):
        if pcm[2 * i] == 0 and pcm[2 * i + 1] == 0:
            run += 1; longest = max(longest, run)
        else:
            run = 0
    check(longest < 4, f"{name} seam: longest run of silent samples within 50 ms is {longest}")
    # A gap that the encoder has smeared is no longer exact zeros but still a
    # dip in level: compare the quietest millisecond near the seam with the
    # quiet end of the milliseconds in the second on either side of it.
    def level(start):
        seg = pcm[2 * start:2 * (start + 44)]
        return math.sqrt(sum(v * v for v in seg) / len(seg))
    near = min(level(i) for i in range(n - 882, n + 882, 11))
    others = sorted(level(i) for i in list(range(n - RATE, n - 1764, 22)) + list(range(n + 1764, n + RATE, 22)))
    p1 = others[len(others) // 100]
    check(near >= 0.2 * p1, f"{name} seam: quietest millisecond within 20 ms has RMS {near:.0f}, "
                            f"1% of the milliseconds around are quieter than {p1:.0f}")
    for ch, chname in ((0, 'L'), (1, 'R')):
        def step(i):
            return abs(pcm[2 * i + ch] - pcm[2 * (i - 1) + ch])
        seam = max(step(i) for i in range(n - 22, n + 23))           # +-0.5 ms
        around = sorted(step(i) for i in list(range(n - RATE, n - 22)) + list(range(n + 23, n + RATE)))
        p999 = around[int(len(around) * 0.999)]
        # The start of the track against the end of the first play: the
        # same music, so its samples should line up with what came before.
        check(seam <= p999, f"{name} seam {chname}: largest step {seam} at the seam, "
                            f"99.9% of steps within 1 s are <= {p999} (max {around[-1]})")

missions = {k: v for k, v in loudness.items() if k != 'title'}
if missions:
    spread = max(missions.values()) - min(missions.values())
    check(spread <= 3.0, f"mission tracks have similar loudness: RMS from {min(missions.values()):.2f} to "
                         f"{max(missions.values()):.2f} dBFS (spread {spread:.2f} dB, needs <= 3)")
if missions and 'title' in loudness:
    # The missions play at the game's volume 150, the title at full volume: the missions are
    # mastered hotter to make up for it. (How loud each is as heard is checked in the SDL layer's
    # tests, through the game's own volume curve.)
    below = [v - loudness['title'] for v in missions.values()]
    check(all(3.0 <= b <= 10.0 for b in below),
          f"the title is mastered {min(below):.2f} to {max(below):.2f} dB below the missions (needs 3 to 10)")

# ------------------------------------------------------------------ font and size
font = os.path.join(data, 'smart_font.otf')
head = open(font, 'rb').read(4) if os.path.exists(font) else b''
check(head == b'OTTO', f"smart_font.otf is an OpenType (CFF) font ({head!r})")
check(os.path.exists(os.path.join(data, 'LICENSE-font.txt')), "the font's licence ships beside it")
size = sum(os.path.getsize(os.path.join(r, f)) for r, _, fs in os.walk(data) for f in fs)
check(size < 10_000_000, f"data/ holds {size / 1e6:.2f} MB (needs < 10 MB)")

if failures:
    print(f"{len(failures)} check(s) failed:")
    for f in failures:
        print("  " + f)
    sys.exit(1)
print("all data checks passed")
EOF
