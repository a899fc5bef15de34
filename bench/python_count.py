#!/usr/bin/python3
"""The Python module against Pillow, OpenCV and numpy, and on a Dask cluster.

    PYTHONPATH=build/release/python bench/python_count.py [SECTION]... \\
        [--data bench/data/python] [--cli build/release/cli/rgbhist]

Sections (all by default):
  calls   rgbhist.count(path) over 1,000 BMP, 1,000 PNG and 1,000 JPEG files
          (320 x 240) against Image.open(p).convert("RGB").histogram() and
          cv2.imread + three cv2.calcHist; the CLI's per-file cost beside it
  arrays  count_array on a 48 MP array against np.bincount per channel and
          cv2.calcHist x3
  totals  total(paths, jobs=8) against Pillow in a Pool(8), and the CLI -j 8
  dask    10,000 files on 1, 2 and 4 Dask workers of two threads each, against
          the CLI on as many threads, by wall and by processor time (all the
          cluster's processes); then 4 workers with one killed in the middle
          of a run

Every timing is one run, but for the per-call loops (the least of three,
back to back); counts are checked equal first. The machine's load
is printed before and after: read the ratios, not the times.
"""

import argparse
import json
import os
import pathlib
import signal
import subprocess
import sys
import threading
import time
from multiprocessing import Pool

import numpy as np
from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import make_pictures  # noqa: E402
import rgbhist  # noqa: E402

KINDS = ("bmp", "png", "jpg")
PER_KIND = 1000
DASK_FILES = 10000


def load():
    return os.getloadavg()[0]


def clock(function, *args, **kwargs):
    start = time.perf_counter()
    result = function(*args, **kwargs)
    return time.perf_counter() - start, result


def cpu_clock(function, *args, **kwargs):
    """Processor time (user and system) of this process and its children: on
    a loaded machine steadier than the wall clock for work on one thread."""
    def now():
        t = os.times()
        return t.user + t.system + t.children_user + t.children_system

    start = now()
    result = function(*args, **kwargs)
    return now() - start, result


def pillow_counts(path):
    with Image.open(path) as image:
        return np.array(image.convert("RGB").histogram(), np.uint64).reshape(3, 256)


def opencv_counts(path):
    import cv2

    image = cv2.imread(str(path), cv2.IMREAD_COLOR)
    # OpenCV's channels are blue, green, red.
    return np.stack([cv2.calcHist([image], [c], None, [256], [0, 256])[:, 0] for c in (2, 1, 0)]).astype(np.uint64)


def make_files(folder):
    """1,000 pictures of each kind, each a photo of its own; made once."""
    rng = np.random.default_rng(1)
    paths = {kind: [folder / kind / f"{i:04}.{kind}" for i in range(PER_KIND)] for kind in KINDS}
    if all(p.exists() for kind in KINDS for p in paths[kind]):
        return paths
    for kind in KINDS:
        (folder / kind).mkdir(parents=True, exist_ok=True)
    for i in range(PER_KIND):
        image = Image.fromarray(make_pictures.photo(320, 240, rng))
        for kind in KINDS:
            image.save(paths[kind][i], quality=90) if kind == "jpg" else image.save(paths[kind][i])
    return paths


def cli_seconds(cli, paths, jobs, timer=clock):
    seconds, _ = timer(subprocess.run, [cli, f"-j{jobs}", "--format=json", "--", *map(str, paths)],
                       stdout=subprocess.DEVNULL, check=True)
    return seconds


def section_calls(paths, cli):
    import cv2

    cv2.setNumThreads(1)
    print("\n## Per call: count(path) in a loop, against Pillow and OpenCV (processor time per file)")
    print("| kind | files | rgbhist.count | Pillow | OpenCV | Pillow / rgbhist | OpenCV / rgbhist |"
          " CLI -j1 run / files | the same, start-up out | count - CLI | count - CLI, start-up out |"
          " count - total(jobs=1) per file |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for kind in KINDS:
        files = paths[kind]
        for path in files[:50]:
            ours = rgbhist.count(path)
            assert np.array_equal(ours, pillow_counts(path)), path
            assert np.array_equal(ours, opencv_counts(path)), path
        # Every file in the page cache first, for each tool alike.
        for path in files:
            path.read_bytes()
        # Each tool and the CLI back to back, three times, the least of each,
        # the machine being shared. The CLI's cost per file is that of one
        # -j 1 run over the files divided by their number, and the same with
        # its start-up (a run over one file) taken away.
        # total(files, jobs=1) counts them on the same road in one call: what
        # a loop of count() costs beyond it is the calls' own.
        ours = pillow = opencv = per_file = started = inside = float("inf")
        for _ in range(3):
            pillow = min(pillow, cpu_clock(lambda: [pillow_counts(p) for p in files])[0])
            opencv = min(opencv, cpu_clock(lambda: [opencv_counts(p) for p in files])[0])
            ours = min(ours, cpu_clock(lambda: [rgbhist.count(p) for p in files])[0])
            inside = min(inside, cpu_clock(rgbhist.total, files, 1)[0])
            whole = cli_seconds(cli, files, 1, cpu_clock)
            started = min(started, whole / len(files))
            per_file = min(per_file, (whole - cli_seconds(cli, files[:1], 1, cpu_clock)) / (len(files) - 1))
        per_call = ours / len(files)
        print(f"| {kind} | {len(files)} | {per_call * 1e6:.0f} µs | {pillow / len(files) * 1e6:.0f} µs |"
              f" {opencv / len(files) * 1e6:.0f} µs | {pillow / ours:.1f} | {opencv / ours:.1f} |"
              f" {started * 1e6:.0f} µs | {per_file * 1e6:.0f} µs | {(per_call - started) * 1e6:+.0f} µs |"
              f" {(per_call - per_file) * 1e6:+.0f} µs | {(ours - inside) / len(files) * 1e6:+.0f} µs |")
    # The cost of a call itself: a 1 x 1 bitmap 10,000 times, by wall clock.
    tiny = paths["bmp"][0].parent.parent / "tiny.bmp"
    Image.new("RGB", (1, 1), (1, 2, 3)).save(tiny)
    many = [tiny] * 10000
    ours = per_file = float("inf")
    for _ in range(3):
        ours = min(ours, clock(lambda: [rgbhist.count(p) for p in many])[0] / len(many))
        per_file = min(per_file, (cli_seconds(cli, many, 1) - cli_seconds(cli, many[:1], 1)) / (len(many) - 1))
    print(f"| 1 x 1 bmp | {len(many)} | {ours * 1e6:.1f} µs (wall) | | | | | | {per_file * 1e6:.1f} µs | |"
          f" {(ours - per_file) * 1e6:+.1f} µs | |")


def section_arrays():
    import cv2

    print("\n## count_array on 48 MP (8000 x 6000 x 3), against np.bincount per channel and cv2.calcHist x3")
    pixels = make_pictures.photo(8000, 6000, np.random.default_rng(2))
    rgba = np.dstack([pixels, np.full(pixels.shape[:2], 255, np.uint8)])
    bgr = np.ascontiguousarray(pixels[..., ::-1])

    def bincount(a):
        return np.stack([np.bincount(a[..., c].ravel(), minlength=256) for c in range(3)]).astype(np.uint64)

    def calchist(a):
        return np.stack([cv2.calcHist([a], [c], None, [256], [0, 256])[:, 0] for c in range(3)]).astype(np.uint64)

    ours, counts = clock(rgbhist.count_array, pixels)
    numpy, expected = clock(bincount, pixels)
    opencv, theirs = clock(calchist, pixels)
    assert np.array_equal(counts, expected) and np.array_equal(counts, theirs)
    print("| array | count_array | np.bincount x3 | cv2.calcHist x3 | bincount / count_array | calcHist / count_array |")
    print("|---|---|---|---|---|---|")
    print(f"| RGB, packed | {ours * 1e3:.0f} ms | {numpy * 1e3:.0f} ms | {opencv * 1e3:.0f} ms |"
          f" {numpy / ours:.1f} | {opencv / ours:.1f} |")
    for name, view in (("RGBA, packed", rgba), ("BGR seen as RGB, bgr[..., ::-1]", bgr[..., ::-1]),
                       ("every other column, a[:, ::2]", pixels[:, ::2]), ("transposed", pixels.transpose(1, 0, 2))):
        seconds, counts = clock(rgbhist.count_array, view)
        assert np.array_equal(counts, bincount(np.asarray(view)))
        print(f"| {name} | {seconds * 1e3:.0f} ms | | | | |")


def _pillow_total(paths):
    return sum(pillow_counts(p) for p in paths)


def section_totals(paths, cli):
    import psutil

    print("\n## total(paths, jobs=8) against Pillow in Pool(8) and the CLI -j 8, by wall and processor time")
    files = [p for kind in KINDS for p in paths[kind]]
    ours_cpu, (ours, total) = cpu_clock(clock, rgbhist.total, files, 8)
    chunks = [files[i::64] for i in range(64)]
    with Pool(8) as pool:
        workers = psutil.Process().children()

        def busy():
            return sum(sum(p.cpu_times()[:2]) for p in workers)

        before = busy()
        pillow_cpu, (pillow, parts) = cpu_clock(clock, lambda: sum(pool.map(_pillow_total, chunks)))
        pillow_cpu += busy() - before
    assert total.counted == len(files) and np.array_equal(total.counts, parts)
    cli_cpu, cli_time = cpu_clock(cli_seconds, cli, files, 8)
    print("| 3,000 files | total(jobs=8) | Pillow Pool(8) | CLI -j 8 | Pillow / total | Pillow / CLI | total / CLI |")
    print("|---|---|---|---|---|---|---|")
    for name, a, b, c in (("wall", ours, pillow, cli_time), ("processor time", ours_cpu, pillow_cpu, cli_cpu)):
        print(f"| {name} | {a:.2f} s | {b:.2f} s | {c:.2f} s | {b / a:.1f} | {b / c:.1f} | {a / c:.2f} |")


class Cluster:
    """A scheduler and workers, each a process on the loopback; stopped whatever happens."""

    def __init__(self, folder, workers, threads):
        self.processes = []
        scheduler_file = folder / f"scheduler-{workers}.json"
        scheduler_file.unlink(missing_ok=True)
        self.log = open(folder / "cluster.log", "ab")
        self._start("scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                    "--scheduler-file", scheduler_file)
        self.workers = {}
        for i in range(workers):
            self.workers[f"w{i}"] = self._start("worker", "--scheduler-file", scheduler_file, "--host", "127.0.0.1",
                                                "--nthreads", str(threads), "--no-nanny", "--no-dashboard",
                                                "--name", f"w{i}")
        while not scheduler_file.exists():
            time.sleep(0.05)
        import distributed

        self.client = distributed.Client(scheduler_file=str(scheduler_file), timeout=60)
        self.client.wait_for_workers(workers, timeout=120)

    def _start(self, *args):
        process = subprocess.Popen([sys.executable, "-m", "dask", *map(str, args)], stdout=self.log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.client.close()
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.log.close()


def cli_total(cli, paths):
    run = subprocess.run([cli, "-j8", "--total", "--format=json", "--", *map(str, paths)], capture_output=True,
                         check=True)
    total = next(result for result in json.loads(run.stdout) if result.get("total"))
    return np.array([total["red"], total["green"], total["blue"]], np.uint64)


def section_dask(paths, cli, folder, dask_folder=None):
    import psutil

    import rgbhist.dask

    if dask_folder:
        # A data set of its own: its first DASK_FILES files by name.
        files = sorted(p for p in dask_folder.iterdir() if not p.name.startswith("."))[:DASK_FILES]
        print(f"\n## Dask: {len(files):,} files of {dask_folder} on workers of two threads each,"
              " against the CLI on as many threads")
    else:
        print(f"\n## Dask: {DASK_FILES:,} files on workers of two threads each, against the CLI on as many threads")
        # Names of their own for the same contents: hard links to the 3,000 files.
        links = folder / "dask"
        links.mkdir(exist_ok=True)
        sources = [p for kind in KINDS for p in paths[kind]]
        files = []
        for i in range(DASK_FILES):
            source = sources[i % len(sources)]
            link = links / f"{i:05}{source.suffix}"
            if not link.exists():
                os.link(source, link)
            files.append(link)
    expected = cli_total(cli, files)
    print("| workers x threads | wall | speed-up over 1 worker | efficiency | CLI -j same | Dask / CLI |"
          " processor time, Dask (all its processes) | CLI | Dask / CLI |")
    print("|---|---|---|---|---|---|---|---|---|")
    base = None
    for workers in (1, 2, 4):
        threads = 2 * workers
        with Cluster(folder, workers, 2) as cluster:
            rgbhist.dask.total(files[:200], cluster.client)  # the workers import the module first
            processes = [psutil.Process(p.pid) for p in cluster.processes] + [psutil.Process()]

            def busy():
                return sum(sum(p.cpu_times()[:2]) for p in processes)

            before = busy()
            seconds, total = clock(rgbhist.dask.total, files, cluster.client)
            dask_cpu = busy() - before
        assert total.counted == len(files) and np.array_equal(total.counts, expected)
        cli_cpu, cli_time = cpu_clock(cli_seconds, cli, files, threads)
        base = base or seconds
        print(f"| {workers} x 2 | {seconds:.2f} s | {base / seconds:.2f} | {base / seconds / workers * 100:.0f} % |"
              f" {cli_time:.2f} s | {seconds / cli_time:.2f} | {dask_cpu:.2f} s | {cli_cpu:.2f} s |"
              f" {dask_cpu / cli_cpu:.2f} |")

    with Cluster(folder, 4, 2) as cluster:
        rgbhist.dask.total(files[:200], cluster.client)
        outcome = {}
        run = threading.Thread(target=lambda: outcome.update(total=rgbhist.dask.total(files, cluster.client)))
        start = time.perf_counter()
        run.start()
        time.sleep(0.3)
        killed_alive = run.is_alive()
        cluster.workers["w1"].send_signal(signal.SIGKILL)
        run.join()
        seconds = time.perf_counter() - start
    total = outcome["total"]
    same = total.counted == len(files) and np.array_equal(total.counts, expected)
    print(f"\nOne of 4 workers killed 0.3 s into the run (run still going then: {killed_alive}):"
          f" {seconds:.2f} s, total {'equal to' if same else 'DIFFERENT from'} the CLI's")
    assert same


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sections", nargs="*", default=["calls", "arrays", "totals", "dask"])
    parser.add_argument("--data", type=pathlib.Path, default=pathlib.Path(__file__).parent / "data" / "python")
    parser.add_argument("--cli", default="build/release/cli/rgbhist")
    parser.add_argument("--dask-folder", type=pathlib.Path,
                        help="dask: count this folder's first 10,000 files instead of the 320 x 240 set")
    args = parser.parse_args()
    print(f"{os.cpu_count()} processors, {len(os.sched_getaffinity(0))} usable; load {load():.1f} at the start")
    paths = make_files(args.data) if set(args.sections) - {"arrays"} else None
    for section in args.sections:
        if section == "calls":
            section_calls(paths, args.cli)
        elif section == "arrays":
            section_arrays()
        elif section == "totals":
            section_totals(paths, args.cli)
        elif section == "dask":
            section_dask(paths, args.cli, args.data, args.dask_folder)
    print(f"\nload {load():.1f} at the end")


if __name__ == "__main__":
    main()
