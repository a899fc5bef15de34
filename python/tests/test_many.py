"""rgbhist.count_many and rgbhist.total: order, failures, laziness, threads."""

import os
import signal
import threading

import numpy as np
import pytest

import rgbhist
from conftest import pillow_counts


@pytest.fixture(scope="module")
def mixed(pictures, tmp_path_factory):
    """Good files with failing ones among them, and the counts of the good ones."""
    folder = tmp_path_factory.mktemp("mixed")
    (folder / "bad.png").write_bytes(b"\x89PNG\r\n\x1a\n" + b"\0" * 30)
    paths = []
    for i, path in enumerate(sorted(pictures.values()) * 40):
        paths.append(path)
        if i % 7 == 3:
            paths.append(folder / "bad.png")
        if i % 11 == 5:
            paths.append(os.fsencode(folder / f"missing{i}.bmp"))
    expected = {path: pillow_counts(path) for path in pictures.values()}
    return paths, expected


@pytest.mark.parametrize("jobs", [1, 3, 8, 32])
def test_results_come_in_order_with_their_paths(mixed, jobs):
    paths, expected = mixed
    results = list(rgbhist.count_many(iter(paths), jobs=jobs))
    assert [r.path for r in results] == paths
    for result in results:
        if result.path in expected:
            assert result.error is None
            np.testing.assert_array_equal(result.counts, expected[result.path])
        else:
            assert result.counts is None
            assert isinstance(result.error, rgbhist.Error)
    missing = [r.error for r in results if isinstance(r.path, bytes)]
    assert missing and all(isinstance(e, rgbhist.OpenError) and isinstance(e, OSError) for e in missing)
    assert all(str(e).startswith("Cannot open file ") for e in missing)


def test_the_iterable_is_consumed_as_the_counting_goes(pictures):
    taken = []
    path = pictures["rgb.bmp"]

    def paths():
        for i in range(100000):
            taken.append(i)
            yield path

    results = rgbhist.count_many(paths(), jobs=2)
    first = next(results)
    assert first.error is None
    assert len(taken) < 100
    for _ in range(1000):
        next(results)
    assert len(taken) < 20000


def test_an_error_in_the_iterable_reaches_the_caller(pictures):
    def paths():
        yield pictures["rgb.bmp"]
        raise RuntimeError("no more")

    with pytest.raises(RuntimeError, match="no more"):
        list(rgbhist.count_many(paths()))
    with pytest.raises(RuntimeError, match="no more"):
        rgbhist.total(paths())


class Named:
    """A path whose name comes from Python code, as pathlib's does."""

    def __init__(self, path, fail=False):
        self.path = path
        self.fail = fail

    def __fspath__(self):
        if self.fail:
            raise RuntimeError("no name")
        return os.fspath(self.path)


@pytest.mark.parametrize("jobs", [1, 4])
def test_total_takes_names_from_python_code(pictures, jobs):
    paths = sorted(pictures.values()) * 30
    total = rgbhist.total([Named(p) for p in paths], jobs=jobs)
    assert (total.counted, total.failed) == (len(paths), 0)
    np.testing.assert_array_equal(total.counts, sum(pillow_counts(p) for p in paths))
    # Again, for the states of the threads that took the names to be reused.
    np.testing.assert_array_equal(rgbhist.total([Named(p) for p in paths], jobs=jobs).counts, total.counts)


@pytest.mark.parametrize("jobs", [1, 4])
def test_a_path_that_fails_stops_the_total(pictures, jobs):
    path = pictures["rgb.bmp"]
    paths = [Named(path)] * 100 + [Named(path, fail=True)] + [Named(path)] * 100
    with pytest.raises(RuntimeError, match="no name"):
        rgbhist.total(paths, jobs=jobs)


def test_ctrl_c_stops_a_long_total(pictures):
    def endless():
        while True:
            yield pictures["rgb.png"]

    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            rgbhist.total(endless(), jobs=2)
    finally:
        timer.join()


@pytest.mark.parametrize("jobs", [None, 1, 5])
def test_total_sums_the_files_counted(mixed, jobs):
    paths, expected = mixed
    total = rgbhist.total(paths, jobs=jobs)
    good = [p for p in paths if p in expected]
    assert (total.counted, total.failed) == (len(good), len(paths) - len(good))
    assert total.counts.dtype == np.uint64
    np.testing.assert_array_equal(total.counts, sum(expected[p] for p in good))
    stats = rgbhist.stats(total.counts)
    assert [stats[c]["pixels"] for c in ("red", "green", "blue")] == [int(total.counts[0].sum())] * 3


def test_total_of_nothing():
    total = rgbhist.total([])
    assert (total.counted, total.failed) == (0, 0)
    assert not total.counts.any()
    assert rgbhist.stats(total.counts)["red"] == {
        "pixels": 0, "min": None, "max": None, "mean": None, "median": None, "stddev": None, "at0": 0, "at255": 0}
