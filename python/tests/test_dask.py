"""rgbhist.dask on a real cluster: a scheduler and three workers, each a
process of its own on the loopback, the files shared by path."""

import json
import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest
from PIL import Image

distributed = pytest.importorskip("distributed")
import rgbhist  # noqa: E402
import rgbhist.dask  # noqa: E402
from conftest import noise  # noqa: E402

WORKERS = 3
FILES = 240


@pytest.fixture(scope="module")
def data_set(tmp_path_factory):
    """Bitmaps, PNGs and JPEGs of different sizes, some broken, and what the CLI says of them."""
    folder = tmp_path_factory.mktemp("data set")
    paths = []
    for i in range(FILES):
        path = folder / f"{i:04}.{('bmp', 'png', 'jpg')[i % 3]}"
        if i % 50 == 7:
            path.write_bytes(b"broken")
        else:
            Image.fromarray(noise(8 + i % 23, 5 + i % 31, 3, i)).save(path)
        paths.append(path)
    return paths


def cli_total(paths):
    """rgbhist --total's counts, and the files it counted and failed."""
    run = subprocess.run([os.environ["RGBHIST_CLI"], "--total", "--format=json", "--", *map(str, paths)],
                         capture_output=True)
    total = next(result for result in json.loads(run.stdout) if result.get("total"))
    counts = np.array([total["red"], total["green"], total["blue"]], dtype=np.uint64)
    return counts, total["files"], total["failed"]


class Cluster:
    """The processes of a cluster, stopped whatever happens."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = {}
        self.log = open(folder / "cluster.log", "wb")

    def start(self, name, *args):
        self.processes[name] = subprocess.Popen([sys.executable, "-m", "dask", *map(str, args)], stdout=self.log,
                                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def stop(self):
        for process in self.processes.values():
            if process.poll() is None:
                process.terminate()
        for process in self.processes.values():
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.log.close()


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    folder = tmp_path_factory.mktemp("cluster")
    scheduler_file = folder / "scheduler.json"
    cluster = Cluster(folder)
    client = None
    try:
        cluster.start("scheduler", "scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                      "--scheduler-file", scheduler_file)
        for i in range(WORKERS):
            # No nanny: a worker killed stays dead, as a lost machine does.
            cluster.start(f"worker-{i}", "worker", "--scheduler-file", scheduler_file, "--host", "127.0.0.1",
                          "--nthreads", "2", "--no-nanny", "--no-dashboard", "--name", f"worker-{i}")
        deadline = time.monotonic() + 120
        while not scheduler_file.exists():
            assert time.monotonic() < deadline, (folder / "cluster.log").read_text()
            time.sleep(0.1)
        client = distributed.Client(scheduler_file=str(scheduler_file), timeout=60)
        client.wait_for_workers(WORKERS, timeout=120)
        yield client, cluster
    finally:
        if client is not None:
            client.close()
        cluster.stop()


def test_the_workers_are_processes_of_their_own(cluster):
    client, processes = cluster
    workers = client.scheduler_info()["workers"]
    assert len(workers) == WORKERS
    assert len({address.rsplit(":", 1)[1] for address in workers}) == WORKERS
    assert all(address.startswith("tcp://127.0.0.1:") for address in workers)
    pids = {workers[address]["name"]: pid for address, pid in client.run(os.getpid).items()}
    assert pids == {name: p.pid for name, p in processes.processes.items() if name.startswith("worker")}


@pytest.mark.parametrize("partition_size", [None, 16, 1000])
def test_the_total_equals_the_clis(cluster, data_set, partition_size):
    client, _ = cluster
    counts, counted, failed = cli_total(data_set)
    total = rgbhist.dask.total(data_set, client, partition_size=partition_size)
    assert (total.counted, total.failed) == (counted, failed)
    np.testing.assert_array_equal(total.counts, counts)


def test_the_files_are_dealt_out_once_each():
    names = [f"{i}.png" for i in range(23)]
    dealt = rgbhist.dask._dealt(names, 5)
    assert sorted(dealt) == sorted(names)
    # Each hand takes every fifth file.
    assert dealt[:5] == ["0.png", "5.png", "10.png", "15.png", "20.png"]
    assert rgbhist.dask._dealt(names, 1) == names


def test_per_file_results_as_a_bag_and_a_frame(cluster, data_set):
    client, _ = cluster
    few = data_set[:40]
    outcomes = client.compute(rgbhist.dask.results(few, partition_size=7)).result()
    assert [r.path for r in outcomes] == list(map(str, few))
    for outcome in outcomes:
        if outcome.error is None:
            np.testing.assert_array_equal(outcome.counts, rgbhist.count(outcome.path))
        else:
            assert isinstance(outcome.error, rgbhist.Error)
    table = client.compute(rgbhist.dask.frame(few, partition_size=7)).result()
    assert list(table["path"]) == list(map(str, few))
    good = table["error"].isna()
    np.testing.assert_array_equal(table.loc[good, rgbhist.dask.COUNT_COLUMNS].to_numpy(dtype=np.uint64),
                                  [r.counts.ravel() for r in outcomes if r.error is None])
    assert list(table.loc[~good, "error"]) == [str(r.error) for r in outcomes if r.error is not None]
    assert not good.all()


def test_a_worker_killed_in_the_middle_of_a_run(cluster, data_set):
    client, processes = cluster
    expected = cli_total(data_set)
    victim_name = "worker-1"
    victim = next(a for a, w in client.scheduler_info()["workers"].items() if w["name"] == victim_name)
    outcome = {}
    run = threading.Thread(target=lambda: outcome.update(total=rgbhist.dask.total(data_set, client, partition_size=2)))
    run.start()
    deadline = time.monotonic() + 120
    while not client.processing().get(victim):
        assert time.monotonic() < deadline and run.is_alive(), "the victim was never given a partition"
        time.sleep(0.005)
    assert run.is_alive()
    processes.processes[victim_name].send_signal(signal.SIGKILL)
    processes.processes[victim_name].wait()
    run.join(timeout=300)
    assert not run.is_alive()
    total = outcome["total"]
    assert (total.counted, total.failed) == expected[1:]
    np.testing.assert_array_equal(total.counts, expected[0])
    assert victim not in client.scheduler_info()["workers"]
