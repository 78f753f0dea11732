#!/usr/bin/env python3
"""Generate src/unicode/tables.cpp from the Unicode Character Database.

The core answers a handful of character questions (identifier start and continue, white space,
terminal width, grapheme extension, printability, whether a character is a format character or
unassigned) from one byte of property bits per code point.
This script reads four files of the Unicode Character Database, computes that byte for every code
point U+0000..U+10FFFF, packs the bytes into a two-stage lookup table and writes it as C++.

Before writing anything, the script checks its own output: it reads the emitted arrays back, runs
the lookup for every code point and compares the result with the bits computed from the files.

Usage, from anywhere:

    python3 tools/gen_unicode_tables.py               # write src/unicode/tables.cpp
    python3 tools/gen_unicode_tables.py --check       # exit 1 if the committed file is stale
    python3 tools/gen_unicode_tables.py --ucd DIR     # read the data files from DIR

The default data directory is ucd/17.0.0 in the shared data folder: $VEDRA_SHARED_DIR, or the folder
`shared` next to the repository root when that variable is unset.
Standard library only; the output depends on nothing but the data files.
"""

from __future__ import annotations

import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402

REPO_ROOT = Path(__file__).resolve().parent.parent
SHARED_DIR = machine.SHARED_DIR
DEFAULT_UCD = SHARED_DIR / "ucd" / "17.0.0"
DEFAULT_OUTPUT = REPO_ROOT / "src" / "unicode" / "tables.cpp"
OUTPUT_NAME = "src/unicode/tables.cpp"
SCRIPT_NAME = "tools/gen_unicode_tables.py"

CODE_POINTS = 0x110000  # U+0000..U+10FFFF

# Property bits; these must match the constants in src/unicode/properties.hpp.
XID_START = 1 << 0
XID_CONTINUE = 1 << 1
WHITE_SPACE = 1 << 2
WIDE = 1 << 3
ZERO_WIDTH = 1 << 4
GRAPHEME_EXTEND = 1 << 5
NOT_PRINTABLE = 1 << 6
FORMAT_OR_UNASSIGNED = 1 << 7

BIT_NAMES = {
    XID_START: "xid_start",
    XID_CONTINUE: "xid_continue",
    WHITE_SPACE: "white_space",
    WIDE: "wide",
    ZERO_WIDTH: "zero_width",
    GRAPHEME_EXTEND: "grapheme_extend",
    NOT_PRINTABLE: "not_printable",
    FORMAT_OR_UNASSIGNED: "format_or_unassigned",
}

# What a code point that no file mentions gets: unassigned (Cn), hence not printable and nothing
# else. Code points above U+10FFFF are answered with this value too.
UNASSIGNED_BITS = NOT_PRINTABLE | FORMAT_OR_UNASSIGNED

DATA_FILES = (
    "DerivedCoreProperties.txt",
    "PropList.txt",
    "EastAsianWidth.txt",
    "DerivedGeneralCategory.txt",
)

# Unlisted code points in these ranges have East_Asian_Width W (UAX #11); all other unlisted code
# points have N.
EAW_DEFAULT_WIDE_RANGES = (
    (0x3400, 0x4DBF),  # CJK Unified Ideographs Extension A
    (0x4E00, 0x9FFF),  # CJK Unified Ideographs
    (0xF900, 0xFAFF),  # CJK Compatibility Ideographs
    (0x20000, 0x2FFFD),  # Plane 2
    (0x30000, 0x3FFFD),  # Plane 3
)

ZERO_WIDTH_CATEGORIES = frozenset({"Mn", "Me", "Cf"})
ZERO_WIDTH_EXCEPTIONS = frozenset({0x00AD})  # SOFT HYPHEN takes one column
# Hangul Jamo medial vowels and final consonants combine with the preceding initial consonant.
ZERO_WIDTH_EXTRA_RANGES = ((0x1160, 0x11FF), (0xD7B0, 0xD7FF))

NOT_PRINTABLE_CATEGORIES = frozenset({"Cc", "Cf", "Co", "Cs", "Cn", "Zl", "Zp", "Zs"})
NOT_PRINTABLE_EXCEPTIONS = frozenset({0x0020})  # the ASCII space prints as itself

# Characters that no terminal shows as themselves: format characters (the bidirectional controls,
# joiners, tag characters, the byte order mark, ...) and unassigned code points.
FORMAT_OR_UNASSIGNED_CATEGORIES = frozenset({"Cf", "Cn"})

BLOCK_SHIFTS = range(1, 17)  # candidate block sizes 2 .. 65536
VALUES_PER_LINE = 16


class GenerationError(Exception):
    """A problem with the input data or with the generated table."""


# --------------------------------------------------------------------------------------------
# Reading the data files


def _read_lines(path: Path) -> list[str]:
    try:
        return path.read_text(encoding="utf-8").splitlines()
    except OSError as error:
        raise GenerationError(f"cannot read {path}: {error.strerror or error}") from error


_HEADER_NAME = re.compile(r"^#\s*(?P<stem>[A-Za-z]+)-(?P<version>\d+\.\d+\.\d+)\.txt\s*$")
_HEADER_UCD = re.compile(r"Unicode Character Database\s+(?P<version>\d+\.\d+\.\d+)")


def file_version(path: Path, lines: list[str]) -> str:
    """The Unicode version named in a data file's header comment lines."""
    versions = set()
    for line in lines:
        if not line.startswith("#"):
            break
        match = _HEADER_NAME.match(line)
        if match:
            if match["stem"] != path.stem:
                raise GenerationError(
                    f"{path}: header names the file {match['stem']}, expected {path.stem}"
                )
            versions.add(match["version"])
        match = _HEADER_UCD.search(line)
        if match:
            versions.add(match["version"])
    if not versions:
        raise GenerationError(f"{path}: no Unicode version in the header lines")
    if len(versions) > 1:
        raise GenerationError(f"{path}: header lines name several versions: {sorted(versions)}")
    return versions.pop()


def parse_data_lines(path: Path, lines: list[str]) -> list[tuple[int, int, list[str]]]:
    """Data lines as (first, last, fields after the code point field)."""
    entries = []
    for number, raw in enumerate(lines, start=1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        fields = [field.strip() for field in line.split(";")]
        if len(fields) < 2 or not fields[1]:
            raise GenerationError(f"{path}:{number}: malformed data line: {raw!r}")
        try:
            if ".." in fields[0]:
                first_text, last_text = fields[0].split("..", 1)
                first, last = int(first_text, 16), int(last_text, 16)
            else:
                first = last = int(fields[0], 16)
        except ValueError:
            raise GenerationError(f"{path}:{number}: bad code point field: {raw!r}") from None
        if not 0 <= first <= last < CODE_POINTS:
            raise GenerationError(f"{path}:{number}: code point range out of bounds: {raw!r}")
        entries.append((first, last, fields[1:]))
    return entries


class UcdData:
    """The per-code-point facts that the property bits are made from."""

    def __init__(self, ucd_dir: Path) -> None:
        if not ucd_dir.is_dir():
            raise GenerationError(f"Unicode data directory not found: {ucd_dir}")
        contents = {}
        versions = {}
        for name in DATA_FILES:
            path = ucd_dir / name
            lines = _read_lines(path)
            versions[name] = file_version(path, lines)
            contents[name] = parse_data_lines(path, lines)
        if len(set(versions.values())) != 1:
            listing = ", ".join(f"{name} {version}" for name, version in versions.items())
            raise GenerationError(f"the data files are of different Unicode versions: {listing}")
        self.version: str = versions[DATA_FILES[0]]

        core = contents["DerivedCoreProperties.txt"]
        self.xid_start = self._binary(core, "XID_Start")
        self.xid_continue = self._binary(core, "XID_Continue")
        self.grapheme_extend = self._binary(core, "Grapheme_Extend")
        self.white_space = self._binary(contents["PropList.txt"], "White_Space")
        self.east_asian_width = self._east_asian_width(contents["EastAsianWidth.txt"])
        self.general_category = self._general_category(contents["DerivedGeneralCategory.txt"])

    @staticmethod
    def _binary(entries, name: str) -> bytearray:
        """A 0/1 flag per code point for a binary property."""
        flags = bytearray(CODE_POINTS)
        found = False
        for first, last, fields in entries:
            if fields[0] == name and len(fields) == 1:
                flags[first : last + 1] = b"\x01" * (last - first + 1)
                found = True
        if not found:
            raise GenerationError(f"the property {name} is not in the data files")
        return flags

    def _east_asian_width(self, entries) -> list[str]:
        widths: list[str | None] = [None] * CODE_POINTS
        for first, last, fields in entries:
            widths[first : last + 1] = [fields[0]] * (last - first + 1)
        self.eaw_listed_in_wide_defaults = 0
        self.eaw_defaulted_to_wide = 0
        for first, last in EAW_DEFAULT_WIDE_RANGES:
            for cp in range(first, last + 1):
                if widths[cp] is None:
                    widths[cp] = "W"
                    self.eaw_defaulted_to_wide += 1
                else:
                    self.eaw_listed_in_wide_defaults += 1
        return ["N" if width is None else width for width in widths]

    @staticmethod
    def _general_category(entries) -> list[str]:
        categories = ["Cn"] * CODE_POINTS  # unlisted code points are unassigned
        seen = bytearray(CODE_POINTS)
        for first, last, fields in entries:
            if any(seen[first : last + 1]):
                raise GenerationError(
                    f"DerivedGeneralCategory.txt lists U+{first:04X}..U+{last:04X} twice"
                )
            seen[first : last + 1] = b"\x01" * (last - first + 1)
            categories[first : last + 1] = [fields[0]] * (last - first + 1)
        return categories


# --------------------------------------------------------------------------------------------
# Property bits


def compute_bits(data: UcdData) -> bytes:
    """One byte of property bits for every code point U+0000..U+10FFFF."""
    zero_width_extra = bytearray(CODE_POINTS)
    for first, last in ZERO_WIDTH_EXTRA_RANGES:
        zero_width_extra[first : last + 1] = b"\x01" * (last - first + 1)

    bits = bytearray(CODE_POINTS)
    for cp in range(CODE_POINTS):
        category = data.general_category[cp]
        value = 0
        if data.xid_start[cp]:
            value |= XID_START
        if data.xid_continue[cp]:
            value |= XID_CONTINUE
        if data.white_space[cp]:
            value |= WHITE_SPACE
        if data.east_asian_width[cp] in ("W", "F"):
            value |= WIDE
        if zero_width_extra[cp] or (
            category in ZERO_WIDTH_CATEGORIES and cp not in ZERO_WIDTH_EXCEPTIONS
        ):
            value |= ZERO_WIDTH
        if data.grapheme_extend[cp]:
            value |= GRAPHEME_EXTEND
        if category in NOT_PRINTABLE_CATEGORIES and cp not in NOT_PRINTABLE_EXCEPTIONS:
            value |= NOT_PRINTABLE
        if category in FORMAT_OR_UNASSIGNED_CATEGORIES:
            value |= FORMAT_OR_UNASSIGNED
        bits[cp] = value
    return bytes(bits)


def _describe(value: int) -> str:
    names = [name for bit, name in BIT_NAMES.items() if value & bit]
    return f"0x{value:02X} ({', '.join(names) if names else 'none'})"


# Known facts that any correct reading of the data must reproduce: (code point, bits that must
# be set, bits that must be clear, what the fact is).
SANITY_FACTS = (
    (0x00E4, XID_START | XID_CONTINUE, NOT_PRINTABLE | WIDE | ZERO_WIDTH, "a-umlaut is a letter"),
    (0x00B5, XID_START | XID_CONTINUE, NOT_PRINTABLE, "micro sign is an identifier letter"),
    (0x00B7, XID_CONTINUE, XID_START, "middle dot only continues an identifier"),
    (0x200C, XID_CONTINUE | ZERO_WIDTH | NOT_PRINTABLE, XID_START, "ZWNJ continues identifiers"),
    (0x200D, XID_CONTINUE | ZERO_WIDTH | NOT_PRINTABLE, XID_START, "ZWJ continues identifiers"),
    (0x0301, XID_CONTINUE | ZERO_WIDTH | GRAPHEME_EXTEND, XID_START | NOT_PRINTABLE,
     "combining acute accent"),
    (0x0660, XID_CONTINUE, XID_START, "Arabic-Indic digit zero continues identifiers"),
    (0x3000, WHITE_SPACE | WIDE | NOT_PRINTABLE, XID_START | XID_CONTINUE,
     "ideographic space"),
    (0x4E00, XID_START | XID_CONTINUE | WIDE, ZERO_WIDTH | NOT_PRINTABLE, "CJK ideograph"),
    (0x65E5, XID_START | WIDE, NOT_PRINTABLE, "CJK ideograph"),
    (0xFF21, XID_START | WIDE, NOT_PRINTABLE, "fullwidth A"),
    (0x1F600, WIDE, XID_START | XID_CONTINUE | NOT_PRINTABLE, "grinning face emoji"),
    (0x00A0, WHITE_SPACE | NOT_PRINTABLE, WIDE | ZERO_WIDTH, "no-break space"),
    (0x0085, WHITE_SPACE | NOT_PRINTABLE, 0, "next line control"),
    (0x2028, WHITE_SPACE | NOT_PRINTABLE, 0, "line separator"),
    (0x00AD, NOT_PRINTABLE | FORMAT_OR_UNASSIGNED, ZERO_WIDTH, "soft hyphen is one column wide"),
    (0x200B, ZERO_WIDTH | NOT_PRINTABLE | FORMAT_OR_UNASSIGNED, WHITE_SPACE, "zero width space"),
    (0xFEFF, ZERO_WIDTH | NOT_PRINTABLE | FORMAT_OR_UNASSIGNED, WHITE_SPACE, "byte order mark"),
    (0x202E, ZERO_WIDTH | FORMAT_OR_UNASSIGNED, XID_CONTINUE, "right-to-left override"),
    (0x2066, ZERO_WIDTH | FORMAT_OR_UNASSIGNED, XID_CONTINUE, "left-to-right isolate"),
    (0x061C, FORMAT_OR_UNASSIGNED, XID_CONTINUE, "Arabic letter mark"),
    (0xE0041, FORMAT_OR_UNASSIGNED, XID_CONTINUE, "tag latin capital letter A"),
    (0x0600, FORMAT_OR_UNASSIGNED, XID_CONTINUE, "Arabic number sign"),
    (0x200D, FORMAT_OR_UNASSIGNED, 0, "ZWJ is a format character"),
    (0x0301, 0, FORMAT_OR_UNASSIGNED, "a combining mark is no format character"),
    (0xFE0F, 0, FORMAT_OR_UNASSIGNED, "a variation selector is no format character"),
    (0x0085, 0, FORMAT_OR_UNASSIGNED, "a control is no format character"),
    (0xE000, 0, FORMAT_OR_UNASSIGNED, "private use is assigned"),
    (0xFFFD, 0, FORMAT_OR_UNASSIGNED | NOT_PRINTABLE, "replacement character prints"),
    (0x1160, ZERO_WIDTH, NOT_PRINTABLE | WIDE, "Hangul Jungseong filler"),
    (0x11A8, ZERO_WIDTH, NOT_PRINTABLE, "Hangul final consonant"),
    (0x1100, WIDE, ZERO_WIDTH, "Hangul initial consonant"),
    (0xD7B0, ZERO_WIDTH, 0, "Hangul Jamo Extended-B vowel"),
    (0xD800, NOT_PRINTABLE, XID_START | XID_CONTINUE, "surrogate"),
    (0xE000, NOT_PRINTABLE, XID_START, "private use"),
    (0x0378, NOT_PRINTABLE, XID_START | XID_CONTINUE | WIDE, "unassigned"),
    (0x10FFFF, NOT_PRINTABLE, XID_START, "noncharacter"),
    (0x0020, WHITE_SPACE, NOT_PRINTABLE | XID_START, "ASCII space prints"),
    (0x0041, XID_START | XID_CONTINUE, NOT_PRINTABLE, "ASCII letter"),
    (0x005F, XID_CONTINUE, XID_START, "low line only continues an identifier"),
    (0x0030, XID_CONTINUE, XID_START, "ASCII digit"),
    (0x0000, NOT_PRINTABLE, XID_CONTINUE, "NUL"),
    (0x007F, NOT_PRINTABLE, 0, "DEL"),
)

# Code points with exactly this byte: unassigned code points with nothing else to them.
SANITY_EXACT = (
    (0x0378, UNASSIGNED_BITS, "unassigned in the Greek block"),
    (0x50000, UNASSIGNED_BITS, "unassigned in plane 5"),
    (0x10FFFF, UNASSIGNED_BITS, "last code point"),
)


def sanity_check(bits: bytes) -> None:
    problems = []
    for cp, must_set, must_clear, what in SANITY_FACTS:
        value = bits[cp]
        if value & must_set != must_set or value & must_clear:
            problems.append(
                f"U+{cp:04X} ({what}): bits are {_describe(value)}; expected set "
                f"{_describe(must_set)}, clear {_describe(must_clear)}"
            )
    for cp, expected, what in SANITY_EXACT:
        if bits[cp] != expected:
            problems.append(
                f"U+{cp:04X} ({what}): bits are {_describe(bits[cp])}, "
                f"expected {_describe(expected)}"
            )
    # Every ASCII answer is given inline by the accessors; the tables must nevertheless agree.
    for cp in range(0x80):
        ch = chr(cp)
        start = ch.isascii() and ch.isalpha()
        cont = start or ch.isdigit() or ch == "_"
        space = ch in " \t\n\v\f\r"
        printable = 0x20 <= cp < 0x7F
        expected = (
            (XID_START if start else 0)
            | (XID_CONTINUE if cont else 0)
            | (WHITE_SPACE if space else 0)
            | (0 if printable else NOT_PRINTABLE)
        )  # no ASCII character is a format character
        if bits[cp] != expected:
            problems.append(
                f"U+{cp:04X} (ASCII): bits are {_describe(bits[cp])}, "
                f"expected {_describe(expected)}"
            )
    if problems:
        raise GenerationError(
            "the data read do not agree with known facts:\n  " + "\n  ".join(problems)
        )


# --------------------------------------------------------------------------------------------
# The two-stage table


class TwoStageTable:
    """stage2 holds deduplicated blocks of 2**shift bytes; stage1[cp >> shift] names the block."""

    def __init__(self, bits: bytes, shift: int) -> None:
        size = 1 << shift
        if CODE_POINTS % size:
            raise GenerationError(f"block size {size} does not divide the code space")
        block_index: dict[bytes, int] = {}
        stage1 = []
        stage2 = bytearray()
        for start in range(0, CODE_POINTS, size):
            block = bits[start : start + size]
            index = block_index.get(block)
            if index is None:
                index = len(block_index)
                block_index[block] = index
                stage2 += block
            stage1.append(index)
        self.shift = shift
        self.block_size = size
        self.stage1 = stage1
        self.stage2 = bytes(stage2)
        self.block_count = len(block_index)
        self.stage1_type, self.stage1_item_size = smallest_unsigned_type(self.block_count - 1)

    @property
    def total_size(self) -> int:
        return len(self.stage1) * self.stage1_item_size + len(self.stage2)


def smallest_unsigned_type(largest: int) -> tuple[str, int]:
    for name, size in (("std::uint8_t", 1), ("std::uint16_t", 2), ("std::uint32_t", 4)):
        if largest < 1 << (8 * size):
            return name, size
    raise GenerationError(f"no integer type holds {largest}")


def best_table(bits: bytes) -> TwoStageTable:
    """The two-stage table of the smallest total size (the smaller block size on a tie)."""
    best = None
    for shift in BLOCK_SHIFTS:
        table = TwoStageTable(bits, shift)
        if best is None or table.total_size < best.total_size:
            best = table
    assert best is not None
    return best


# --------------------------------------------------------------------------------------------
# C++ output


def _array_body(values, width: int) -> str:
    lines = []
    for start in range(0, len(values), VALUES_PER_LINE):
        chunk = values[start : start + VALUES_PER_LINE]
        lines.append("    " + " ".join(f"0x{value:0{width}X}," for value in chunk))
    return "\n".join(lines)


def render_cpp(version: str, table: TwoStageTable) -> str:
    stage1_width = 2 * table.stage1_item_size
    mask = table.block_size - 1
    return f"""\
// Generated by {SCRIPT_NAME} from the Unicode Character Database version {version}.
// Do not edit by hand. To regenerate, run from the repository root:
//     python3 {SCRIPT_NAME} [--ucd DIR]
// and to verify that this file is current:
//     python3 {SCRIPT_NAME} --check
//
// Two-stage table: stage1[cp >> {table.shift}] numbers a block of {table.block_size} bytes in stage2,
// and byte (cp & 0x{mask:X}) of that block holds the property bits of cp (see properties.hpp).
// {table.block_count} distinct blocks, {table.total_size} bytes of tables in all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "properties.hpp"

namespace vedra::unicode {{

const std::string_view unicode_version = "{version}";

namespace detail {{
namespace {{

constexpr unsigned block_shift = {table.shift};
constexpr char32_t block_mask = 0x{mask:X};
constexpr char32_t last_code_point = 0x10FFFF;
// The bits of an unassigned code point, given for everything above the last code point.
constexpr std::uint8_t unassigned_bits = 0x{UNASSIGNED_BITS:02X};

constexpr {table.stage1_type} stage1[{len(table.stage1)}] = {{
{_array_body(table.stage1, stage1_width)}
}};

constexpr std::uint8_t stage2[{len(table.stage2)}] = {{
{_array_body(table.stage2, 2)}
}};

static_assert(sizeof(stage1) / sizeof(stage1[0]) == (last_code_point >> block_shift) + 1);
static_assert(sizeof(stage2) == std::size_t{{{table.block_count}}} << block_shift);

}}  // namespace

std::uint8_t property_bits(char32_t cp) noexcept {{
    if (cp > last_code_point) return unassigned_bits;
    const std::size_t block = stage1[cp >> block_shift];
    return stage2[(block << block_shift) | (cp & block_mask)];
}}

}}  // namespace detail
}}  // namespace vedra::unicode
"""


_ARRAY = re.compile(
    r"constexpr (?P<type>std::uint(?:8|16|32)_t) (?P<name>stage[12])\[(?P<length>\d+)\] = \{"
    r"(?P<body>[^}]*)\};"
)
_CONSTANT = re.compile(r"constexpr [\w:]+ (?P<name>block_shift|block_mask|unassigned_bits) = "
                       r"(?P<value>0x[0-9A-Fa-f]+|\d+);")


def verify_rendered(text: str, bits: bytes) -> None:
    """Read the arrays back out of the C++ text and run the lookup for every code point."""
    arrays = {}
    for match in _ARRAY.finditer(text):
        values = [int(item, 0) for item in match["body"].replace(",", " ").split()]
        if len(values) != int(match["length"]):
            raise GenerationError(
                f"generated {match['name']} declares {match['length']} entries but holds "
                f"{len(values)}"
            )
        limit = 1 << {"std::uint8_t": 8, "std::uint16_t": 16, "std::uint32_t": 32}[match["type"]]
        if any(not 0 <= value < limit for value in values):
            raise GenerationError(f"generated {match['name']} has a value outside {match['type']}")
        arrays[match["name"]] = values
    constants = {m["name"]: int(m["value"], 0) for m in _CONSTANT.finditer(text)}
    if set(arrays) != {"stage1", "stage2"} or len(constants) != 3:
        raise GenerationError("cannot find the tables and constants in the generated text")
    stage1, stage2 = arrays["stage1"], bytes(arrays["stage2"])
    shift, mask = constants["block_shift"], constants["block_mask"]
    if mask != (1 << shift) - 1:
        raise GenerationError(f"block mask 0x{mask:X} does not fit block shift {shift}")
    if len(stage1) != ((CODE_POINTS - 1) >> shift) + 1:
        raise GenerationError(f"stage1 has {len(stage1)} entries, expected {CODE_POINTS >> shift}")
    if len(stage2) % (1 << shift):
        raise GenerationError("stage2 is not a whole number of blocks")
    blocks = len(stage2) >> shift
    mismatches = []
    for cp in range(CODE_POINTS):
        block = stage1[cp >> shift]
        if block >= blocks:
            raise GenerationError(f"stage1 entry for U+{cp:04X} names block {block} of {blocks}")
        value = stage2[(block << shift) | (cp & mask)]
        if value != bits[cp]:
            mismatches.append(cp)
    if mismatches:
        shown = ", ".join(
            f"U+{cp:04X} table {_describe(stage2[(stage1[cp >> shift] << shift) | (cp & mask)])} "
            f"data {_describe(bits[cp])}"
            for cp in mismatches[:10]
        )
        raise GenerationError(
            f"the generated table disagrees with the data at {len(mismatches)} code points: {shown}"
        )
    if constants["unassigned_bits"] != UNASSIGNED_BITS:
        raise GenerationError("the value for code points above U+10FFFF is not that of Cn")


# --------------------------------------------------------------------------------------------


def generate(ucd_dir: Path) -> tuple[str, TwoStageTable, UcdData]:
    data = UcdData(ucd_dir)
    bits = compute_bits(data)
    sanity_check(bits)
    table = best_table(bits)
    text = render_cpp(data.version, table)
    verify_rendered(text, bits)
    return text, table, data


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(
        description=f"Generate {OUTPUT_NAME} from the Unicode Character Database."
    )
    parser.add_argument(
        "--ucd",
        type=Path,
        default=DEFAULT_UCD,
        metavar="DIR",
        help="directory holding DerivedCoreProperties.txt, PropList.txt, EastAsianWidth.txt and "
        f"DerivedGeneralCategory.txt (default: {DEFAULT_UCD})",
    )
    parser.add_argument(
        "--output",
        type=Path,
        default=DEFAULT_OUTPUT,
        metavar="FILE",
        help=f"file to write or check (default: {OUTPUT_NAME} in the repository)",
    )
    parser.add_argument(
        "--check",
        action="store_true",
        help="do not write; exit with status 1 if the file differs from what would be generated",
    )
    args = parser.parse_args(argv)

    try:
        text, table, data = generate(args.ucd)
    except GenerationError as error:
        print(f"{SCRIPT_NAME}: error: {error}", file=sys.stderr)
        return 2

    encoded = text.encode("utf-8")
    if args.check:
        try:
            current = args.output.read_bytes()
        except OSError as error:
            print(f"{SCRIPT_NAME}: {args.output}: {error.strerror or error}", file=sys.stderr)
            return 1
        if current != encoded:
            print(
                f"{SCRIPT_NAME}: {args.output} is out of date with the Unicode data in "
                f"{args.ucd}; run python3 {SCRIPT_NAME} to regenerate it",
                file=sys.stderr,
            )
            return 1
        print(f"{args.output} is up to date (Unicode {data.version})")
        return 0

    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_bytes(encoded)
    print(
        f"wrote {args.output}: Unicode {data.version}, blocks of {table.block_size} bytes, "
        f"{table.block_count} distinct blocks, stage1 {len(table.stage1)} x {table.stage1_type}, "
        f"stage2 {len(table.stage2)} bytes, {table.total_size} bytes of tables"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
