"""Texture.evaluate() of 1,000,000 points against the C++ engine on the same
threads (bench/points_evaluate_bench.cpp): the same texture, the same points,
the same requests. Prints the C++ throughputs of one Evaluate call per point
and of EvaluateBlock, the Python one, and Python's ratio to the block path
per thread count.

    python_evaluate_bench.py POINTS_EVALUATE_BENCH TEXTURE
"""

import json
import subprocess
import sys
import time

import numpy as np

import quintrel

POINTS = 1_000_000
THREADS = (1, 4, 8)
REPEATS = 5


def points():
    # The scatter of points_evaluate_bench.cpp, in the same float32 steps.
    i = np.arange(POINTS, dtype=np.uint64)
    columns = []
    for step, modulus in ((7919, 10007), (104729, 10009), (1299709, 10037)):
        fraction = ((i * np.uint64(step)) % np.uint64(modulus)).astype(np.float32)
        columns.append(fraction / np.float32(modulus) * np.float32(4.0) - np.float32(2.0))
    return np.stack(columns, axis=1)


def cpp_rates(bench):
    done = subprocess.run(
        [bench, "--benchmark_format=json", "--benchmark_repetitions=3",
         "--benchmark_report_aggregates_only=true"],
        capture_output=True, text=True, check=True)
    rates = {}
    for run in json.loads(done.stdout)["benchmarks"]:
        if run.get("aggregate_name") == "median":
            name, threads = run["run_name"].split("/")[:2]
            rates[(name.endswith("InBlocks"), int(threads))] = run["items_per_second"]
    return rates


def python_rate(texture, p, threads):
    texture.evaluate(p[:10000], threads=threads)  # clones made outside the timing
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        texture.evaluate(p, threads=threads)
        best = min(best, time.perf_counter() - start)
    return POINTS / best


def main():
    bench, path = sys.argv[1], sys.argv[2]
    cpp = cpp_rates(bench)
    texture = quintrel.Texture(path)
    p = points()
    print(f"evaluate of {POINTS:,} points of {path}")
    print(f"{'threads':>7} {'C++ per point':>14} {'C++ blocks':>14} {'Python points/s':>16} "
          f"{'ratio':>6}")
    for threads in THREADS:
        rate = python_rate(texture, p, threads)
        single, blocks = cpp[(False, threads)], cpp[(True, threads)]
        print(f"{threads:>7} {single:>14,.0f} {blocks:>14,.0f} {rate:>16,.0f} "
              f"{rate / blocks:>6.2f}")


if __name__ == "__main__":
    main()
