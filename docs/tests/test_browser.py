"""The built site in a real browser: Debian's headless Chromium, driven through chromedriver by
Selenium's Python client. Run inside the bookworm-amd64 Debian root (tools/debian_root.py), after
the site is built into build/docs/html:

    python3 tools/debian_root.py bookworm-amd64 --run 'python3 -m pytest -q docs/tests/test_browser.py'

It checks that every page loads without a console error, that every character a page shows is drawn
as a glyph of some font (not as the missing-glyph box), that in every report of the gallery the mark
stands at the same horizontal position as the character it marks, in the page's own monospace font,
and that the search finds a class; it stores a screenshot of the report page as
build/docs/report-page.png.
"""

import functools
import http.server
import threading
from pathlib import Path
from urllib.parse import urlsplit

import pytest

webdriver = pytest.importorskip("selenium.webdriver", reason="Selenium runs in the bookworm-amd64 root")
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

CHECKOUT = Path(__file__).resolve().parents[2]
SITE = CHECKOUT / "build" / "docs" / "html"
SCREENSHOT = CHECKOUT / "build" / "docs" / "report-page.png"
PAGES = sorted(path.name for path in SITE.glob("*.html"))

pytestmark = pytest.mark.skipif(not (SITE / "index.html").is_file(), reason="the site is not built")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@pytest.fixture(scope="module")
def site():
    """The built site served on the loopback address, as a user's browser would fetch it."""
    handler = functools.partial(QuietHandler, directory=str(SITE))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{server.server_address[1]}"
    server.shutdown()
    server.server_close()


@pytest.fixture(scope="module")
def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,1000", "--lang=en-GB"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(60)
    yield driver
    driver.quit()


def console_errors(driver):
    return [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


@pytest.mark.parametrize("page", PAGES)
def test_a_page_loads_without_console_errors(browser, site, page):
    browser.get_log("browser")  # what came before belongs to another page
    browser.get(f"{site}/{page}")
    WebDriverWait(browser, 30).until(lambda d: d.execute_script("return document.readyState") == "complete")
    # A page's heading; the search page (Furo's) has none, but the place for its results.
    shown = browser.find_element(By.CSS_SELECTOR, "article h1, article #search-results")
    assert shown.text or shown.get_attribute("id") == "search-results"
    assert console_errors(browser) == []


# Every character that a page shows, in each font it is shown in, drawn on a canvas: one that no
# font has is drawn as the missing-glyph box, the same box as a code point that no font can have
# (U+0378, unassigned). White space, controls, format characters and combining marks draw nothing
# of their own and are left out.
GLYPHS = """
const canvas = document.createElement("canvas");
canvas.width = canvas.height = 96;
const context = canvas.getContext("2d", {willReadFrequently: true});
const draw = (font, text) => {
    context.clearRect(0, 0, 96, 96);
    context.font = font;
    context.textBaseline = "top";
    context.fillText(text, 8, 8);
    return context.getImageData(0, 0, 96, 96).data;
};
const same = (a, b) => a.every((value, index) => value === b[index]);
const box = new Map();
const drawn = (font, character) => {
    if (!box.has(font)) box.set(font, draw(font, "\u0378"));
    return !same(draw(font, character), box.get(font));
};
const shown = new Map();  // font -> the characters shown in it
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!(element instanceof HTMLElement) || !element.checkVisibility({visibilityProperty: true})) continue;
    const style = getComputedStyle(element);
    const font = `${style.fontStyle} ${style.fontWeight} 48px ${style.fontFamily}`;
    if (!shown.has(font)) shown.set(font, new Set());
    for (const character of node.data) {
        if (!/[\\p{White_Space}\\p{Cc}\\p{Cf}\\p{Mn}\\p{Me}]/u.test(character)) shown.get(font).add(character);
    }
}
const missing = [];
for (const [font, characters] of shown) {
    for (const character of characters) {
        if (!drawn(font, character)) missing.push([character, font]);
    }
}
const probe = shown.size ? [...shown.keys()][0] : "16px serif";
return {missing: missing, probe: [drawn(probe, "a"), drawn(probe, "\u0379")]};
"""


@pytest.mark.parametrize("page", PAGES)
def test_every_character_a_page_shows_is_drawn_as_a_glyph(browser, site, page):
    browser.get(f"{site}/{page}")
    WebDriverWait(browser, 30).until(lambda d: d.execute_script("return document.fonts.status") == "loaded")
    result = browser.execute_script(GLYPHS)
    # The test itself: a letter is drawn, and another unassigned code point is the same box.
    assert result["probe"] == [True, False]
    assert [f"U+{ord(character):04X} {character} in {font}" for character, font in result["missing"]] == []


# For each report: the x positions of the mark and of the character it marks, measured on the
# laid-out text (at the end of the text, the right edge of its last character).
MEASURE = """
return Array.from(document.querySelectorAll("pre.report")).map(pre => {
    const text = pre.textContent, rows = text.split("\\n");
    const start = row => rows.slice(0, row).reduce((sum, r) => sum + r.length + 1, 0);
    const box = (offset) => {  // the box of the character at offset in the pre's text
        const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (offset < node.data.length) {
                const range = document.createRange();
                range.setStart(node, offset);
                range.setEnd(node, offset + 1);
                return range.getBoundingClientRect();
            }
            offset -= node.data.length;
        }
        throw new Error("no character at that offset");
    };
    const d = pre.dataset;
    const mark = box(start(+d.markRow) + +d.markOffset).left;
    const row = rows[+d.foundRow];
    const found = +d.foundOffset < row.length
        ? box(start(+d.foundRow) + +d.foundOffset).left
        : box(start(+d.foundRow) + row.length - 1).right;
    return {report: text, mark: mark, found: found, font: getComputedStyle(pre).fontFamily};
});
"""


def test_the_reports_mark_stands_under_the_character_it_marks(browser, site):
    browser.get(f"{site}/report.html")
    WebDriverWait(browser, 30).until(lambda d: d.execute_script("return document.fonts.status") == "loaded")
    reports = browser.execute_script(MEASURE)
    assert len(reports) >= 10
    misplaced = [(r["report"], r["mark"], r["found"]) for r in reports if abs(r["mark"] - r["found"]) > 0.5]
    assert misplaced == []
    assert "monospace" in reports[0]["font"]
    # The whole page, for a person to look at.
    height = browser.execute_script("return document.documentElement.scrollHeight")
    browser.set_window_size(1280, min(height + 200, 16000))
    SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
    assert browser.save_screenshot(str(SCREENSHOT))
    browser.set_window_size(1280, 1000)


@pytest.mark.parametrize("query, page", [
    ("DotSeparated", "reference.html#vedra.package.version.DotSeparated"),
    ("unhashable", "errors.html"),
    ("Dask", "scale.html"),
])
def test_the_search_finds_the_page(browser, site, query, page):
    browser.get_log("browser")
    browser.get(f"{site}/search.html?q={query}")
    # Results are added one by one; the summary says when the search has finished.
    WebDriverWait(browser, 30).until(
        lambda d: "Search finished" in d.find_element(By.ID, "search-results").text)
    links = [a.get_attribute("href") for a in browser.find_elements(By.CSS_SELECTOR, "#search-results li a")]
    # A result is a page, or a place on it: compare as much as is expected.
    found = [urlsplit(link) for link in links]
    found = [(f"{url.path.rpartition('/')[2]}#{url.fragment}" if "#" in page else url.path.rpartition("/")[2])
             for url in found]
    assert page in found, links
    assert console_errors(browser) == []
