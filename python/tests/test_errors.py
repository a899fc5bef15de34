"""Failures: rgbhist's messages, Python's exception types, no descriptor left open."""

import io
import os

import numpy as np
import pytest

import rgbhist
from conftest import open_descriptors


def truncated(pictures, name, keep):
    def make(folder):
        path = folder / f"truncated-{name}"
        path.write_bytes(pictures[name].read_bytes()[:keep])
        return path
    return make


def named(name, content):
    def make(folder):
        path = folder / name
        path.write_bytes(content)
        return path
    return make


def _folder(path):
    path.mkdir(exist_ok=True)
    return path


# What is counted, the exception, and its message ({} is the folder).
FAILURES = {
    "missing": (lambda folder: folder / "missing.png", rgbhist.OpenError, "Cannot open file {}/missing.png"),
    "folder": (lambda folder: _folder(folder / "pictures.bmp"), rgbhist.OpenError, "Cannot open file {}/pictures.bmp"),
    "unknown extension": (named("notes.txt", b"text"), rgbhist.Error, "Unknown picture file extension (.txt)"),
    "empty bitmap": (named("empty.bmp", b""), rgbhist.Error, "Stream read error"),
    "bitmap of no bitmap": (named("text.bmp", b"BM" + bytes(60)), rgbhist.Error, "Bitmap image is not valid"),
    "data of no picture": (lambda folder: memoryview(b"plain text"), rgbhist.Error,
                           "Data holds no picture of a kind rgbhist reads"),
    "empty file object": (lambda folder: io.BytesIO(), rgbhist.Error, "Data holds no picture of a kind rgbhist reads"),
}


@pytest.mark.parametrize("case", FAILURES)
def test_failures_carry_the_clis_message(tmp_path, case):
    make, kind, message = FAILURES[case]
    with pytest.raises(kind) as raised:
        rgbhist.count(make(tmp_path))
    assert str(raised.value) == message.format(tmp_path)
    assert isinstance(raised.value, ValueError)
    assert isinstance(raised.value, OSError) == (kind is rgbhist.OpenError)


@pytest.mark.parametrize("name,message", [("rgb.png", "PNG file is truncated"), ("rgb.jpg", "JPEG file is truncated")])
def test_truncated_files(pictures, tmp_path, name, message):
    path = truncated(pictures, name, 200)(tmp_path)
    with pytest.raises(rgbhist.Error, match=f"^{message}$"):
        rgbhist.count(path)
    with pytest.raises(rgbhist.Error, match=f"^{message}$"):
        rgbhist.count(memoryview(path.read_bytes()))


def test_a_file_object_without_a_picture_is_named(tmp_path):
    path = tmp_path / "notes.txt"
    path.write_bytes(b"no picture here")
    with open(path, "rb") as file, pytest.raises(rgbhist.Error, match=f"^{path} holds no picture of a kind rgbhist reads"):
        rgbhist.count(file)


# Wrong arguments are Python's own errors, as numpy's and os's are.
WRONG_ARGUMENTS = [
    (lambda: rgbhist.count(42), TypeError),
    (lambda: rgbhist.count(io.StringIO("text")), TypeError),
    (lambda: rgbhist.count("a\0b.png"), ValueError),
    (lambda: rgbhist.count_array(np.zeros((4, 4, 3), np.uint16)), TypeError),
    (lambda: rgbhist.count_array(np.zeros((4, 4, 3), np.int8)), TypeError),
    (lambda: rgbhist.count_array(np.zeros((4, 4), np.uint8)), ValueError),
    (lambda: rgbhist.count_array(np.zeros((4, 4, 2), np.uint8)), ValueError),
    (lambda: rgbhist.total(["a.png"], jobs=0), ValueError),
    (lambda: list(rgbhist.count_many([1, 2])), TypeError),
    (lambda: rgbhist.total(["a.png", 1], jobs=4), TypeError),
    (lambda: rgbhist.total(["a.png", "a\0b.png"], jobs=4), ValueError),
    (lambda: rgbhist.stats(np.zeros((3, 255), np.uint64)), ValueError),
    (lambda: rgbhist.stats(np.full((3, 256), -1)), ValueError),
    (lambda: rgbhist.stats(np.zeros((3, 256))), TypeError),
]


@pytest.mark.parametrize("call,kind", WRONG_ARGUMENTS)
def test_wrong_arguments(call, kind):
    with pytest.raises(kind) as raised:
        call()
    assert not isinstance(raised.value, rgbhist.Error)


def test_a_closed_file_is_refused(pictures):
    file = open(pictures["rgb.png"], "rb")
    file.close()
    with pytest.raises(ValueError, match="closed file"):
        rgbhist.count(file)


def test_no_descriptor_is_left_open_after_failures(pictures, tmp_path):
    sources = [make for make, _, _ in FAILURES.values()]
    sources += [truncated(pictures, name, keep) for name in ("rgb.png", "rgb.jpg", "rgb.bmp") for keep in (1, 60, 300)]
    paths = [make(tmp_path) for make in sources]
    before = open_descriptors()
    for source in paths:
        with pytest.raises(rgbhist.Error):
            rgbhist.count(source)
    names = [p for p in paths if isinstance(p, os.PathLike)]
    results = list(rgbhist.count_many(names * 5, jobs=4))
    assert all(r.error is not None for r in results)
    assert rgbhist.total(names, jobs=3).failed == len(names)
    assert open_descriptors() == before
