"""Shared setup for the vedra test suite.

Reports are compared as plain text. Whether a report carries colour is decided once per process,
at the first report, from the environment and from whether standard error is a terminal; so the
environment is settled here, before any test module imports vedra and before any report exists.
The call-stack section that can follow a report is switched off for the same reason.

The shared helpers live in reports.py (the expected report texts) and support.py (fresh
processes, the internal fault, odd arguments), which the test modules import.
"""

import os

os.environ.pop("CLICOLOR_FORCE", None)
os.environ["NO_COLOR"] = "1"
os.environ.pop("VEDRA_LIB_BACKTRACE", None)
os.environ.pop("VEDRA_BACKTRACE", None)

import functools  # noqa: E402
import sys  # noqa: E402

import pytest  # noqa: E402

import support  # noqa: E402


@pytest.fixture
def run_child(tmp_path):
    """run_child(code, env=None, *, prelude="", stdout_tty=False, stderr_tty=False) runs `code`
    in a fresh interpreter whose environment holds only `env`; see `support.run_child`."""
    return functools.partial(support.run_child, tmp_path / "out.json")

# PyPy generates examples slowly until its JIT has warmed up, and more so on a loaded machine:
# there the generation's time is no sign of a fault.
if sys.implementation.name == "pypy":
    from hypothesis import HealthCheck, settings

    settings.register_profile("pypy", suppress_health_check=[HealthCheck.too_slow], deadline=None)
    settings.load_profile("pypy")
