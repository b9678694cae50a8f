"""The temperature setting from the keyboard alone, keys sent through the accessibility bus.

Started with the advanced view on a custom temperature-difference curve and a custom pump
curve, the walk: Ctrl+3 opens the "PC control" tab; Tab reaches the curve point of the CPU's
column (the simulated CPU reads 45 °C: column 3) and Page Up raises it by 10; Tab reaches the
pump and fan power link and Return opens that page; Escape closes it and the focus is back on
the link; Return opens it again, Tab reaches the pump point of column 3, Page Up raises it,
Return on "Save" stores it and closes the page; Tab reaches "Apply" and Return applies. The
simulated cooler must then run the automatic mode at the raised pump power (read back from
its status frames over the session D-Bus interface) and confirm it, and the stored settings
must hold both raised points.
"""

import json
import os
import re
import time

import atspi_app as a
from gi.repository import Gio, GLib

pyatspi = a.pyatspi

LANG = os.environ.get("POLARUNE_LANG", "en")
TEXTS = {
    "en": {"link": "Pump and fan power >>", "save": "Save", "apply": "Apply"},
    "zh": {"link": "水泵风扇功率详细设置>>", "save": "保存", "apply": "应用"},
}[LANG]
COLUMN = 3

XK = {"Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "Page_Up": 0xFF55, "3": 0x33}
CONTROL_MASK = 1 << 2


def key(name, modifiers=0):
    """One key press and release, with `modifiers` held, as a keyboard would send it."""
    registry = pyatspi.Registry
    if modifiers:
        registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_LOCKMODIFIERS)
    registry.generateKeyboardEvent(XK[name], None, pyatspi.KEY_SYM)
    if modifiers:
        registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_UNLOCKMODIFIERS)
    time.sleep(0.25)


def focused(app):
    nodes = a.find_all(app, where=lambda n: a.states(n).contains(pyatspi.STATE_FOCUSED)
                       and a.showing(n))
    # A field's frame reports the focus with its entry, and the chosen tab keeps reporting
    # it: the innermost control that is neither is the one with the keyboard.
    controls = [n for n in nodes if n.getRoleName() not in ("filler", "page tab")]
    return (controls or nodes or [None])[-1]


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def tab_until(app, what, matches, limit=40):
    """Presses Tab until the focused node matches; fails after `limit` presses."""
    for _ in range(limit):
        key("Tab")
        node = a.wait_for("a focused node", lambda: focused(app))
        if matches(node):
            return node
    a.fail(f"Tab never reached {what}")
    a.finish()


def is_entry(node):
    return node.getRoleName() in ("text", "entry") and a.states(node).contains(
        pyatspi.STATE_EDITABLE)


def is_button(name):
    return lambda n: n.getRoleName() == "push button" and n.name == name


def nth_entry(app, n):
    """From the focus, Tab to the first entry, then n entries further."""
    node = tab_until(app, "a curve point", is_entry)
    for _ in range(n):
        node = tab_until(app, "the next curve point", is_entry, limit=3)
    return node


def step_up(app, node, before, expected):
    if text_of(node) != str(before):
        a.fail(f"the point shows {text_of(node)!r}, expected {before}")
    key("Page_Up")
    a.wait_for(f"the point to read {expected}", lambda: text_of(focused(app)) == str(expected),
               timeout=5)


def cooler(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("io.github.polarune.Polarune", "/io/github/polarune/Polarune/Cooler1",
                          "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("io.github.polarune.Polarune.Cooler1", name)),
                          None, Gio.DBusCallFlags.NONE, 3000, None)
    return reply.unpack()[0]


def stored_settings():
    with open(os.environ["POLARUNE_CONFIG_FILE"], encoding="utf-8") as f:
        for line in f:
            if line.startswith("KConfig="):
                value = line[len("KConfig="):].strip()
                value = value[1:-1] if value.startswith('"') else value
                return json.loads(re.sub(r'\\(.)', r'\1', value))
    return {}


def main():
    # What the run was started with (CMakeLists.txt): the custom curves' column 3.
    started = stored_settings()
    target_before = started["diffCtl"][COLUMN]
    pump_before = started["waterPowerCtl"][COLUMN]
    app = a.find_app()
    a.wait_connected(app)
    # The program's window has the keyboard: its view takes the focus at start.
    a.wait_for("the focus in the window", lambda: focused(app), timeout=10)

    key("3", CONTROL_MASK)
    a.find(app, role="push button", name=TEXTS["apply"], where=a.showing, timeout=5)

    target = target_before + 10
    step_up(app, nth_entry(app, COLUMN), target_before, target)

    tab_until(app, "the pump and fan power link", is_button(TEXTS["link"]))
    key("Return")
    a.wait_for("the pump and fan page", lambda: a.find_all(app, role="push button",
                                                           name=TEXTS["save"], where=a.showing))
    key("Escape")
    a.wait_for("the page to close and the focus to go back to the link",
               lambda: is_button(TEXTS["link"])(focused(app)), timeout=5)

    key("Return")
    a.wait_for("the pump and fan page again", lambda: a.find_all(
        app, role="push button", name=TEXTS["save"], where=a.showing))
    # The pump row comes first on the page.
    pump = pump_before + 10
    step_up(app, nth_entry(app, COLUMN), pump_before, pump)
    tab_until(app, "Save", is_button(TEXTS["save"]))
    key("Return")
    tab_until(app, "Apply", is_button(TEXTS["apply"]))
    key("Return")

    a.wait_for(f"the cooler to run the automatic mode at pump power {pump}",
               lambda: cooler("Mode") == "auto" and cooler("PumpPower") == pump, timeout=20)
    a.wait_for("the cooler to confirm the command",
               lambda: cooler("AppliedState") == "confirmed", timeout=20)
    settings = stored_settings()
    if (settings.get("diffCtl") or [None] * 10)[COLUMN] != target:
        a.fail(f"the stored curve is {settings.get('diffCtl')}, expected {target} "
               f"at column {COLUMN}")
    if (settings.get("waterPowerCtl") or [None] * 10)[COLUMN] != pump:
        a.fail(f"the stored pump curve is {settings.get('waterPowerCtl')}, expected {pump} "
               f"at column {COLUMN}")
    a.finish()


main()
