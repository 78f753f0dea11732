"""Typed software-version values with a native implementation.

The version classes live in the attribute ``package.version``: write ``from vedra import package``
and use ``package.version.SemVer``. The submodules are attributes of this module, not importable
modules, so ``import vedra.package`` fails at run time although a type checker accepts it.
"""

from . import package as package

__all__ = ["package", "test_function", "init_tracing"]

def test_function(version: package.version.Version) -> None:
    """Write "Got version: ", the text of `version` and a line feed to file descriptor 1.

    The line goes to the process's standard output directly, not through ``sys.stdout``, so
    replacing ``sys.stdout`` does not capture it. Only a ``Version`` is accepted; a ``SemVer``,
    ``DotSeparated``, ``Other`` or a ``str`` raises TypeError.
    """

def init_tracing() -> None:
    """Install the module's process-wide log subscriber (informational level, standard output).

    Works once per process; every later call raises RuntimeError "a global default trace
    dispatcher has already been set". Colour is on unless NO_COLOR is set to a non-empty value.
    """
