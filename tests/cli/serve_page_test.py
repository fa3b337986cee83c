"""The live page in a real browser (Debian's chromium, headless, driven by
Selenium through chromium-driver) at a phone's 360 px: the index lists the
demo day; the Japan Cup's page shows the win odds the files hold; tapping
popularity reorders them; a reading renamed into place updates the cells
and their marks within a second, with no reload; nothing scrolls sideways.
Without a mouse: the Tab key visits every link and button in the page's
order, each with a visible focus ring, and Enter or Space works them. Light
and dark follow the system's setting, the marked cells readable in both. At a
desktop's width the quinella and wide are matrices that fit.
A screenshot of each page is kept in the output directory.

Usage: serve_page_test.py <tarvex-odds> <demo directory> <screenshot directory>
Exits 77 (skipped) where chromium, its driver or Selenium is missing."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
except ImportError:
    # Debian's python3-selenium, for a python3 that is not Debian's own.
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        from selenium import webdriver
    except ImportError:
        webdriver = None
if webdriver is not None:
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait

SKIPPED = 77
TIME_LIMIT = 30.0
# How soon after the rename the page must show the new cells.
UPDATE_LIMIT = 1.0
PHONE_WIDTH = 360
PHONE_HEIGHT = 800
DESKTOP_WIDTH = 1280
DESKTOP_HEIGHT = 900
# Relative luminance bounds of a dark and a light colour, and the least
# contrast of text (WCAG AA) and of a focus ring (WCAG non-text) with what is
# behind it.
DARK_MOST = 0.2
LIGHT_LEAST = 0.6
TEXT_CONTRAST = 4.5
RING_CONTRAST = 3.0
# Shift+Tab, for press().
BACK_TAB = "back-tab"
JAPAN_CUP = "O0511.QXT"
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


def run(program, *args):
    return subprocess.run([program, *args], capture_output=True, timeout=TIME_LIMIT, check=True)


def luminance(css):
    """The relative luminance of a computed 'rgb(r, g, b)' colour."""
    channels = [float(v) / 255 for v in re.findall(r"[\d.]+", css)[:3]]
    linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(one, other):
    light, dark = sorted([luminance(one), luminance(other)], reverse=True)
    return (light + 0.05) / (dark + 0.05)


# Where the Tab key ought to stop, in the document's order: links, buttons and
# form controls that are shown and enabled.
FOCUSABLE_JS = """
const focusable = [...document.querySelectorAll(
    'a[href], button, input, select, textarea, [tabindex], [contenteditable]')]
  .filter((e) => !e.disabled && e.tabIndex >= 0 && e.getClientRects().length > 0 &&
                 getComputedStyle(e).visibility !== 'hidden');
"""
# A name for a Tab stop: its button's data-focus, its link's address, or else
# its tag and classes.
NAME_JS = """
const nameOf = (e) => e.dataset.focus || e.getAttribute('href') || e.tagName + '.' + e.className;
"""
# The colour behind an element: its own or its nearest ancestor's that is not
# transparent.
BACKGROUND_JS = """
const backgroundOf = (e) => {
  for (; e; e = e.parentElement) {
    const c = getComputedStyle(e).backgroundColor;
    if (!/^rgba\(.*, 0\)$/.test(c) && c !== 'transparent') return c;
  }
  return 'rgb(255, 255, 255)';
};
"""


def main():
    program, demo, shots = sys.argv[1:4]
    if webdriver is None or not os.path.exists(CHROMIUM) or not os.path.exists(DRIVER):
        print("skipped: chromium, chromium-driver or python3-selenium is not installed")
        return SKIPPED
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tarvex-page-")
    data = os.path.join(work, "data")
    shutil.copytree(os.path.join(demo, "data"), data)
    server = subprocess.Popen([program, "serve", "--data", data, "--listen", "127.0.0.1:0"],
                              stderr=subprocess.PIPE)
    browser = None
    try:
        line = server.stderr.readline().decode()
        port = int(re.search(r"127\.0\.0\.1:(\d+)/", line).group(1))
        threading.Thread(target=server.stderr.read, daemon=True).start()
        base = "http://127.0.0.1:%d" % port

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ["--headless", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage",
                         "--window-size=%d,%d" % (PHONE_WIDTH, PHONE_HEIGHT)]:
            options.add_argument(argument)
        browser = webdriver.Chrome(service=Service(DRIVER), options=options)
        # Headless windows are no narrower than 500 px: the phone's width is
        # the page's viewport, as a phone's browser gives it.
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": PHONE_WIDTH, "height": PHONE_HEIGHT, "deviceScaleFactor": 1, "mobile": True})
        wait = WebDriverWait(browser, TIME_LIMIT)

        def no_side_scroll(page, wide=PHONE_WIDTH):
            width = browser.execute_script(
                "return [document.documentElement.scrollWidth, window.innerWidth]")
            assert width[0] <= wide and width[1] == wide, \
                "%s scrolls sideways: %s" % (page, width)

        def press(*keys):
            chain = ActionChains(browser)
            for key in keys:
                if key == BACK_TAB:
                    chain.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
                else:
                    chain.send_keys(key)
            chain.perform()

        def focused():
            return browser.execute_script(NAME_JS + "return nameOf(document.activeElement)")

        def tab_through(page):
            """Tab once round the page from its top: every focusable element
            is visited in the document's order, each with a ring that shows;
            anything else Tab stops at is a box that scrolls sideways."""
            assert not browser.execute_script(
                "return [...document.querySelectorAll('[tabindex]')].some((e) => e.tabIndex > 0)"), \
                "%s sets a tab order of its own" % page
            browser.execute_script(FOCUSABLE_JS + BACKGROUND_JS + NAME_JS + """
              window.tarvexFocusable = focusable;
              window.tarvexVisits = [];
              window.tarvexStops = [];
              window.tarvexRecording = true;
              document.addEventListener('focusin', (event) => {
                if (!window.tarvexRecording) return;
                const e = event.target, s = getComputedStyle(e);
                window.tarvexStops.push(e);
                window.tarvexVisits.push({
                  at: focusable.indexOf(e), what: nameOf(e),
                  scrolls: e.scrollWidth > e.clientWidth && /auto|scroll/.test(s.overflowX),
                  visible: e.matches(':focus-visible'), ring: s.outlineStyle,
                  width: parseFloat(s.outlineWidth), colour: s.outlineColor,
                  behind: backgroundOf(document.body), box: (() => {
                    const r = e.getBoundingClientRect();
                    return [r.left + scrollX, r.top + scrollY, r.right + scrollX, r.bottom + scrollY];
                  })()});
              });""")
            stops = browser.execute_script(
                "return window.tarvexFocusable.length + [...document.querySelectorAll('*')]"
                ".filter((e) => e.scrollWidth > e.clientWidth &&"
                "  /auto|scroll/.test(getComputedStyle(e).overflowX)).length")
            press(*[Keys.TAB] * stops)
            visits = browser.execute_script(
                "window.tarvexRecording = false; return window.tarvexVisits")
            count = browser.execute_script("return window.tarvexFocusable.length")
            assert [v["at"] for v in visits if v["at"] >= 0] == list(range(count)), \
                "%s: Tab visits %s" % (page, [v["what"] for v in visits])
            # As one reads: down the page, and left to right along a row.
            for a, b in zip(visits, visits[1:]):
                assert b["box"][1] >= a["box"][3] - 1 or \
                    (b["box"][0] >= a["box"][2] - 1 and b["box"][1] < a["box"][3]), \
                    "%s: Tab goes from %s to %s" % (page, a, b)
            for v in visits:
                assert v["at"] >= 0 or v["scrolls"], "%s: Tab stops at %s" % (page, v["what"])
                assert v["visible"] and v["ring"] != "none" and v["width"] > 0, \
                    "%s: no focus ring on %s" % (page, v)
                assert contrast(v["colour"], v["behind"]) >= RING_CONTRAST, \
                    "%s: the focus ring on %s is faint" % (page, v)
            return count

        def tab_to(selector):
            """Tab to the first element matching selector: as many presses as
            the last round of tab_through() puts between, then one at a time
            should the page have changed under them."""
            ahead = browser.execute_script(NAME_JS + """
              const stops = window.tarvexVisits.map((v) => v.what);
              const to = window.tarvexStops.findIndex((e) => e.matches(arguments[0]));
              const here = document.activeElement;
              const from = window.tarvexStops.includes(here) ?
                  window.tarvexStops.lastIndexOf(here) : stops.indexOf(nameOf(here));
              return to < 0 ? 0 : (to - from + stops.length) % stops.length || stops.length;""",
                                           selector)
            press(*[Keys.TAB] * ahead)
            for _ in range(browser.execute_script("return window.tarvexStops.length") + 1):
                if browser.execute_script(
                        "return document.activeElement.matches(arguments[0])", selector):
                    return
                press(Keys.TAB)
            raise AssertionError("Tab never reaches %s" % selector)

        races = [json.loads(l) for l in
                 run(program, "export", "--format", "jsonl", data).stdout.decode().splitlines()]
        browser.get(base + "/")
        wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#races li")) == len(races))
        titles = browser.execute_script(
            "return [...document.querySelectorAll('#races .title')].map((e) => e.textContent)")
        assert any("ジャパンカップ" in t for t in titles), titles
        links = browser.execute_script(
            "return [...document.querySelectorAll('#races a')].map((e) => e.href)")
        assert links[10].endswith("/race/" + JAPAN_CUP), links[10]
        no_side_scroll("the index")
        browser.save_screenshot(os.path.join(shots, "index-360.png"))

        # By the keyboard alone: Tab to the Japan Cup's link, Enter opens it.
        tab_through("the index")
        tab_to('a[href="/race/%s"]' % JAPAN_CUP)
        press(Keys.ENTER)
        wait.until(lambda b: b.current_url == base + "/race/" + JAPAN_CUP)

        cup = next(r for r in races if r["race"] == JAPAN_CUP)
        wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, "#win-table tbody tr"))

        def win_cells():
            # Read in one go: an update redraws the table under any handle.
            return [tuple(c) for c in browser.execute_script(
                "return [...document.querySelectorAll('#win-table tbody tr')].map((r) => {"
                "  const c = r.querySelector('td.odds');"
                "  return [r.dataset.horse, c.textContent, c.className]; })")]

        shown = [(h, t) for h, t, _ in win_cells()]
        assert shown == [(str(h["horse"]), "%.1f" % h["win"]) for h in cup["z"]["horses"]], shown
        assert "ジャパンカップ" in browser.find_element(By.ID, "race-name").text
        no_side_scroll("the race")
        browser.save_screenshot(os.path.join(shots, "race-360.png"))

        wait.until(lambda b: b.execute_script(
            "return document.getElementById('live').textContent === 'ライブ'"))
        by_number = [str(h["horse"]) for h in cup["z"]["horses"]]
        by_popularity = [str(h["horse"]) for h in
                         sorted(cup["z"]["horses"], key=lambda h: (h["win"], h["horse"]))]

        # The race by the keyboard: Space and Enter work the order's buttons,
        # whose focus outlives the redraw; a pager's last page hands the
        # focus from its disabled 次へ to 前へ, not to the page's top.
        tab_through("the race")
        tab_to('[data-focus="order-popularity"]')
        press(Keys.SPACE)
        assert [h for h, _, _ in win_cells()] == by_popularity, win_cells()
        press(BACK_TAB)
        press(Keys.ENTER)
        assert [h for h, _, _ in win_cells()] == by_number, win_cells()
        assert browser.execute_script(
            "return document.activeElement.matches('[data-focus=\"order-number\"]:focus-visible')"
            " && getComputedStyle(document.activeElement).outlineStyle !== 'none'"), focused()
        tab_to('[data-focus="exacta-next"]')
        press(Keys.ENTER)
        assert browser.find_element(By.CSS_SELECTOR, "#exacta .page").text == "2 / 2"
        assert focused() == "exacta-prev", focused()

        browser.find_element(By.CSS_SELECTOR, '[data-focus="order-popularity"]').click()
        order = [h for h, _, _ in win_cells()]
        assert order == by_popularity, order

        # A new reading: horse 6 shorter, horse 17 longer, renamed in.
        browser.execute_script("window.tarvexKept = true")
        changed = json.loads(json.dumps(cup))
        changed["z"]["header"]["minute"] += 1
        changed["z"]["horses"][5]["win"] = 4.8
        changed["z"]["horses"][16]["win"] = 4.4
        staging = os.path.join(work, "staging")
        os.mkdir(staging)
        source = os.path.join(work, "race.json")
        with open(source, "w") as f:
            json.dump(changed, f, ensure_ascii=False)
        run(program, "import", "-o", staging, source)
        renamed = time.monotonic()
        os.rename(os.path.join(staging, "Z" + JAPAN_CUP), os.path.join(data, "Z" + JAPAN_CUP))

        def updated(_):
            cells = {h: (t, c) for h, t, c in win_cells()}
            return cells.get("6", ("", ""))[0] == "4.8" and cells.get("17", ("", ""))[0] == "4.4"

        WebDriverWait(browser, UPDATE_LIMIT, poll_frequency=0.02).until(updated)
        took = time.monotonic() - renamed
        cells = {h: (t, c) for h, t, c in win_cells()}
        assert "shorter" in cells["6"][1] and "longer" in cells["17"][1], cells
        assert "shorter" not in cells["1"][1] and "longer" not in cells["1"][1], cells
        assert browser.execute_script("return window.tarvexKept === true"), "the page reloaded"
        assert focused() == "order-popularity", "the update took the focus to %s" % focused()
        assert "16時" not in browser.find_element(By.ID, "headline").text
        assert "15時38分" in browser.find_element(By.ID, "headline").text
        # Still by popularity, after the update: 17 is no longer the first.
        assert [h for h, _, _ in win_cells()][:2] == ["17", "6"], win_cells()[:3]
        no_side_scroll("the race after the update")
        browser.save_screenshot(os.path.join(shots, "race-updated-360.png"))

        # Light and dark as the system is set: the page's colours, its marked
        # cells' text against their marks, the focus ring against the page.
        def colours(scheme):
            browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            # Off the button and back, by the keyboard, to show its ring.
            press(BACK_TAB, Keys.TAB)
            return browser.execute_script(BACKGROUND_JS + """
              const body = getComputedStyle(document.body);
              const ring = getComputedStyle(document.activeElement);
              return {back: backgroundOf(document.body), text: body.color,
                      ring: ring.outlineStyle === 'none' ? null : ring.outlineColor,
                      marks: [...document.querySelectorAll('td.odds.shorter, td.odds.longer')]
                        .map((c) => [c.dataset.key, getComputedStyle(c).color, backgroundOf(c)])};""")

        for scheme, dark in [("light", False), ("dark", True)]:
            seen = colours(scheme)
            back, text = luminance(seen["back"]), luminance(seen["text"])
            if dark:
                assert back < DARK_MOST and text > LIGHT_LEAST, (scheme, seen)
            else:
                assert back > LIGHT_LEAST and text < DARK_MOST, (scheme, seen)
            assert {k for k, _, _ in seen["marks"]} >= {"win:6", "win:17"}, (scheme, seen)
            for key, colour, behind in seen["marks"]:
                assert contrast(colour, behind) >= TEXT_CONTRAST, (scheme, key, colour, behind)
            assert seen["ring"] and contrast(seen["ring"], seen["back"]) >= RING_CONTRAST, \
                (scheme, seen)
        browser.execute_script("window.scrollTo(0, 0)")
        browser.save_screenshot(os.path.join(shots, "race-dark-360.png"))

        # A desktop: the quinella and wide as matrices, which fit their
        # boxes, the lists hidden; nothing scrolls sideways.
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "light"}]})
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": DESKTOP_WIDTH, "height": DESKTOP_HEIGHT, "deviceScaleFactor": 1,
            "mobile": False})
        boxes = browser.execute_script("""
          const shown = (e) => e.getClientRects().length > 0;
          return ['quinella', 'wide'].map((pool) => {
            const box = document.getElementById(pool);
            const matrix = box.querySelector('.wide-only');
            return [pool, matrix && shown(matrix) && matrix.querySelector('table.matrix') !== null,
                    matrix && matrix.scrollWidth <= matrix.clientWidth,
                    [...box.querySelectorAll('.narrow-only')].some(shown)];
          });""")
        assert boxes == [["quinella", True, True, False], ["wide", True, True, False]], boxes
        no_side_scroll("the race on a desktop", DESKTOP_WIDTH)
        browser.execute_script("document.getElementById('quinella').scrollIntoView()")
        browser.save_screenshot(os.path.join(shots, "race-1280.png"))
        print("updated %.3f s after the rename; screenshots in %s" % (took, shots))
        return 0
    finally:
        if browser is not None:
            browser.quit()
        server.terminate()
        server.wait(timeout=TIME_LIMIT)
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
