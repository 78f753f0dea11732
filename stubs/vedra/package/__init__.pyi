"""The submodule that holds ``version``; reach it as ``vedra.package``, not by importing it."""

from . import version as version

__all__ = ["version"]
