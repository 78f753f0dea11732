"""The site's two generated parts, made at build time so that neither can go stale.

- ``report-gallery``: each line of its body is a call that the module refuses (``SemVer("1.x.3")``).
  The installed module runs each one in a child process, colour off, and the page shows the call and
  the report exactly as the exception's message holds it (a wide character boxed to the two cells
  that the report gives it). Each report's <pre> carries, as data
  attributes, where its mark and the character it marks lie in the text (row and character offset),
  for the browser test that measures them in the page's font.
- ``stub-reference``: the API reference, read from the type stubs (stubs/vedra/*.pyi) with ast. The
  stubs are the one written source of the reference; tests/test_help.py keeps the module's own
  docstrings in agreement with them.
"""

from __future__ import annotations

import ast
import html
import json
import os
import re
import subprocess
import sys
import unicodedata
from pathlib import Path

from docutils import nodes
from docutils.statemachine import StringList
from sphinx.util.docutils import SphinxDirective

CHECKOUT = Path(__file__).resolve().parents[2]
STUBS = CHECKOUT / "stubs" / "vedra"

CHILD = """
import json, sys
import vedra
names = dict(vars(vedra.package.version))
out = []
for call in sys.argv[1:]:
    try:
        eval(call, names)
    except RuntimeError as error:
        out.append(str(error))
    else:
        sys.exit("not refused: " + call)
print(json.dumps(out))
"""


def refusals(calls: list[str]) -> list[str]:
    """The reports of the calls, plain, from the module that this interpreter imports."""
    env = {key: value for key, value in os.environ.items() if not key.startswith(("CLICOLOR", "VEDRA_"))}
    env["NO_COLOR"] = "1"
    done = subprocess.run([sys.executable, "-c", CHILD, *calls], env=env, capture_output=True,
                          text=True, timeout=120)
    if done.returncode:
        raise RuntimeError(f"the report gallery's calls failed: {done.stderr}")
    return json.loads(done.stdout)


TAB_WIDTH = 4


def refused_text(call: str) -> str:
    """The text that a gallery call passes: its one argument, a literal."""
    return ast.literal_eval(ast.parse(call, mode="eval").body.args[0])


def positions(text: str, report: str) -> dict[str, int]:
    """Where the mark and the character it marks lie in the report of text: {"mark-row",
    "mark-offset", "found-row", "found-offset"}, rows counted from 0 and offsets in characters. At
    the end of the text the found offset is one past the row's last character. The drawn row keeps
    every character of the text but a tab, which it widens to the next multiple of TAB_WIDTH."""
    rows = report.split("\n")
    column = int(re.search(r":1:(\d+) \]$", rows[1])[1])
    text_row = next(index for index, row in enumerate(rows) if re.match(r" *1 │ ", row))
    mark_row = text_row + 1
    prefix = rows[text_row].index("│") + 2
    frame = rows[mark_row].index("│")
    mark = min(rows[mark_row].find(glyph, frame + 1) % (len(rows[mark_row]) + 1) for glyph in "┬│")
    found = prefix + len(text.splitlines()[0][:column - 1].expandtabs(TAB_WIDTH)) if text else prefix
    return {"mark-row": mark_row, "mark-offset": mark, "found-row": text_row, "found-offset": found}


def cells(report: str) -> str:
    """The report as HTML, each wide character (East Asian Wide or Fullwidth) in a box two cells
    wide, as the report counts it: a browser draws such a character in whatever fallback font has
    it, at that font's width, which is seldom exactly two cells of the monospace font."""
    return "".join(f'<span class="wide">{character}</span>'
                   if unicodedata.east_asian_width(character) in "WF" else html.escape(character)
                   for character in report)


class ReportGallery(SphinxDirective):
    has_content = True

    def run(self):
        calls = [line.strip() for line in self.content if line.strip()]
        result = []
        for call, report in zip(calls, refusals(calls), strict=True):
            where = positions(refused_text(call), report)
            attributes = " ".join(f'data-{key}="{value}"' for key, value in where.items())
            result.append(nodes.literal_block(call, f">>> {call}", language="python"))
            result.append(nodes.raw("", f'<pre class="report" {attributes}>{cells(report)}</pre>\n',
                                    format="html"))
        return result


def _signature(function: ast.FunctionDef) -> str:
    arguments = ast.unparse(function.args)
    arguments = re.sub(r"^(cls|self)(, )?", "", arguments)
    returns = f" -> {ast.unparse(function.returns)}" if function.returns else ""
    return f"{function.name}({arguments}){returns}"


def _docstring_lines(node, indent: str) -> list[str]:
    doc = ast.get_docstring(node)
    return [indent + line if line else "" for line in (doc or "").splitlines()]


def _is_overload(function: ast.FunctionDef) -> bool:
    return any(ast.unparse(decorator) == "overload" for decorator in function.decorator_list)


def _is_property(function: ast.FunctionDef) -> bool:
    return any(ast.unparse(decorator) == "property" for decorator in function.decorator_list)


def reference(module: str, stub: Path) -> list[str]:
    """reStructuredText for one stub file: the module, its functions, its public classes with their
    constructors and properties."""
    tree = ast.parse(stub.read_text("utf-8"))
    lines = [f".. py:module:: {module}", "", *_docstring_lines(tree, ""), ""]
    public = next((ast.literal_eval(node.value) for node in tree.body if isinstance(node, ast.Assign)
                   and ast.unparse(node.targets[0]) == "__all__"), [])
    for node in tree.body:
        if isinstance(node, ast.FunctionDef) and node.name in public:
            lines += [f".. py:function:: {_signature(node)}", "", *_docstring_lines(node, "   "), ""]
        elif isinstance(node, ast.ClassDef) and node.name in public:
            lines += [f".. py:class:: {node.name}", "   :final:", "", *_docstring_lines(node, "   "), ""]
            constructors = [item for item in node.body if isinstance(item, ast.FunctionDef)
                            and item.name == "__new__"]
            if constructors:
                signatures = [_signature(item).replace("__new__", node.name, 1).partition(" -> ")[0]
                              for item in constructors]
                lines.append(f"   .. py:method:: {signatures[0]}")
                lines += [f"                  {signature}" for signature in signatures[1:]]
                lines += ["      :no-index:", ""]
                for item in constructors:
                    lines += [*_docstring_lines(item, "      "), ""]
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and _is_property(item):
                    lines += [f"   .. py:property:: {item.name}", f"      :type: {ast.unparse(item.returns)}", "",
                              *_docstring_lines(item, "      "), ""]
    return lines


class StubReference(SphinxDirective):
    """The reference of the modules that the stubs describe, in the order given (one per line:
    the module's dotted name, then the stub file relative to stubs/vedra)."""

    has_content = True

    def run(self):
        lines = []
        for entry in self.content:
            if entry.strip():
                module, path = entry.split()
                stub = STUBS / path
                self.env.note_dependency(str(stub))
                lines += reference(module, stub)
        container = nodes.section()
        self.state.nested_parse(StringList(lines, source="stubs"), self.content_offset, container)
        return container.children


def setup(app):
    app.add_directive("report-gallery", ReportGallery)
    app.add_directive("stub-reference", StubReference)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
