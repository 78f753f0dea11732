"""Memory for a refused text: in proportion to the text and to what its report shows, however many
lines follow the first, and with colour adding a few sequences rather than a pair per character.

Each case refuses one large text in a fresh interpreter and reads the peak resident size of the
process (VmHWM) before and after, the peak having been reset to the present size just before; the
text itself is built before that. (`ru_maxrss` would not do: a child starts with the peak of the
process that forked it.)
"""

import pytest

import support

MB = 1 << 20

# name, class, the text as a Python expression
TEXTS = [
    ("line-feeds", "SemVer", f"'\\n' * {MB // 2}"),
    ("letter-carriage-return", "SemVer", f"'a\\r' * {MB}"),
    ("carriage-return-line-feed", "DotSeparated", f"'1\\r\\n' * {MB}"),
    ("letter-line-separator", "Other", f"'a\\u2028' * {MB // 2}"),
    ("letter-next-line", "Other", f"'a\\x85' * {MB}"),
    ("version-vertical-tab", "Version", f"'1.2.3\\x0b' * {MB}"),
    ("long-line-refused-at-its-start", "SemVer", f"'x' * {MB // 2}"),
    ("long-line-refused-at-its-end", "Version", f"'1.' * {MB}"),
    ("long-line-of-tabs", "Other", f"'a' + '\\tb' * {MB}"),
]

MEASURE = """
def peak():
    with open('/proc/self/status') as status:
        for line in status:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) * 1024

report(V.SemVer, '1.x.3')  # loads everything a refusal needs, and makes the colour decision
text = {text}
with open('/proc/self/clear_refs', 'w') as clear:
    clear.write('5')  # the peak so far becomes the present size
before = peak()
message = report(V.{cls}, text)
extra = peak() - before
out.append([extra, len(text.encode()), sys.getsizeof(message)])
"""

pytestmark = pytest.mark.skipif(
    support.SANITIZED, reason="a sanitizer's own bookkeeping dominates the peak resident size"
)


@pytest.mark.parametrize("colour", [False, True], ids=["plain", "coloured"])
@pytest.mark.parametrize("cls, text", [t[1:] for t in TEXTS], ids=[t[0] for t in TEXTS])
def test_peak_memory_stays_within_four_times_the_text_beside_the_message(run_child, cls, text, colour):
    env = {"CLICOLOR_FORCE": "1"} if colour else {}
    [[extra, size, message]] = run_child(MEASURE.format(cls=cls, text=text), env).out
    assert extra <= 4 * size + message, f"{extra / size:.1f} times the text, message {message / size:.1f}"
