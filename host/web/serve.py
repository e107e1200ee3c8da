#!/usr/bin/env python3
"""Serves a published folder to this machine only: serve.py FOLDER.

The files of the one folder and nothing else: a name outside it, or in a
folder under it, is not found. A file goes compressed, its .gz, where the
browser takes gzip. Port 0: the system picks a free one, and the server
prints the address."""

import http.server
import os
import sys
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".webmanifest": "application/manifest+json", ".png": "image/png"}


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
        with open(path + ".gz" if packed else path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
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
