#!/usr/bin/env python3
"""Reads a trace of the real game's passes (written by the preloaded pace shim) and prints the
pacing figures: 30-pass window lengths, how late each pass ended against its deadline, and the CPU
the process used per second of pacing."""
import sys


def load(path):
    events, hwm = [], None
    for line in open(path):
        f = line.split()
        if f[0] == "H":
            hwm = int(f[1])
        elif f[0] in "PTSW":
            events.append((f[0], int(f[1]), int(f[2]), int(f[3]), int(f[4])))
    return events, hwm


def threads(path):
    out = {}
    for line in open(path):
        f = line.split()
        if f[0] == "time":
            out["_time"] = float(f[1])
        else:
            out[f[0]] = out.get(f[0], 0) + int(f[1])
    return out


def pct(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(p * len(v)))]


def main():
    events, hwm = load(sys.argv[1])
    skip_seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0

    # The clock the game reads: ticks t at real time r means origin + t ms <= r < origin + (t+1) ms.
    ticks = [(e[1], e[2]) for e in events if e[0] == "T"]
    hi = min(r - t * 1_000_000 for r, t in ticks)
    lo = max(r - (t + 1) * 1_000_000 for r, t in ticks)
    origin = (hi + lo) / 2

    # Passes: each present of the loop is followed by the pacing's clock reading and maybe a sleep.
    # The first present is the start-up's wait text; the loop's passes follow.
    presents = [i for i, e in enumerate(events) if e[0] == "P"]
    passes = []  # (window start ticks, k, end real ns, slept, main-thread cpu at the pass's end)
    window_start, k = None, 0
    window_read = {}
    prev_end_index = presents[0]
    for n, pi in enumerate(presents[1:], start=1):
        # Clock readings between the previous pass's end and this present start a window.
        before = [events[j] for j in range(prev_end_index + 1, pi) if events[j][0] == "T"]
        if before:
            window_start, k = before[-1][2], 0
            window_read[window_start] = before[-1][1]
        k += 1
        j = pi + 1
        finish = None
        end = None
        slept = False
        target = None  # where the pass's first sleep was asked to end
        turned = None  # whether the clock's millisecond turned between the pacing's reading and the sleep's own
        own = None
        while j < len(events) and events[j][0] != "P":
            e = events[j]
            if e[0] == "T" and finish is None:
                finish = e
                end = e[1]
            elif e[0] == "T" and target is None:
                own = e  # the sleep's own reading, if a sleep follows
            elif e[0] == "S":
                slept = True
                if target is None:
                    target = e[1] + e[2]
                    if own is not None:
                        turned = own[2] != finish[2]
            elif e[0] == "W":
                end = e[1]
                # A sleep woken before its deadline sleeps again (clock readings may come between):
                # the pass ends at the last wake-up.
                n2 = j + 1
                while n2 < len(events) and events[n2][0] == "T":
                    n2 += 1
                if n2 < len(events) and events[n2][0] == "S":
                    j = n2
                    continue
                break
            j += 1
        if finish is None or window_start is None:
            break
        passes.append((window_start, k, end, slept, j, events[pi][1], target, turned))
        prev_end_index = j if (j < len(events) and events[j][0] == "W") else pi + 1

    t0 = events[presents[0]][1]
    steady = [p for p in passes if p[2] - t0 > skip_seconds * 1e9]
    over = []
    windows = {}
    target_off = []  # the sleep's own target against the pass's deadline, ms
    turned = [p[7] for p in steady if p[7] is not None]
    late_causes = {"woke late from its sleep": 0, "slept to the wrong moment": 0,
                   "no sleep: the pass's work ran past the deadline": 0}
    for ws, k, end, slept, _, _, target, _ in steady:
        deadline = origin + (ws + k * 1000 // 30) * 1_000_000
        over.append((end - deadline) / 1e6)
        if target is not None:
            target_off.append((target - deadline) / 1e6)
        if end - deadline > 1_000_000:
            if target is None:
                late_causes["no sleep: the pass's work ran past the deadline"] += 1
            elif abs(target - deadline) > 500_000:
                late_causes["slept to the wrong moment"] += 1
            else:
                late_causes["woke late from its sleep"] += 1
        windows.setdefault(ws, []).append((k, end))
    lengths = []
    for ws, items in windows.items():
        if len(items) == 30 and items[-1][0] == 30:
            lengths.append((items[-1][1] - window_read[ws]) / 1e6)
    # Full 30-pass periods, first pass's clock reading to the next window's, gap included.
    starts = sorted(windows)
    periods = [b - a for a, b in zip(starts, starts[1:])]

    # CPU over the steady part: the whole process, the main thread in its sleeps, the main thread's
    # work (pump, drawing, present).
    first_i, last_i = steady[0][4], steady[-1][4]
    span = events[first_i:last_i + 1]
    proc = [e for e in span if e[4] > 0]
    wall = (proc[-1][1] - proc[0][1]) / 1e9
    proc_cpu = (proc[-1][4] - proc[0][4]) / 1e9
    main_cpu = (span[-1][3] - span[0][3]) / 1e9
    sleep_cpu = 0
    pending = None
    for e in span:
        if e[0] == "S":
            pending = e
        elif e[0] == "W" and pending is not None:
            sleep_cpu += e[3] - pending[3]
            pending = None
    sleep_cpu /= 1e9
    sleep_over = []
    pending = None
    for e in span:
        if e[0] == "S":
            pending = e
        elif e[0] == "W" and pending is not None:
            sleep_over.append((e[1] - pending[1] - pending[2]) / 1e6)
            pending = None
    work_cpu = main_cpu - sleep_cpu
    slept = sum(1 for p in steady if p[3])

    print(f"| passes measured | {len(steady)} over {wall:.1f} s ({slept} slept, {len(steady) - slept} ended past their deadline with no sleep) | | |")
    print(f"| 30-pass window, first clock reading to end of 30th pass | mean {sum(lengths) / len(lengths):.2f} ms, min {min(lengths):.2f}, max {max(lengths):.2f} ({len(lengths)} windows) | {sum(lengths) / len(lengths) / 1000:.4f} of 1000 ms | 1000..1005 ms |")
    print(f"| 30-pass period, window start to next window start | mean {sum(periods) / len(periods):.2f} ms, max {max(periods):.2f} | | |")
    print(f"| pass end past its deadline | median {pct(over, 0.5):.3f} ms, **p99 {pct(over, 0.99):.3f} ms**, max {max(over):.3f} ms | p99 {pct(over, 0.99) / (1000 / 30):.3f} of a 33.3-ms pass | p99 < 1 ms |")
    n_late = sum(late_causes.values())
    print(f"| passes ending more than 1 ms past their deadline | {n_late} of {len(steady)}: " +
          ", ".join(f"{v} {k}" for k, v in late_causes.items()) + f" | {n_late / len(steady) * 100:.1f} % | < 1 % |")
    stale = [t for t in target_off if abs(t) > 0.5]
    if target_off:
        print(f"| the sleep's target − the pass's deadline | {len(stale)} of {len(target_off)} sleeps more than 0.5 ms off (largest {max(target_off, key=abs):+.3f} ms) | | 0 |")
    if turned:
        print(f"| the clock's millisecond turned between the pacing's reading and the sleep's own | {sum(turned)} of {len(turned)} sleeps | {sum(turned) / len(turned) * 100:.1f} % | (a sleep counted from its own reading wakes 1 ms late in these) |")
    print(f"| the sleep alone: slept − asked | median {pct(sleep_over, 0.5):.3f} ms, p99 {pct(sleep_over, 0.99):.3f} ms, max {max(sleep_over):.3f} ms | | |")
    print(f"| process CPU | {proc_cpu / wall * 100:.1f} % of a core | | |")
    print(f"| main thread: pump, drawing, present | {work_cpu / wall * 100:.1f} % of a core ({work_cpu / len(steady) * 1e3:.2f} ms a pass) | | |")
    print(f"| main thread while sleeping | {sleep_cpu / wall * 100:.2f} % of a core | | no spinning |")
    if len(sys.argv) > 4:
        a, b = threads(sys.argv[3]), threads(sys.argv[4])
        secs = b["_time"] - a["_time"]
        groups = {}
        for name in b:
            if name == "_time":
                continue
            g = "llvmpipe (OpenGL rasteriser)" if name.startswith("llvmpipe") else \
                "SDL audio (mixer, MP3 decoding)" if name.startswith("SDLAudio") else \
                "main thread" if name == "main" else "other threads"
            groups[g] = groups.get(g, 0) + (b[name] - a.get(name, 0)) / 100
        for g in sorted(groups):
            print(f"| {g} (from /proc, 10-ms ticks) | {groups[g] / secs * 100:.1f} % of a core | | |")
        outside = sleep_cpu / wall + groups.get("SDL audio (mixer, MP3 decoding)", 0) / secs + \
            groups.get("other threads", 0) / secs
        print(f"| **CPU outside the drawing** (main thread asleep + audio + other threads) | **{outside * 100:.1f} % of a core** | | < 5 % |")
        print(f"RESULT outside_pct {outside * 100:.2f}")
    print(f"| process − main thread's pass work (drawing threads included) | {(proc_cpu - work_cpu) / wall * 100:.1f} % of a core | | |")
    print(f"RESULT pacing stale_sleeps {len(stale)} window_mean_ms {sum(lengths) / len(lengths):.2f} window_max_ms {max(lengths):.2f} p99_over_ms {pct(over, 0.99):.3f} outside_pct {(proc_cpu - work_cpu) / wall * 100:.2f} hwm_kb {hwm}")


if __name__ == "__main__":
    main()
