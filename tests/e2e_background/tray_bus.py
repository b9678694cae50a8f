#!/usr/bin/python3
"""The panel's side of the tray, on the session bus, for the whole-program tests.

  tray_bus.py setup           make the dbusmock StatusNotifierWatcher a watcher with a host
  tray_bus.py items           print the services that registered an item, one a line
  tray_bus.py menu SERVICE    print the item's menu: id, label, enabled, toggle state
  tray_bus.py click SERVICE LABEL   click the menu entry with that label
  tray_bus.py tooltip SERVICE print the item's tooltip text
"""
import sys
import time

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
MOCK = "org.freedesktop.DBus.Mock"

bus = dbus.SessionBus()


def watcher():
    return bus.get_object(WATCHER, "/StatusNotifierWatcher")


def setup():
    w = watcher()
    w.AddProperty(WATCHER, "IsStatusNotifierHostRegistered", dbus.Boolean(True),
                  dbus_interface=MOCK)
    w.AddProperty(WATCHER, "ProtocolVersion", dbus.Int32(0), dbus_interface=MOCK)
    w.AddProperty(WATCHER, "RegisteredStatusNotifierItems", dbus.Array([], signature="s"),
                  dbus_interface=MOCK)
    w.AddMethod(WATCHER, "RegisterStatusNotifierItem", "s", "", "", dbus_interface=MOCK)
    w.AddMethod(WATCHER, "RegisterStatusNotifierHost", "s", "", "", dbus_interface=MOCK)


def items():
    for _, args in watcher().GetMethodCalls("RegisterStatusNotifierItem",
                                                dbus_interface=MOCK):
        print(str(args[0]))


def item_menu(service):
    item = bus.get_object(service, "/StatusNotifierItem")
    path = item.Get("org.kde.StatusNotifierItem", "Menu",
                    dbus_interface="org.freedesktop.DBus.Properties")
    return bus.get_object(service, path)


def entries(menu):
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                               dbus_interface="com.canonical.dbusmenu")
    out = []

    def walk(node):
        ident, props, children = node
        if ident != 0 and props.get("type", "standard") != "separator":
            out.append((int(ident), str(props.get("label", "")).replace("_", ""),
                        bool(props.get("enabled", True)), int(props.get("toggle-state", -1))))
        for child in children:
            walk(child)

    walk(layout)
    return out


def show_menu(service):
    menu = item_menu(service)
    # Qt fills the menu when the panel says it is about to be shown.
    menu.AboutToShow(0, dbus_interface="com.canonical.dbusmenu")
    for ident, label, enabled, toggle in entries(menu):
        print(f"{ident}\t{label}\t{int(enabled)}\t{toggle}")


def click(service, label):
    menu = item_menu(service)
    menu.AboutToShow(0, dbus_interface="com.canonical.dbusmenu")
    for ident, text, _, _ in entries(menu):
        if text == label:
            menu.Event(ident, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(int(time.time())),
                       dbus_interface="com.canonical.dbusmenu")
            return
    sys.exit(f"no menu entry {label!r}")


def tooltip(service):
    item = bus.get_object(service, "/StatusNotifierItem")
    tip = item.Get("org.kde.StatusNotifierItem", "ToolTip",
                   dbus_interface="org.freedesktop.DBus.Properties")
    print(str(tip[2]))
    print(str(tip[3]))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "setup":
        setup()
    elif command == "items":
        items()
    elif command == "menu":
        show_menu(sys.argv[2])
    elif command == "click":
        click(sys.argv[2], sys.argv[3])
    elif command == "tooltip":
        tooltip(sys.argv[2])
    else:
        sys.exit(__doc__)
