#!/usr/bin/env python3
"""Start-up from the traces of several runs: exec to the first present (and to the second, the
game's first pass), and the peak resident memory."""
import statistics
import sys


def one(path):
    exec_ns, hwm, presents = None, None, []
    for line in open(path):
        f = line.split()
        if f[0] == "E":
            exec_ns = int(f[1])
        elif f[0] == "H":
            hwm = int(f[1])
        elif f[0] == "P":
            presents.append(int(f[1]))
    return [(p - exec_ns) / 1e6 for p in presents[:2]], hwm


def main():
    """Prints: median ms to the first present, to the second (or -), peak resident kB."""
    runs = [one(p) for p in sys.argv[1:]]
    first = statistics.median(r[0][0] for r in runs)
    second = statistics.median(r[0][1] for r in runs) if all(len(r[0]) > 1 for r in runs) else None
    hwm = statistics.median(r[1] for r in runs)
    print(f"{first:.1f} {'-' if second is None else f'{second:.1f}'} {hwm:.0f}")


if __name__ == "__main__":
    main()
