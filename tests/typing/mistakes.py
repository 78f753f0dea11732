"""Mistakes a type checker must catch: every line marked "# mistake" holds one, and no other line
holds any. The typing tests check that each checker reports an error on exactly those lines.
This file is never run."""

import vedra
from vedra import package

SemVer = package.version.SemVer
DotSeparated = package.version.DotSeparated
Other = package.version.Other
Version = package.version.Version

s = SemVer("1.2.3")
d = DotSeparated("1.2")
o = Other("a")
v = Version("1.2.3")

# Wrong field types.
s.major = "2"  # mistake
s.minor = 1.5  # mistake
s.rc = [1, 2]  # mistake
s.meta = 7  # mistake
d.parts = None  # mistake
o.value = 5  # mistake
count: int = s.rc  # mistake
text: str = d.parts  # mistake
SemVer(major="1", minor=2, patch=3)  # mistake
DotSeparated(parts=[1, 2])  # mistake

# A bare str where a list of texts goes: a str is a sequence of its characters, but these fields
# refuse it at run time.
s.rc = "rc1"  # mistake
s.meta = "x"  # mistake
d.parts = "1.2"  # mistake
DotSeparated(parts="1.2.3")  # mistake
SemVer(major=1, minor=2, patch=3, rc="x")  # mistake
SemVer(major=1, minor=2, patch=3, meta="build.7")  # mistake
SemVer(major=1, minor=2, patch=3, rc=None, meta=str(d))  # mistake
d.parts = o.value  # mistake
s.rc = b"rc"  # mistake
d.parts = {"1", "2"}  # mistake

# Wrong constructor shapes.
SemVer(1, 2, 3)  # mistake
SemVer("1.2.3", major=1)  # mistake
SemVer(major=1, minor=2)  # mistake
SemVer(major=1, minor=2, patch=3, pre=["a"])  # mistake
DotSeparated(["1", "2"])  # mistake
Other(DotSeparated("a"))  # mistake
Version()  # mistake

# A SemVer where a Version is required, keywords to Version.
vedra.test_function(s)  # mistake
vedra.test_function("1.2.3")  # mistake
Version(text="1.2.3")  # mistake
Version(version="1.2.3")  # mistake

# Ordering across classes.
_ = s < v  # mistake
_ = d >= o  # mistake

# Unknown attributes, and a final class.
_ = s.build  # mistake
s.prerelease = ["a"]  # mistake
_ = v.major  # mistake
class Mine(SemVer): pass  # mistake
vedra.init_tracing(True)  # mistake
