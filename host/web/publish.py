#!/usr/bin/env python3
"""Makes the folder a web server publishes:
    publish.py FOLDER FILE... --named-by-content FILE...

Copies the files into FOLDER and puts a precompressed .gz beside each;
anything else in FOLDER goes, so that it holds only what is published.

The files after --named-by-content, the game's script and WebAssembly, are
published under names that carry a digest of their content, and the page
(the .html files) names them so: a page always runs the game it was
published with, whatever a cache on the way still holds. The service
worker, sw.js, gets the version, a digest of everything published, the
list of the files it keeps and of those named by content, ahead of its own
code."""

import argparse
import gzip
import hashlib
import json
import os
import shutil


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--named-by-content", nargs="+", default=[], dest="named")
    args = parser.parse_args()

    published, renamed = {}, {}
    for path in args.named:
        data = read(path)
        stem, ext = os.path.splitext(os.path.basename(path))
        renamed[stem + ext] = f"{stem}.{hashlib.sha256(data).hexdigest()[:8]}{ext}"
        published[renamed[stem + ext]] = data
    worker = None
    for path in args.files:
        name, data = os.path.basename(path), read(path)
        if name.endswith(".html"):
            for old, new in renamed.items():
                data = data.replace(old.encode(), new.encode())
        if name == "sw.js":
            worker = data
        else:
            published[name] = data
    if worker is not None:
        whole = hashlib.sha256(worker)
        for name in sorted(published):
            whole.update(name.encode() + b"\0" + published[name])
        named = sorted(renamed.values())
        head = f"const version = '{whole.hexdigest()[:16]}', files = {json.dumps(sorted(published))}, named = {json.dumps(named)};\n"
        published["sw.js"] = head.encode() + worker

    os.makedirs(args.folder, exist_ok=True)
    for name, data in published.items():
        with open(os.path.join(args.folder, name), "wb") as out:
            out.write(data)
        with open(os.path.join(args.folder, name + ".gz"), "wb") as out:
            out.write(gzip.compress(data, 9, mtime=0))
    for name in os.listdir(args.folder):
        if name not in published and name[:-3] not in published:
            path = os.path.join(args.folder, name)
            shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)


main()
