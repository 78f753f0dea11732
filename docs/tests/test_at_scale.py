"""The at-scale example (examples/at_scale.py, shown on the site's page "Using it at scale") on a
real engine: Dask's distributed scheduler with two worker processes, over the registry version
lists, gives the same answers as one process."""

import os
import sys
import time
from pathlib import Path

import pytest

CHECKOUT = Path(__file__).resolve().parents[2]
SHARED = Path(os.environ.get("VEDRA_SHARED_DIR") or CHECKOUT.parent / "shared")
CORPUS = sorted((SHARED / "corpus").glob("*-versions.txt"))

sys.path.insert(0, str(CHECKOUT / "examples"))
import at_scale  # noqa: E402

distributed = pytest.importorskip("dask.distributed")


@pytest.fixture(scope="module")
def client():
    # The workers are new processes: they import the example by name, as the driver does.
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(CHECKOUT / "examples"),
                                                             os.environ.get("PYTHONPATH")]))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


@pytest.mark.skipif(not CORPUS, reason="version corpus not available")
def test_the_registry_lists_on_worker_processes_give_what_one_process_gives(client):
    started = time.monotonic()
    newest, refused, ordered = at_scale.on_dask(CORPUS, client)
    on_workers = time.monotonic() - started
    assert len(client.scheduler_info()["workers"]) == 2
    assert (newest, refused, ordered) == at_scale.in_one_process(CORPUS)
    lines = sum(1 for path in CORPUS for _ in open(path, encoding="utf-8"))
    assert len(ordered) + refused == lines
    assert newest[("npm", "1")] and refused > 0
    print(f"{lines} lines on two worker processes in {on_workers:.1f} s")


def test_a_worker_returns_texts_never_values(tmp_path):
    """What leaves a worker pickles: texts and counts. A value itself does not."""
    import pickle

    listing = tmp_path / "demo-versions.txt"
    listing.write_text("1.2.3\n1.10.0\n1.9\n1!2.0\n2.0.0-rc.1\n")
    records = [(line, str(listing)) for line in listing.read_text().splitlines(keepends=True)]
    found = at_scale.newest_in(records)
    assert pickle.loads(pickle.dumps(found)) == [({("demo", "1"): "1.9", ("demo", "2"): "2.0.0-rc.1"}, 1)]
    assert at_scale.sorted_in(records) == "1.2.3\n1.10.0\n2.0.0-rc.1\n1.9"
    with pytest.raises(TypeError, match="pickle"):
        pickle.dumps(at_scale.Version("1.2.3"))


def test_the_example_runs_as_a_script(tmp_path):
    """As the page shows it run: its functions reach the workers by name, never by value (which
    would send the classes they name, and a class of the module cannot be sent)."""
    import subprocess

    listing = tmp_path / "demo-versions.txt"
    listing.write_text("1.2.3\n1.10.0\n1!2.0\nnightly\n2.0.0-rc.1\n")
    done = subprocess.run([sys.executable, str(CHECKOUT / "examples" / "at_scale.py"), str(listing)],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[-1] == "3 groups, 4 versions sorted, 1 refused"
