"""Every control a user can act on or read has a name, in the language the program runs in.

Each tab of the main window is opened by its tab's own action, then everything showing is
read (atspi_app.check_names); so are the pop-up pages opened from the settings entries and
the log-in button, each closed again by its own button. The status-bar cells must read as
label, value and unit, and the banner says what it is.
"""

import os
import re

import atspi_app as a

LANG = os.environ.get("POLARUNE_LANG", "en")

BANNER = {"en": "Banner", "zh": "轮播图"}[LANG]
# Pop-up pages: the tab their entry is on, the entry's name; and what closes them.
POPUPS = {
    "en": [(3, "Alerts"), (3, "System info"), (3, "Sync settings"), (0, "Log in")],
    "zh": [(3, "告警"), (3, "系统信息"), (3, "同步配置"), (0, "登录")],
}[LANG]
CLOSERS = {"en": ("Back", "Close"), "zh": ("返回", "关闭")}[LANG]

STATUS_CELLS = {
    "en": [r"Left plate -?\d+ °C", r"Right plate -?\d+ °C", r"Ambient -?\d+ °C",
           r"Water -?\d+ °C", r"Fan power \d+ %", r"Pump power \d+ %",
           r"CPU temp -?\d+\.\d+ °C"],
    "zh": [r"左冷凌板 -?\d+ °C", r"右冷凌板 -?\d+ °C", r"环境温度 -?\d+ °C", r"水温 -?\d+ °C",
           r"风扇功率 \d+ %", r"水泵功率 \d+ %", r"CPU温度 -?\d+\.\d+ °C"],
}


def main():
    app = a.find_app()
    # With the cooler connected the device list shows its row and the pages their values.
    a.wait_connected(app)
    labels = lambda: [n.name for n in a.find_all(app, role="label")]
    for pattern in STATUS_CELLS[LANG]:
        a.wait_for(f"a status cell like {pattern!r}",
                   lambda: any(re.fullmatch(pattern, n or "") for n in labels()), timeout=20)

    banner = a.find_all(app, role="image", where=lambda n: n.name == BANNER)
    if len(banner) != 1 or not banner[0].description:
        a.fail(f"expected one image named {BANNER!r} saying which picture it shows")

    tabs = a.find_all(app, role="page tab")
    if len(tabs) < 5:
        a.fail(f"expected the five tabs of the main window, found {len(tabs)}")
    total = 0
    for tab in tabs:
        title = tab.name
        a.press(tab)
        # The tab row is named after its current tab.
        a.wait_for(f"tab {title!r} shown", lambda: tab.parent.name == title, timeout=10)
        total += a.check_names(app, f"tab {title!r}", LANG)

    def closers():
        return [n for n in a.find_all(app, role="push button", where=a.showing)
                if n.name in CLOSERS]

    for tab_index, entry in POPUPS:
        a.press(tabs[tab_index])
        a.press(a.find(app, role="push button", name=entry, where=a.showing))
        close = a.wait_for(f"page {entry!r} with its close button", closers)[0]
        total += a.check_names(app, f"page {entry!r}", LANG)
        a.press(close)
        a.wait_for(f"page {entry!r} closed", lambda: not closers())
    print(f"{total} named nodes checked on {len(tabs)} tabs and {len(POPUPS)} pages ({LANG})",
          flush=True)
    a.finish()


main()
