"""The reports of ordinary refused texts, kept as digests so that a change to how reports show
unusual characters cannot change any other report by a single byte.

Ordinary texts: every line of the registry version lists, and texts made of what version texts
and their neighbours hold in practice (ASCII, tabs, spaces, line feeds, wide characters,
right-to-left letters, emoji, combining marks and joiners inside identifiers). For each text and
each class that refuses it, the report is taken plain and coloured, each in a process of its own
(colour is decided once per process), and kept as a SHA-256 digest.

The fixture data/ordinary_reports.json holds the texts and their digests. It was written by this
module's `python tests/ordinary_reports.py --write` from the reports as they stood before the
characters that hide or reorder text were given pictures; write it again only for a change that is
meant to alter ordinary reports.
"""

import hashlib
import json
import pathlib
import random
import sys

FIXTURE = pathlib.Path(__file__).resolve().parent / "data" / "ordinary_reports.json"
CLASSES = ("SemVer", "DotSeparated", "Other", "Version")
CORPUS_FILES = ("npm-versions.txt", "pypi-versions.txt")

# Texts written out, one for each kind of character an ordinary report shows.
CHOSEN = [
    "", "1", "1.2", "1.x.3", "1.2.3-", "1.2.3+", "1.2.3-rc..1", "v1.2.3.4", "1.2.3 ", " 1.2.3",
    "1.2.3\n", "1.2.3\n4.5.6", "\n", "1.\t2.3", "a\tb", "\t\t\t", "1.2.3 \t x", "ab\t\t\t-",
    "1.2.3\u00a0x", "\u00a01.2.3", "1.2.3\u3000", "a\u2003b-",
    "日本-x", "a１-", "１.2.3", "版本", "1.2.3-日本", "日\t本 x",
    "שלום", "1.2.3-שלום", "א-ב", "مرحبا-1", "1.2.3-\u0661\u0662", "abc-ש",
    "😀", "1.2.3-🚀", "a-😀", "❤\ufe0f", "1.2.3+❤\ufe0f",
    "e\u0301-", "é-", "e\u0301\u0301-", "1.2.3-e\u0301", "n\u0303a-b",
    "a\u200cb-", "می\u200cخواهم-", "क\u094d\u200dष-", "1.2.3-a\u200cb",
    "äö-", "ä", "1.ä", "𐍈𐍈-", "1.2.3-ä",
]

# The pieces of the made texts: every piece is ordinary wherever it stands (a joiner only ever
# between two letters, a variation selector only after the emoji it belongs to).
PIECES = [
    "1", "2", "10", "0", ".", ".", "-", "+", "v", "a", "rc", "beta", "x", "_", "~", "^", "=", "/",
    " ", "  ", "\t", "\n", "\u00a0", "\u3000", "日", "本", "１", "版",
    "א", "ש", "ع", "ر", "\u0661", "😀", "🚀", "❤\ufe0f", "e\u0301", "n\u0303", "ä",
    "a\u200cb", "ی\u200cخ", "क\u094d\u200dष", "𐍈",
]


def made_texts(count=400, seed=20261218):
    rng = random.Random(seed)
    return ["".join(rng.choice(PIECES) for _ in range(rng.randint(1, 8))) for _ in range(count)]


# Runs in a fresh interpreter for each colour setting: for each text, the digest of each class's
# report, None where the class accepts the text or fails on a zero-width character (the one kind
# of failure in these texts whose report is meant to change); then the digest of each class's
# reports over each registry list, None where the list is absent.
CHILD = """
import hashlib, json, pathlib, sys, unicodedata
import vedra
V = vedra.package.version
texts = json.loads(pathlib.Path(sys.argv[2]).read_text(encoding="utf-8"))
corpus = pathlib.Path(sys.argv[3])
classes = {name: getattr(V, name) for name in %(classes)r}

def report(cls, text):
    try:
        cls(text)
    except RuntimeError as error:
        return str(error)
    return None

def zero_width(ch):
    return unicodedata.category(ch) in ("Mn", "Me", "Cf") or 0x1160 <= ord(ch) <= 0x11FF

def digest_of(text, cls):
    message = report(cls, text)
    if message is None:
        return None
    column = int(message.splitlines()[1].rsplit(":", 1)[1].split()[0])
    if column <= len(text) and zero_width(text[column - 1]):
        return None
    return hashlib.sha256(message.encode("utf-8")).hexdigest()[:16]

out = {"texts": [{name: digest_of(text, cls) for name, cls in classes.items()} for text in texts]}
lists = {}
for name in %(corpus_files)r:
    path = corpus / name
    if not path.is_file():
        lists[name] = None
        continue
    lines = path.read_text(encoding="utf-8").splitlines()
    lists[name] = {}
    for class_name, cls in classes.items():
        digest = hashlib.sha256()
        for line in lines:
            message = report(cls, line)
            if message is not None:
                digest.update(message.encode("utf-8") + b"\\0")
        lists[name][class_name] = digest.hexdigest()
out["lists"] = lists
pathlib.Path(sys.argv[1]).write_text(json.dumps(out), encoding="utf-8")
""" % {"classes": CLASSES, "corpus_files": CORPUS_FILES}

COLOUR_SETTINGS = {"plain": {"NO_COLOR": "1"}, "colour": {"CLICOLOR_FORCE": "1"}}


def take_digests(run_python, texts, corpus, folder):
    """{setting: the child's answer} for the plain and the coloured reports of `texts` and of the
    registry lists in `corpus`; `run_python(code, env, args=...)` starts the fresh interpreter."""
    texts_file = folder / "texts.json"
    texts_file.write_text(json.dumps(texts), encoding="utf-8")
    answers = {}
    for setting, env in COLOUR_SETTINGS.items():
        out = folder / f"{setting}.json"
        proc = run_python(CHILD, env, args=[str(out), str(texts_file), str(corpus)], timeout=600)
        assert proc.returncode == 0, proc.stderr.decode(errors="replace")
        answers[setting] = json.loads(out.read_text(encoding="utf-8"))
    return answers


def fixture_from(texts, answers):
    return {
        "texts": [
            {"text": text, **{s: answers[s]["texts"][i] for s in COLOUR_SETTINGS}}
            for i, text in enumerate(texts)
        ],
        "lists": {s: answers[s]["lists"] for s in COLOUR_SETTINGS},
    }


def main():
    import tempfile

    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    import support

    if "--write" not in sys.argv:
        sys.exit("usage: python tests/ordinary_reports.py --write   (rewrites " + str(FIXTURE) + ")")
    texts = CHOSEN + made_texts()
    with tempfile.TemporaryDirectory() as folder:
        answers = take_digests(support.run_python, texts, support.SHARED_DIR / "corpus", pathlib.Path(folder))
    if any(answers[s]["lists"][name] is None for s in COLOUR_SETTINGS for name in CORPUS_FILES):
        sys.exit("the registry lists are missing: the fixture needs them")
    FIXTURE.parent.mkdir(exist_ok=True)
    fixture = fixture_from(texts, answers)
    # One text to a line, so that a change of the fixture reads as a change of the texts it names.
    lines = [json.dumps(entry, ensure_ascii=False) for entry in fixture["texts"]]
    FIXTURE.write_text('{"lists": ' + json.dumps(fixture["lists"]) + ',\n "texts": [\n'
                       + ",\n".join(lines) + "\n]}\n", encoding="utf-8")
    print(f"wrote {FIXTURE}: {len(texts)} texts")


if __name__ == "__main__":
    main()
