#!/usr/bin/env python3
"""`cmake --install` into an empty prefix puts in place the game and exactly
the files through which a desktop finds it.

installed.py BUILD_FOLDER"""

import os
import subprocess
import sys
import tempfile

ID = "io.github.tolvenix.Tolvenix"
EXPECTED = {
    "bin/tolvenix",
    f"share/applications/{ID}.desktop",
    f"share/metainfo/{ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{ID}.svg",
    *(f"share/icons/hicolor/{s}x{s}/apps/{ID}.png" for s in (16, 24, 32, 48, 64, 128, 256)),
    "share/man/man6/tolvenix.6",
    "share/doc/tolvenix/copyright",
    "share/doc/tolvenix/changelog",
}

with tempfile.TemporaryDirectory() as prefix:
    subprocess.run(["cmake", "--install", sys.argv[1], "--prefix", prefix],
                   check=True, stdout=subprocess.DEVNULL)
    found = {os.path.relpath(os.path.join(top, name), prefix)
             for top, _, names in os.walk(prefix) for name in names}
    faults = [f"missing: {path}" for path in sorted(EXPECTED - found)]
    faults += [f"not expected: {path}" for path in sorted(found - EXPECTED)]
    game = os.path.join(prefix, "bin/tolvenix")
    if os.path.exists(game) and not os.access(game, os.X_OK):
        faults.append("bin/tolvenix is not executable")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
