#!/bin/sh
# Runs a test program against a Secret Service of its own: meant to be started under
# dbus-run-session. gnome-keyring-daemon gets a throw-away home, so nothing touches the
# developer's keyrings, and its login keyring is created unlocked with a fixed password (an
# empty one makes the daemon ask a prompter, which cannot appear without a display).
set -u
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'polarune-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
rc=$?
rm -rf "$home"
exit $rc
