"""A short tour of vedra: parse, print, compare, edit, and read a diagnostic report."""

import vedra

# The classes live in the submodule vedra.package.version (an attribute path, not an import path).
SemVer = vedra.package.version.SemVer
DotSeparated = vedra.package.version.DotSeparated
Other = vedra.package.version.Other
Version = vedra.package.version.Version

# Parse text into typed values.
v = SemVer("1.4.0-rc.1+build.7")
print("parsed:  ", v, "->", repr(v))
print("fields:  ", v.major, v.minor, v.patch, v.rc, v.meta)

# Build from keywords and edit field by field.
w = SemVer(major=1, minor=4, patch=0)
print("built:   ", w)
print("ordered: ", v < w, "(a pre-release sorts before its release)")
w.rc = ["beta", "2"]
print("edited:  ", w)

# Version decides the kind from the text.
for text in ["2.0.0", "2024.05", "nightly_build"]:
    print("kind:    ", f"{text!r:18}", repr(Version(text)))

print("others:  ", DotSeparated(parts=["1", "2", "3"]), Other(value="stable"))

# Text that does not parse is answered with an exact report.
try:
    SemVer("1.x.3")
except RuntimeError as error:
    print("refused:\n" + str(error), end="")

vedra.test_function(Version("3.1.4"))
