#!/usr/bin/env python3
"""Makes the folder a web server publishes: publish.py FOLDER FILE...

Copies the files into FOLDER and puts a precompressed .gz beside each;
anything else in FOLDER goes, so that it holds only what is published."""

import gzip
import os
import shutil
import sys


def main():
    folder, files = sys.argv[1], sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    names = {os.path.basename(f) for f in files}
    for f in files:
        name = os.path.basename(f)
        with open(f, "rb") as source:
            data = source.read()
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
        with open(os.path.join(folder, name + ".gz"), "wb") as out:
            out.write(gzip.compress(data, 9, mtime=0))
    for name in os.listdir(folder):
        if name not in names and name[:-3] not in names:
            path = os.path.join(folder, name)
            shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)


main()
