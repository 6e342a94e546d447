"""Texture.evaluate() of 1,000,000 points, call after call, as a script makes
them: each call starts threads of its own. Prints every call's seconds for
threads=1 and threads=0 (every hardware thread), the slowest call over the
first, and the speed-up of threads=0 over threads=1 (median calls).

    python_calls_bench.py TEXTURE [CALLS]

Runs with whatever `quintrel` module Python finds: the build's (PYTHONPATH)
or the installed package's.
"""

import statistics
import sys
import time

import quintrel

from python_evaluate_bench import POINTS, points  # the same scatter


def main():
    path = sys.argv[1]
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    p = points()
    medians = {}
    print(f"evaluate of {POINTS:,} points of {path}, {calls} calls each")
    for threads in (1, 0):
        texture = quintrel.Texture(path)
        seconds = []
        for _ in range(calls):
            start = time.perf_counter()
            texture.evaluate(p, threads=threads)
            seconds.append(time.perf_counter() - start)
        medians[threads] = statistics.median(seconds)
        print(f"threads={threads}: " + " ".join(f"{s:.3f}" for s in seconds) +
              f"  slowest/first {max(seconds[1:]) / seconds[0]:.2f}")
    print(f"threads=0 over threads=1 (median calls): {medians[1] / medians[0]:.2f}x")


if __name__ == "__main__":
    main()
