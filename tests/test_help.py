"""What `help()` shows at run time: every property documents itself in the words of the stubs."""

import ast
import inspect
import pydoc
from pathlib import Path

import pytest

import vedra

version = vedra.package.version
# The stubs installed beside the module, else (a module built into a folder of its own) the
# checkout's.
ROOTS = (Path(vedra.__file__).resolve().parent, Path(__file__).resolve().parent.parent / "stubs")
STUB = next(path for root in ROOTS if (path := root / "vedra/package/version.pyi").is_file())


def stub_property_docs():
    """{(class name, property name): docstring} of the properties that the stubs declare."""
    docs = {}
    for node in ast.parse(STUB.read_text("utf-8")).body:
        if not isinstance(node, ast.ClassDef):
            continue
        for item in node.body:
            if isinstance(item, ast.FunctionDef) and any(
                ast.unparse(d) == "property" for d in item.decorator_list
            ):
                docs[node.name, item.name] = ast.get_docstring(item)
    return docs


def runtime_properties():
    """{(class name, property name): descriptor} of the classes' properties."""
    return {
        (name, key): value
        for name in version.__all__
        for key, value in vars(getattr(version, name)).items()
        if not key.startswith("__") and inspect.isdatadescriptor(value)
    }


STUB_DOCS = stub_property_docs()


def test_the_stubs_document_every_property_there_is():
    assert set(STUB_DOCS) == set(runtime_properties())
    assert all(STUB_DOCS.values())


@pytest.mark.parametrize("key", sorted(STUB_DOCS), ids=lambda key: ".".join(key))
def test_a_property_docstring_is_the_stubs_word_for_word(key):
    assert inspect.cleandoc(runtime_properties()[key].__doc__) == STUB_DOCS[key]


@pytest.mark.parametrize("name", ["SemVer", "DotSeparated", "Other"])
def test_help_shows_the_property_documentation(name):
    cls = getattr(version, name)
    page = pydoc.render_doc(cls, renderer=pydoc.plaintext)
    for (owner, key), doc in STUB_DOCS.items():
        if owner == name:
            assert doc.splitlines()[0] in page, key
    # The class docstring stays the fixed text.
    assert cls.__doc__.startswith("Python wrapper")
