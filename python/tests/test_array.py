"""rgbhist.count_array: numpy's counts for every layout an array can have, read in place."""

import numpy as np
import pytest

import rgbhist
from conftest import noise


def bincounts(pixels):
    return np.stack([np.bincount(pixels[..., c].ravel(), minlength=256) for c in range(3)]).astype(np.uint64)


RGB = noise(61, 83, 3, 20)
RGBA = noise(29, 47, 4, 21)
# Each a view of the arrays above, or of the same pixels in another layout.
VIEWS = {
    "contiguous": lambda: RGB,
    "rgba": lambda: RGBA,
    "rgb of rgba": lambda: RGBA[..., :3],
    "rows flipped": lambda: RGB[::-1],
    "columns flipped": lambda: RGB[:, ::-1],
    "bgr seen as rgb": lambda: RGB[..., ::-1],
    "every other row and third column": lambda: RGB[::2, ::3],
    "a window": lambda: RGB[5:40, 7:60],
    "transposed": lambda: RGB.transpose(1, 0, 2),
    "fortran order": lambda: np.asfortranarray(RGB),
    "channels last of planes": lambda: np.ascontiguousarray(RGB.transpose(2, 0, 1)).transpose(1, 2, 0),
    "broadcast row": lambda: np.broadcast_to(RGB[:1], (500, 83, 3)),
    "read only": lambda: _read_only(RGB.copy()),
    "one pixel": lambda: RGB[3:4, 9:10],
    "no rows": lambda: RGB[:0],
    "no columns": lambda: RGB[:, :0],
    "width not a multiple of eight": lambda: RGB[:, :13],
    "memoryview": lambda: memoryview(RGB.tobytes()).cast("B", RGB.shape),
}


def _read_only(array):
    array.flags.writeable = False
    return array


@pytest.mark.parametrize("view", VIEWS)
def test_views_count_as_numpy_counts_them(view):
    pixels = VIEWS[view]()
    counts = rgbhist.count_array(pixels)
    assert counts.dtype == np.uint64 and counts.shape == (3, 256)
    np.testing.assert_array_equal(counts, bincounts(np.asarray(pixels)))


def test_alpha_is_not_counted():
    pixels = RGBA.copy()
    pixels[..., 3] = 0
    np.testing.assert_array_equal(rgbhist.count_array(pixels), rgbhist.count_array(RGBA))

