#!/usr/bin/env python3
"""Serves a published folder to this machine only: serve.py FOLDER.

The files of the one folder and nothing else: a name outside it, or in a
folder under it, is not found. A file goes compressed, its .gz, where the
browser takes gzip. Port 0: the system picks a free one, and the server
prints the address.

Each answer carries a tag of what it sends and the file's time, and a
request that names either as the copy it holds gets 304, nothing sent
again. A file whose name carries the digest of its content never changes:
a browser keeps it for good without asking; anything else it asks about
each time it uses it."""

import email.utils
import hashlib
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".webmanifest": "application/manifest+json", ".png": "image/png"}


# name.<first 8 hex digits of the content's SHA-256>.ext, as publish.py names
# the game's files.
def lasting(name, data):
    found = re.fullmatch(r"[^.]+\.([0-9a-f]{8})\.\w+", name)
    return bool(found) and hashlib.sha256(data).hexdigest()[:8] == found[1]


def unchanged(headers, tag, modified):
    if "If-None-Match" in headers:
        return tag in [t.strip() for t in headers["If-None-Match"].split(",")] or headers["If-None-Match"].strip() == "*"
    try:
        since = email.utils.parsedate_to_datetime(headers.get("If-Modified-Since", ""))
    except (TypeError, ValueError):
        return False
    return since.timestamp() >= int(modified)


class Site(http.server.BaseHTTPRequestHandler):
    def answer(self, body):
        folder = self.server.folder
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = "index.html" if name == "/" else name[1:]
        published = {n for n in os.listdir(folder) if not n.endswith(".gz")}
        path = os.path.join(folder, name)
        if name not in published or not os.path.isfile(path):
            self.send_error(404)
            return
        packed = "gzip" in self.headers.get("Accept-Encoding", "")
        with open(path, "rb") as f:
            plain = f.read()
        data = plain
        if packed:
            with open(path + ".gz", "rb") as f:
                data = f.read()
        tag = '"%s%s"' % (hashlib.sha256(data).hexdigest()[:16], "-gzip" if packed else "")
        modified = os.stat(path).st_mtime
        same = unchanged(self.headers, tag, modified)
        self.send_response(304 if same else 200)
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if lasting(name, plain) else "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if same:
            self.end_headers()
            return
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if packed:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        if body:
            self.wfile.write(data)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: serve.py FOLDER")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    server.folder = sys.argv[1]
    print(f"Serving {server.folder} at (http://127.0.0.1:{server.server_address[1]}/)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


main()
