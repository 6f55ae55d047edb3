"""Debian's chromium in headless mode, driven through chromium-driver by python3-selenium, for
the tests and the benchmark of the tool's web page. The machine's network is closed, so every
background service of the browser that would reach out is switched off."""

import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class Browser:
    """A fresh headless chromium with a window of `width` x `height`; `scripts=False` runs it
    with JavaScript switched off. Use as a context manager."""

    def __init__(self, width=1280, height=900, scripts=True):
        self.profile = tempfile.mkdtemp(prefix="quill-chromium-")
        options = Options()
        options.binary_location = CHROMIUM
        for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--disable-dev-shm-usage",
                         "--user-data-dir=" + self.profile,
                         "--window-size=%d,%d" % (width, height)):
            options.add_argument(argument)
        # chromium's sandbox refuses to run as root; as any other user it stays on.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        if not scripts:
            options.add_experimental_option(
                "prefs", {"profile.managed_default_content_settings.javascript": 2})
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

    def open(self, path):
        self.driver.get("file://" + os.path.abspath(path))
        return self.driver

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
