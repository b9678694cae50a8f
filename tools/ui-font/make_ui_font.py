#!/usr/bin/python3
"""Cuts the Chinese face down to the characters the program's own texts use.

Hinting one Han glyph of WenQuanYi Micro Hei makes FreeType's auto-hinter load about a
hundred outlines spread over the font's 3.5 MB glyph table to measure the face, and the
kernel maps the 64 kB around each page read: 3.3 MB of the font stayed resident for the
whole run. The cut face holds the same outlines for the characters found in the given text
files, printable ASCII, and the characters the auto-hinter measures a Han face by, so it is
hinted and drawn exactly as the full face, from a file of some 100 kB. Characters it lacks
(a name the user typed, say) still come from the full face, which is named after it.

Usage: make_ui_font.py --source FONT [--face N] --family NAME --out FILE TEXT_FILE...
"""

import argparse
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# What FreeType 2.12's auto-hinter loads from a Han face before it hints the first glyph:
# logged (FT_Load_Glyph) while hinting one glyph of wqy-microhei.ttc in light mode.
AUTOHINT_PROBES = (
    "个为主些人他以们你來個們军到同和因地大它对對就已席想意愿我既时星是時景會有来民汉為"
    "照现現理生用田當看着置者能自舰著裡要說说軍过还这进這進過道還那配里開雷露面顾齊"
)


def characters(paths):
    found = {chr(c) for c in range(0x20, 0x7F)}
    found.update(AUTOHINT_PROBES)
    for path in paths:
        with open(path, encoding="utf-8") as text:
            found.update(c for c in text.read() if ord(c) > 0x7F)
    return sorted(found)


def rename(font, family):
    # A family of its own, so that the full face keeps its name and stays the fallback.
    postscript = family.replace(" ", "")
    for record in font["name"].names:
        if record.nameID in (1, 4, 16, 18):
            record.string = family
        elif record.nameID == 6:
            record.string = postscript
        elif record.nameID == 3:
            record.string = postscript + ";subset"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--face", type=int, default=0)
    parser.add_argument("--family", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("texts", nargs="+")
    args = parser.parse_args()

    font = TTFont(args.source, fontNumber=args.face, recalcTimestamp=False)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    # FontForge's time stamps: not needed to draw, and fontTools warns of each table it drops.
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters(args.texts)])
    subsetter.subset(font)
    rename(font, args.family)

    # Written aside and moved into place, so an interrupted build leaves no half font.
    partial = args.out + ".partial"
    font.save(partial)
    os.replace(partial, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
