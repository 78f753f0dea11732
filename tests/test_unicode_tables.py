"""The committed Unicode tables are exactly what the generator makes from the Unicode data.

The generator checks its own two-stage table against the data for every code point before it
answers, so one `--check` run covers both staleness and correctness of src/unicode/tables.cpp.
"""

import subprocess
import sys
from pathlib import Path

import pytest

from support import SHARED_DIR

REPO_ROOT = Path(__file__).resolve().parent.parent
GENERATOR = REPO_ROOT / "tools" / "gen_unicode_tables.py"
UCD_DIR = SHARED_DIR / "ucd" / "17.0.0"


@pytest.mark.skipif(not UCD_DIR.is_dir(), reason=f"Unicode data not present at {UCD_DIR}")
def test_committed_tables_match_the_unicode_data():
    result = subprocess.run(
        [sys.executable, str(GENERATOR), "--check"],
        cwd=REPO_ROOT,
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert result.returncode == 0, result.stdout + result.stderr
