"""The coloured-report picture in docs/ is what the module writes today."""

import importlib.metadata
import re
import runpy
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parent.parent / "tools" / "report_picture.py"


def test_report_picture_is_current():
    pytest.importorskip("rich")
    picture = runpy.run_path(str(SCRIPT))
    committed = picture["PICTURE"].read_text(encoding="utf-8")
    drawn_with = re.search(r"with rich (\S+);", committed.splitlines()[0])[1]
    installed = importlib.metadata.version("rich")
    if drawn_with != installed:  # another rich draws other bytes for the same reports
        pytest.skip(f"the picture was drawn with rich {drawn_with}, rich {installed} is installed")
    assert picture["render"]() == committed, "run `python tools/report_picture.py` to redraw it"
