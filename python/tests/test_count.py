"""rgbhist.count: the same counts as Pillow and rgbhist, from every kind of source."""

import io
import mmap
import os
import pathlib
import threading

import numpy as np
import pytest

import rgbhist
from conftest import KINDS, cli_counts, pillow_counts


@pytest.mark.parametrize("name", KINDS)
def test_counts_equal_pillows(pictures, name):
    counts = rgbhist.count(pictures[name])
    assert counts.dtype == np.uint64 and counts.shape == (3, 256)
    np.testing.assert_array_equal(counts, pillow_counts(pictures[name]))


def test_counts_equal_the_clis(pictures, metafiles):
    paths = [*pictures.values(), *metafiles]
    assert metafiles, "no metafile fixtures"
    for path, expected in zip(paths, cli_counts(*paths)):
        np.testing.assert_array_equal(rgbhist.count(path), expected, err_msg=str(path))


def test_an_icon_counts_as_the_cli_counts_it(tmp_path):
    from PIL import Image
    from conftest import noise
    icon = tmp_path / "four.ico"
    Image.fromarray(noise(32, 32, 4, 11)).save(icon, sizes=[(16, 16), (32, 32)])
    np.testing.assert_array_equal(rgbhist.count(icon), cli_counts(icon)[0])


SOURCES = {
    "str": str,
    "bytes": os.fsencode,
    "pathlib": pathlib.Path,
    "memoryview": lambda p: memoryview(p.read_bytes()),
    "bytearray": lambda p: bytearray(p.read_bytes()),
    "numpy bytes": lambda p: np.frombuffer(p.read_bytes(), np.uint8),
    "BytesIO": lambda p: io.BytesIO(p.read_bytes()),
    "open file": lambda p: open(p, "rb"),
    "unbuffered file": lambda p: open(p, "rb", buffering=0),
    "file read halfway": lambda p: _read_halfway(open(p, "rb")),
}


def _read_halfway(file):
    file.read(10)
    return file


@pytest.mark.parametrize("kind", ["rgb.bmp", "rgb.png", "rgb.jpg"])
@pytest.mark.parametrize("source", SOURCES)
def test_every_kind_of_source_gives_the_same_counts(pictures, kind, source):
    made = SOURCES[source](pictures[kind])
    try:
        np.testing.assert_array_equal(rgbhist.count(made), pillow_counts(pictures[kind]))
    finally:
        if hasattr(made, "close"):
            made.close()


def test_mmap_and_pipe(pictures):
    path = pictures["rgb.png"]
    with open(path, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        np.testing.assert_array_equal(rgbhist.count(mapped), pillow_counts(path))
    read, write = os.pipe()
    data = path.read_bytes()
    writer = threading.Thread(target=lambda: (os.write(write, data), os.close(write)))
    writer.start()
    with os.fdopen(read, "rb") as pipe:
        np.testing.assert_array_equal(rgbhist.count(pipe), pillow_counts(path))
    writer.join()


def test_the_caller_owns_the_result(pictures):
    first = rgbhist.count(pictures["rgb.bmp"])
    first[:] = 0
    assert first.flags.owndata and first.flags.writeable
    assert rgbhist.count(pictures["rgb.bmp"]).sum() == 3 * 37 * 41


def test_many_python_threads_at_once(pictures):
    expected = {name: pillow_counts(path) for name, path in pictures.items()}
    failures = []

    def work(seed):
        names = list(pictures)
        np.random.default_rng(seed).shuffle(names)
        for name in names * 3:
            if not np.array_equal(rgbhist.count(pictures[name]), expected[name]):
                failures.append(name)

    threads = [threading.Thread(target=work, args=(seed,)) for seed in range(16)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_version_is_the_projects():
    assert rgbhist.__version__ == os.environ["RGBHIST_VERSION"]
