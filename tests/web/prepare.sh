#!/usr/bin/env bash
# Readies the browser tests: Playwright's client library as the lock file
# has it, installed again only when the lock file changed, then the page as
# scripts/web builds it, into the build folder given: prepare.sh FOLDER.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
installed=$here/node_modules/.package-lock.json
if [ ! -f "$installed" ] || [ "$here/package-lock.json" -nt "$installed" ]; then
    npm ci --prefix "$here" --no-audit --no-fund
fi
exec "$here/../../scripts/web" --build-only "$1"
