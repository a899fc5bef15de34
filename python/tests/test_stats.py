"""rgbhist.stats: the fields of rgbhist --stats."""

import json
import os
import subprocess

import numpy as np
import pytest

import rgbhist


def cli_stats(path):
    run = subprocess.run([os.environ["RGBHIST_CLI"], "--format=json", "--stats", str(path)],
                         capture_output=True, check=True)
    return json.loads(run.stdout)[0]


@pytest.mark.parametrize("name", ["rgb.bmp", "palette.png", "rgb.jpg"])
def test_stats_are_the_clis(pictures, name):
    stats = rgbhist.stats(rgbhist.count(pictures[name]))
    expected = cli_stats(pictures[name])
    for channel in ("red", "green", "blue"):
        assert list(stats[channel]) == list(expected[channel])
        for field, value in expected[channel].items():
            # The CLI prints mean and stddev with 4 decimals.
            assert stats[channel][field] == pytest.approx(value, abs=5e-5), (channel, field)


def test_a_known_channel():
    counts = np.zeros(256, np.uint64)
    counts[[0, 10, 255]] = [1, 2, 1]
    assert rgbhist.stats(counts) == {"pixels": 4, "min": 0, "max": 255, "mean": 68.75, "median": 10,
                                     "stddev": pytest.approx(np.std([0, 10, 10, 255])), "at0": 1, "at255": 1}


def test_counts_from_pillow_lists():
    histogram = [0] * 768
    histogram[5] = histogram[256 + 6] = histogram[512 + 7] = 3
    stats = rgbhist.stats(np.reshape(histogram, (3, 256)))
    assert [stats[c]["median"] for c in ("red", "green", "blue")] == [5, 6, 7]
