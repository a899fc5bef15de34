"""Counting a data set on a Dask cluster.

The file names go into a dask.bag; each partition is counted on its worker
with rgbhist.count_many, in C++ threads without the GIL, so the files must be
at the same paths on every worker (a shared or copied folder).

    >>> from dask.distributed import Client
    >>> import rgbhist.dask
    >>> client = Client("tcp://scheduler:8786")
    >>> rgbhist.dask.total(sorted(glob.glob("/data/photos/**/*.jpg", recursive=True)), client)
    Total(counts=array(...), counted=65000, failed=0)

A worker lost in the middle of a run costs only time: the scheduler gives
its partitions to the others.
"""

import os

import dask
import dask.bag
import numpy as np

import rgbhist

# Files a partition of per-file results holds unless told otherwise: enough
# that a task's own cost (a millisecond or so) is small beside the counting,
# few enough that the workers share the last partitions evenly.
PARTITION_SIZE = 200
# A total cuts its files into this many partitions for each thread of the
# cluster, none of fewer than TOTAL_LEAST_FILES files: the partitions are
# dealt out like cards, so they cost about the same, and with many each the
# threads end together. Four a thread left the threads of four workers idle
# for a quarter of a run over 10,000 photos (the last partitions' tail);
# sixteen cost Dask about 0.1 s more on a run of small files.
TOTAL_PARTITIONS_PER_THREAD = 16
TOTAL_LEAST_FILES = 16

CHANNELS = ("red", "green", "blue")
# The per-file frame's count columns: red_0 ... red_255, green_0 ..., blue_255.
COUNT_COLUMNS = [f"{channel}_{value}" for channel in CHANNELS for value in range(256)]


def paths_bag(paths, partition_size=PARTITION_SIZE):
    """The paths as a dask.bag of str, partition_size to a partition."""
    return dask.bag.from_sequence([os.fspath(p) for p in paths], partition_size=partition_size)


def _partition_total(paths, jobs):
    counts, counted, failed = rgbhist.total(paths, jobs=jobs)
    return counts, counted, failed


def _sum_totals(totals):
    counts = np.zeros((3, 256), np.uint64)
    counted = failed = 0
    for part_counts, part_counted, part_failed in totals:
        counts += part_counts
        counted += part_counted
        failed += part_failed
    return counts, counted, failed


def _compute(collection, client):
    if client is None:
        return dask.compute(collection)[0]
    return client.compute(collection).result()


def _threads(client):
    """The threads that run tasks: the cluster's workers' together, or the
    local scheduler's (one per processor)."""
    if client is None:
        return len(os.sched_getaffinity(0))
    return max(1, sum(client.nthreads().values()))


def _dealt(names, partitions):
    """The names dealt out to `partitions` hands, hand after hand: files of
    one folder, often alike in size and kind, spread over all of them."""
    return [name for hand in range(partitions) for name in names[hand::partitions]]


def total(paths, client=None, partition_size=None, jobs=1):
    """Sum the counts of the files at paths on a Dask cluster.

    client is a dask.distributed.Client (or None for Dask's default
    scheduler). The files are dealt out to partitions of partition_size
    files (by default TOTAL_PARTITIONS_PER_THREAD for each thread of the
    cluster), so that each partition holds files from all over the list;
    each is counted with rgbhist.total on jobs threads of its worker (the
    worker's own threads already run one partition each). Returns
    rgbhist.Total(counts, counted, failed), as rgbhist.total does.
    """
    names = [os.fspath(p) for p in paths]
    if partition_size is None:
        partitions = min(TOTAL_PARTITIONS_PER_THREAD * _threads(client), -(-len(names) // TOTAL_LEAST_FILES))
    else:
        partitions = -(-len(names) // partition_size)
    partitions = max(1, partitions)
    bag = dask.bag.from_sequence(_dealt(names, partitions), npartitions=partitions)
    summed = bag.reduction(lambda part: _partition_total(part, jobs), _sum_totals)
    return rgbhist.Total(*_compute(summed, client))


def results(paths, partition_size=PARTITION_SIZE, jobs=1):
    """A dask.bag of rgbhist.Result(path, counts, error), one for each file."""
    return paths_bag(paths, partition_size).map_partitions(lambda part: list(rgbhist.count_many(part, jobs=jobs)))


def _frame(outcomes):
    import pandas

    counts = np.zeros((len(outcomes), len(COUNT_COLUMNS)), np.uint64)
    for row, outcome in enumerate(outcomes):
        if outcome.counts is not None:
            counts[row] = outcome.counts.ravel()
    table = pandas.DataFrame(counts, columns=COUNT_COLUMNS)
    errors = [None if outcome.error is None else str(outcome.error) for outcome in outcomes]
    table.insert(0, "error", pandas.Series(errors, dtype=object))
    table.insert(0, "path", pandas.Series([outcome.path for outcome in outcomes], dtype=object))
    return table


def frame(paths, partition_size=PARTITION_SIZE, jobs=1):
    """A dask.dataframe with a row for each file: path, error (None, or the
    message it failed with) and its counts in columns red_0 ... blue_255
    (all zero for a file that failed). Needs pandas."""
    import dask.dataframe

    parts = results(paths, partition_size, jobs).to_delayed()
    return dask.dataframe.from_delayed([dask.delayed(_frame)(part) for part in parts], meta=_frame([]))
