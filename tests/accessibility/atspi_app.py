"""Finding and reading polarune on the accessibility bus, for checks run by run-atspi-check.

Each check is a small script:

    import atspi_app as a
    app = a.find_app()                  # waits for the main window
    for node in a.walk(app): ...        # every node below, depth first
    a.press(a.find(app, role="page tab", name="Monitor"))
    a.finish()                          # exit status 1 when any a.fail(...) was called
"""

import os
import re
import sys
import time

import pyatspi

_failures = []

# Chinese characters: an English name holding one is a text that missed its translation.
CJK = re.compile(r"[\u3400-\u9fff\uf900-\ufaff]")

# Roles a user acts on or reads.
ACTIONABLE = {
    "push button", "toggle button", "check box", "radio button", "page tab", "combo box",
    "menu item", "slider", "spin button", "entry", "password text", "text", "link",
}
READABLE = {"label", "static", "table", "table cell", "chart", "progress bar", "heading"}


def fail(message):
    _failures.append(message)
    print("FAIL: " + message, flush=True)


def finish():
    if _failures:
        print(f"{len(_failures)} failure(s)", flush=True)
        sys.exit(1)
    print("ok", flush=True)
    sys.exit(0)


def role(node):
    return node.getRoleName()


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


# A language's own name, shown as it is in every language.
UNTRANSLATED = {"中文"}


def check_names(app, where, lang):
    """Fails every showing node with an actionable or readable role and an empty name, and
    in English every name that still holds Chinese (a text that missed its translation). An
    empty label reads nothing and is no control; icons are decoration. Gives the number of
    nodes checked."""
    checked = 0
    for node in walk(app):
        kind = role(node)
        if kind not in ACTIONABLE and kind not in READABLE:
            continue
        if not showing(node):
            continue
        name = (node.name or "").strip()
        if kind == "label" and not name:
            continue
        checked += 1
        if not name:
            fail(f"{where}: no name: {describe(node)}")
        elif lang == "en" and CJK.search(name) and name not in UNTRANSLATED:
            fail(f"{where}: untranslated name: {describe(node)}")
    return checked


def wait_for(what, condition, timeout=20.0, step=0.2):
    """Polls condition() until it gives something true; fails the run after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # a node that went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            print(f"FAIL: timed out waiting for {what}", flush=True)
            sys.exit(1)
        time.sleep(step)


def find_app(pid=None, timeout=30.0):
    """polarune's application node, once its home page is on the bus."""
    pid = int(pid or os.environ["POLARUNE_PID"])

    def lookup():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                # The home page is made once start-up is done; its tabs say it is there.
                if any(role(n) == "page tab" for n in walk(app)):
                    return app
        return None

    return wait_for("polarune on the accessibility bus", lookup, timeout)


def number(text):
    """The first number in a text, or None."""
    found = re.search(r"-?\d+(?:\.\d+)?", text or "")
    return float(found.group()) if found else None


LEFT_PLATE = {"en": "Left plate", "zh": "左冷凌板"}


def wait_connected(app, lang=None, timeout=30.0):
    """Waits for the simulated cooler's first status frame: the status bar's left-plate cell
    (named "Left plate 23 °C") shows a reading."""
    label = LEFT_PLATE[lang or os.environ.get("POLARUNE_LANG", "en")]
    wait_for("the cooler's first status frame", lambda: [
        n for n in find_all(app, role="label")
        if (n.name or "").startswith(label) and number(n.name) not in (None, 0.0)
    ], timeout)


def walk(node, depth=0):
    """The node and everything below it, depth first, read afresh from the program."""
    if depth == 0:
        node.clear_cache()
    yield node
    if depth > 60:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find_all(root, role=None, name=None, where=None):
    found = []
    for node in walk(root):
        if role is not None and node.getRoleName() != role:
            continue
        if name is not None and node.name != name:
            continue
        if where is not None and not where(node):
            continue
        found.append(node)
    return found


def find(root, role=None, name=None, where=None, timeout=20.0):
    """The first node that matches, waiting for it to appear."""
    what = f"a node with role {role!r} and name {name!r}"

    def lookup():
        nodes = find_all(root, role, name, where)
        return nodes[0] if nodes else None

    return wait_for(what, lookup, timeout)


def press(node):
    """Runs the node's first action (Press, Toggle, ...), as a screen reader user would."""
    action = node.queryAction()
    if action.nActions < 1:
        fail(f"{describe(node)} has no action")
        return
    action.doAction(0)


def describe(node):
    """A line for messages: role, name and the path of names from the window down."""
    names = []
    up = node
    while up is not None and up.getRoleName() not in ("application", "frame"):
        names.append(up.name or f"[{up.getRoleName()}]")
        up = up.parent
    where = " / ".join(reversed(names[1:]))
    # Fillers have no names; the named nodes beside it say where it is.
    beside = []
    if node.parent is not None:
        for i in range(node.parent.childCount):
            sibling = node.parent.getChildAtIndex(i)
            if sibling is not None and sibling.name and len(beside) < 3:
                beside.append(sibling.name)
    return f"{node.getRoleName()} {node.name!r} in {where}, beside {beside}"


def table_rows(node):
    """A table node's cells as a list of rows of names, and its column descriptions."""
    table = node.queryTable()
    columns = [table.getColumnDescription(c) for c in range(table.nColumns)]
    rows = []
    for r in range(table.nRows):
        rows.append([table.getAccessibleAt(r, c).name for c in range(table.nColumns)])
    return columns, rows
