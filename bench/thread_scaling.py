#!/usr/bin/env python3
"""Thread scaling of a render beside the machine's own ceiling, in one run.

Renders TEXTURE (default examples/wood.tdf) at 1024x1024 with the render host
on 1, 2, 4, 8 and every hardware thread, and runs thread_ceiling (a lock-free
arithmetic loop, rows taken as the host takes them, its length matched to the
one-thread render) on the same threads, the two alternating. Each figure is
the fastest of --repeat runs, which is the least disturbed by other work on
the machine. The speed-up of T threads is the one-thread time over the
T-thread time; efficiency is the render's speed-up over the ceiling's.

Given --build more than once (a build of the change beside one of the code
before it), every build's render takes its turn beside the ceiling (the
last build's thread_ceiling), so that their figures come from the same run.

With --mixed a second ceiling runs beside the first: thread_ceiling's
floating-point items with square roots and divisions in independent chains,
whose speed-up feels a core shared with another hardware thread the way
shading does; the integer chain of the first barely does. Its efficiency
column is printed beside the first one's.

    bench/thread_scaling.py [--build build]... [--texture FILE] [--res 1024] [--repeat 3]
                            [--mixed]
"""

import argparse
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The host writes the image in the format of the name's extension.
IMAGE_DIR = tempfile.mkdtemp(prefix="thread_scaling.")
atexit.register(shutil.rmtree, IMAGE_DIR, ignore_errors=True)
IMAGE = os.path.join(IMAGE_DIR, "render.png")


def render_seconds(build, texture, res, threads):
    out = subprocess.run(
        [os.path.join(build, "bin", "quintrel-render"), texture, "--res", str(res), str(res),
         "-t", str(threads), "-o", IMAGE],
        check=True, capture_output=True, text=True).stdout
    match = re.search(r"quintrel-render: ([0-9.]+) s with (\d+) thread.*?(\d+) shading samples", out)
    if not match:
        sys.exit("thread_scaling: no timing line from quintrel-render: " + out.strip())
    return float(match.group(1)), int(match.group(3))


def ceiling_seconds(build, threads, rows, columns, work, kind):
    # The chain is the default kind, which older builds' ceilings run too.
    out = subprocess.run(
        [os.path.join(build, "bin", "thread_ceiling"), str(threads), str(rows), str(columns),
         str(work)] + ([kind] if kind != "chain" else []),
        check=True, capture_output=True, text=True).stdout
    return float(out.split()[0])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", action="append",
                        help="build tree; again for another build to compare (default build)")
    parser.add_argument("--texture", default=os.path.join(here, "..", "examples", "wood.tdf"))
    parser.add_argument("--res", type=int, default=1024)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--mixed", action="store_true",
                        help="also the floating-point ceiling (see above)")
    args = parser.parse_args()
    builds = args.build or [os.path.join(here, "..", "build")]
    kinds = ["chain", "mixed"] if args.mixed else ["chain"]

    hardware = os.cpu_count() or 1
    counts = sorted({t for t in (1, 2, 4, 8) if t <= hardware} | {hardware})

    # Each ceiling's length: as long on one thread as the one-thread render,
    # both timed as the fastest of three so that one disturbed run does not
    # set it.
    runs = []
    for _ in range(3):
        runs.append(render_seconds(builds[0], args.texture, args.res, 1))
    render_one = min(seconds for seconds, _ in runs)
    samples = runs[0][1]
    probe = 200
    work = {}
    for kind in kinds:
        probe_seconds = min(ceiling_seconds(builds[-1], 1, args.res, args.res, probe, kind)
                            for _ in range(3))
        work[kind] = max(1, round(probe * render_one / probe_seconds))

    best_render = [{t: float("inf") for t in counts} for _ in builds]
    best_ceiling = {kind: {t: float("inf") for t in counts} for kind in kinds}
    for _ in range(args.repeat):
        for t in counts:
            for b, build in enumerate(builds):
                best_render[b][t] = min(best_render[b][t],
                                        render_seconds(build, args.texture, args.res, t)[0])
                for kind in kinds:
                    best_ceiling[kind][t] = min(
                        best_ceiling[kind][t],
                        ceiling_seconds(builds[-1], t, args.res, args.res, work[kind], kind))

    steps = ", ".join(f"{kind} {work[kind]}" for kind in kinds)
    print(f"{os.path.basename(args.texture)} at {args.res}x{args.res}: {samples} shading samples; "
          f"ceiling steps per item: {steps}; {hardware} hardware threads; "
          f"fastest of {args.repeat}")
    for b, build in enumerate(builds):
        if len(builds) > 1:
            print(f"{build}:")
        header = f"{'threads':>7} {'render s':>9} {'speed-up':>8}"
        for kind in kinds:
            header += f" {kind + ' s':>9} {'speed-up':>8} {'efficiency':>10}"
        print(header)
        for t in counts:
            render_up = best_render[b][1] / best_render[b][t]
            line = f"{t:>7} {best_render[b][t]:>9.3f} {render_up:>8.2f}"
            for kind in kinds:
                ceiling_up = best_ceiling[kind][1] / best_ceiling[kind][t]
                line += (f" {best_ceiling[kind][t]:>9.3f} {ceiling_up:>8.2f}"
                         f" {100.0 * render_up / ceiling_up:>9.1f}%")
            print(line)

if __name__ == "__main__":
    main()
