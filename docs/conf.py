"""The documentation site, built with Sphinx from the Markdown pages beside this file (MyST).

    build/docs-venv/bin/python -m sphinx -W --keep-going -b html docs build/docs/html

`make docs` makes the venv from docs/requirements.txt, installs the module from the checkout into it
and builds with warnings as errors. The report gallery and the API reference are made at build time
by the extension in _ext/vedra_docs.py: the reports by the installed module, the reference from the
type stubs.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "_ext"))

project = "vedra"
author = "the vedra developers"
copyright = "the vedra developers"
release = "0.1.0"

extensions = ["myst_parser", "vedra_docs"]
source_suffix = {".rst": "restructuredtext", ".md": "markdown"}
root_doc = "index"
exclude_patterns = ["README.md", "requirements.txt", "tests", "_build"]

# Links to a heading of the same page (#how-values-order) as GitHub writes them.
myst_heading_anchors = 3
# Blocks without a language are shown as they are: reports, grammars, drawings.
highlight_language = "text"

# Furo, the theme of the packaging tools that Python users read (pip, packaging, attrs, urllib3): a
# readable line length, a dark mode that follows the reader's setting, a layout for narrow screens.
html_theme = "furo"
html_title = "vedra"
html_static_path = ["_static"]
html_css_files = ["vedra.css"]
html_favicon = "_static/favicon.svg"
html_show_sourcelink = False
