#!/usr/bin/env python3
"""How rgbhist's metafile counts fare under load, against one processor.

Writes the metafiles whose counts fill the most pixels for their records,
then times `rgbhist --total FILE` on each, four ways: on the machine as it
is, pinned to one processor (taskset -c 0), and both again beside BUSY
processes that spin at the same priority. Under strace -f it also counts
the futex calls and the threads a count makes: a count that hands its
raster's rows to Qt's thread pool makes a futex call for each band and
waits, under load, for threads the scheduler has not run.

    bench/metafile_load.py [BUILD] [--busy N] [--runs N]     (BUILD: build/release)

The files:
  producer100k.emf     the LibreOffice drawing tests/data/metafiles/lo_drawing.emf,
                       its records repeated to 100,000 (bench_metafile_repaint's)
  rects4000.emf        4,000 rectangles over all of a 4096 x 4096 frame (96 KB)
  rects40000.emf       40,000 of them (960 KB)
  text1000.emf         one text of 1,000 characters 3,000 pixels tall (6.5 KB)
"""
import argparse
import os
import pathlib
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
FRAME_4096 = 4096 * 2540 // 96  # 0.01 mm at 96 dpi


def record(kind, params=b""):
    params += b"\0" * (-len(params) % 4)
    return struct.pack("<II", kind, 8 + len(params)) + params


def emf(frame, records):
    """An EMF of 96 dpi whose frame is `frame` x `frame` in 0.01 mm."""
    body = b"".join(records) + record(14, struct.pack("<III", 0, 16, 20))
    count = len(records) + 2
    pixels = frame * 96 // 2540
    header = struct.pack("<II4i4i", 1, 108, 0, 0, pixels, pixels, 0, 0, frame, frame)
    header += struct.pack("<IIIIHH", 0x464D4520, 0x10000, 108 + len(body), count, 8, 0)
    header += struct.pack("<III2i2iIII2i", 0, 0, 0, 960, 960, 254, 254, 0, 0, 0, 254000, 254000)
    return header + body


def rectangles(count):
    brush = record(39, struct.pack("<IIII", 1, 0, 0xC85A1E, 0))  # EMR_CREATEBRUSHINDIRECT
    select = record(37, struct.pack("<I", 1))
    rect = record(43, struct.pack("<4i", 0, 0, 4096, 4096))  # EMR_RECTANGLE
    return emf(FRAME_4096, [brush, select] + [rect] * count)


def tall_text(chars):
    face = "DejaVu Sans".encode("utf-16-le").ljust(64, b"\0")
    font = record(82, struct.pack("<Ii4i", 1, -3000, 0, 0, 0, 400) + bytes(8) + face)
    select = record(37, struct.pack("<I", 1))
    transparent = record(18, struct.pack("<I", 1))  # EMR_SETBKMODE
    fixed = 8 + 16 + 4 + 8 + 8 + 4 + 4 + 4 + 16 + 4
    text = ("W" * chars).encode("utf-16-le")
    params = struct.pack("<4iIff", 0, 0, 0, 0, 1, 0, 0)
    params += struct.pack("<iiIII4iI", 0, 3500, chars, fixed, 0, 0, 0, 0, 0, 0) + text
    return emf(FRAME_4096, [font, select, transparent, record(84, params)])


def producer_drawing(records_wanted=100000):
    data = (ROOT / "tests/data/metafiles/lo_drawing.emf").read_bytes()
    u32 = lambda offset: struct.unpack_from("<I", data, offset)[0]
    header_size = end = u32(4)
    body_records = 0
    while u32(end) != 14:  # EMR_EOF
        end += u32(end + 4)
        body_records += 1
    body = data[header_size:end]
    out = bytearray(data[:header_size])
    records = 2
    while records + body_records <= records_wanted:
        out += body
        records += body_records
    out += data[end:]
    struct.pack_into("<II", out, 48, len(out), records)
    return bytes(out)


def wall(command, env, runs):
    """The median wall time of `runs` runs, and the last run's standard error."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        # A count cut short at its budget exits with 1, and says so.
        done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        times.append(time.perf_counter() - start)
    return statistics.median(times), done.stderr.decode()


def syscalls(command, env):
    """Futex calls and threads made, from strace -f -c."""
    done = subprocess.run(["strace", "-f", "-c", "-e", "trace=futex,clone,clone3"] + command, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    counts = {"futex": 0, "clone": 0}
    for line in done.stderr.decode().splitlines():
        match = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(futex|clone3?)$", line)
        if match:
            counts["futex" if match.group(2) == "futex" else "clone"] += int(match.group(1))
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build/release")
    parser.add_argument("--busy", type=int, default=os.cpu_count(), help="busy processes for the load (one a CPU)")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    rgbhist = str(pathlib.Path(args.build).resolve() / "cli/rgbhist")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory() as folder:
        files = {
            "producer100k.emf": producer_drawing(),
            "rects4000.emf": rectangles(4000),
            "rects40000.emf": rectangles(40000),
            "text1000.emf": tall_text(1000),
        }
        for name, data in files.items():
            pathlib.Path(folder, name).write_bytes(data)
        print(f"{os.cpu_count()} processors; load before: {os.getloadavg()[0]:.1f}")
        print(f"{'file':18} {'KB':>6} {'free s':>7} {'one s':>7} {'busy s':>7} {'busy one s':>10} "
              f"{'busy/one':>8} {'futex':>6} {'threads':>7}  note")
        for name, data in files.items():
            path = str(pathlib.Path(folder, name))
            command = [rgbhist, "--total", path]
            free, note = wall(command, env, args.runs)
            one, _ = wall(["taskset", "-c", "0"] + command, env, args.runs)
            calls = syscalls(command, env)
            busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(args.busy)]
            try:
                time.sleep(0.5)
                loaded, _ = wall(command, env, args.runs)
                loaded_one, _ = wall(["taskset", "-c", "0"] + command, env, args.runs)
            finally:
                for process in busy:
                    process.kill()
                    process.wait()
            note = "cut short" if "cut short" in note else ""
            print(f"{name:18} {len(data) / 1024:6.0f} {free:7.2f} {one:7.2f} {loaded:7.2f} {loaded_one:10.2f} "
                  f"{loaded / loaded_one:8.2f} {calls['futex']:6} {calls['clone']:7}  {note}", flush=True)
        print(f"load after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
