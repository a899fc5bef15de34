"""Pictures written by Pillow, and the counts Pillow and rgbhist give them."""

import json
import os
import pathlib
import subprocess

import numpy as np
import pytest
from PIL import Image


def pillow_counts(source):
    """Pillow's counts as rgbhist gives them: rows red, green, blue."""
    with Image.open(source) as image:
        histogram = image.convert("RGB").histogram()
    return np.array(histogram, dtype=np.uint64).reshape(3, 256)


def cli_counts(*paths):
    """rgbhist --format=json's counts for each path, as arrays."""
    run = subprocess.run([os.environ["RGBHIST_CLI"], "--format=json", "--", *map(str, paths)],
                         capture_output=True, check=True)
    return [np.array([f["red"], f["green"], f["blue"]], dtype=np.uint64) for f in json.loads(run.stdout)]


def noise(height, width, channels, seed):
    return np.random.default_rng(seed).integers(0, 256, (height, width, channels), dtype=np.uint8)


# Each kind of file: its name and how Pillow writes it.
KINDS = {
    "rgb.bmp": lambda: Image.fromarray(noise(37, 41, 3, 1)),
    "palette.bmp": lambda: Image.fromarray(noise(30, 17, 3, 2)).quantize(200),
    "grey.bmp": lambda: Image.fromarray(noise(9, 33, 1, 3)[..., 0]),
    "rgb.png": lambda: Image.fromarray(noise(64, 48, 3, 4)),
    "rgba.png": lambda: Image.fromarray(noise(20, 31, 4, 5)),
    "palette.png": lambda: Image.fromarray(noise(25, 25, 3, 6)).quantize(37),
    "grey.png": lambda: Image.fromarray(noise(13, 50, 1, 7)[..., 0]),
    "rgb.jpg": lambda: Image.fromarray(noise(70, 90, 3, 8)),
    "grey.jpg": lambda: Image.fromarray(noise(16, 16, 1, 9)[..., 0]),
    "cmyk.jpg": lambda: Image.fromarray(noise(24, 40, 4, 10), "CMYK"),
}


@pytest.fixture(scope="session")
def pictures(tmp_path_factory):
    """One file of each kind, by name."""
    folder = tmp_path_factory.mktemp("pictures")
    files = {}
    for name, make in KINDS.items():
        path = folder / name
        make().save(path)
        files[name] = path
    return files


@pytest.fixture(scope="session")
def metafiles():
    return sorted(pathlib.Path(os.environ["RGBHIST_METAFILES"]).glob("*.[ew]mf"))


def open_descriptors():
    return sorted(os.listdir("/proc/self/fd"))
