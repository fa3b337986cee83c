"""The live page in a real browser (Debian's chromium, headless, driven by
Selenium through chromium-driver) at a phone's 360 px: the index lists the
demo day; the Japan Cup's page shows the win odds the files hold; tapping
popularity reorders them; a reading renamed into place updates the cells
and their marks within a second, with no reload; nothing scrolls sideways.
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
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

SKIPPED = 77
TIME_LIMIT = 30.0
# How soon after the rename the page must show the new cells.
UPDATE_LIMIT = 1.0
PHONE_WIDTH = 360
PHONE_HEIGHT = 800
JAPAN_CUP = "O0511.QXT"
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


def run(program, *args):
    return subprocess.run([program, *args], capture_output=True, timeout=TIME_LIMIT, check=True)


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

        def no_side_scroll(page):
            width = browser.execute_script(
                "return [document.documentElement.scrollWidth, window.innerWidth]")
            assert width[0] <= PHONE_WIDTH and width[1] == PHONE_WIDTH, \
                "%s scrolls sideways: %s" % (page, width)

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

        cup = next(r for r in races if r["race"] == JAPAN_CUP)
        browser.get(base + "/race/" + JAPAN_CUP)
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
        browser.find_element(By.CSS_SELECTOR, '[data-focus="order-popularity"]').click()
        by_popularity = sorted(cup["z"]["horses"], key=lambda h: (h["win"], h["horse"]))
        order = [h for h, _, _ in win_cells()]
        assert order == [str(h["horse"]) for h in by_popularity], order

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
        assert "16時" not in browser.find_element(By.ID, "headline").text
        assert "15時38分" in browser.find_element(By.ID, "headline").text
        # Still by popularity, after the update: 17 is no longer the first.
        assert [h for h, _, _ in win_cells()][:2] == ["17", "6"], win_cells()[:3]
        no_side_scroll("the race after the update")
        browser.save_screenshot(os.path.join(shots, "race-updated-360.png"))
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
