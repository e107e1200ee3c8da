#!/usr/bin/env python3
"""The version being built must be the newest release of the AppStream
metadata and the newest entry of the Debian changelog, so that a new version
cannot ship with the notes of the last one.

versions.py VERSION METAINFO CHANGELOG"""

import re
import sys
import xml.etree.ElementTree as et

version, metainfo, changelog = sys.argv[1:]
faults = []

# AppStream lists the releases newest first.
release = et.parse(metainfo).getroot().find("releases/release")
if release is None or release.get("version") != version:
    found = None if release is None else release.get("version")
    faults.append(f"{metainfo}: newest release is {found}, not {version}")

with open(changelog, encoding="utf-8") as f:
    entry = re.match(r"tolvenix \(([^)]+)\)", f.readline())
if not entry or entry.group(1) != version:
    found = entry.group(1) if entry else None
    faults.append(f"{changelog}: newest entry is {found}, not {version}")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
