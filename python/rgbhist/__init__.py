"""Counts of red, green and blue byte values, as rgbhist gives them, for numpy.

    >>> import rgbhist
    >>> counts = rgbhist.count("photo.png")      # (3, 256) uint64, rows R, G, B
    >>> rgbhist.stats(counts)["red"]["mean"]
    >>> total = rgbhist.total(paths, jobs=8)      # Total(counts, counted, failed)
    >>> for result in rgbhist.count_many(paths):  # Result(path, counts, error)
    ...     ...

Failures raise rgbhist.Error (a ValueError) with rgbhist's message;
a file that cannot be opened raises rgbhist.OpenError, an Error and an OSError.
rgbhist.dask counts a data set on a Dask cluster.
"""

from ._rgbhist import (
    Error,
    OpenError,
    Result,
    Total,
    __version__,
    count,
    count_array,
    count_many,
    stats,
    total,
)

__all__ = [
    "Error",
    "OpenError",
    "Result",
    "Total",
    "count",
    "count_array",
    "count_many",
    "stats",
    "total",
]
