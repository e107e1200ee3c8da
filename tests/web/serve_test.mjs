// The published folder holds the page's files and nothing else, each with
// its .gz beside it, the script and WebAssembly under names that carry
// their content's digest, as the page and the service worker name them;
// scripts/web serves that folder on this machine at the port it prints,
// each file with the type a browser wants, compressed where the browser
// takes gzip, and answers 404 for anything else.
//   node serve_test.mjs <scripts/web> <the build folder it built the page in>

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import { address } from './harness.mjs';

const [web, folder] = process.argv.slice(2);
const site = path.join(folder, 'site');
const fixed = {
  'index.html': 'text/html', 'manifest.webmanifest': 'application/manifest+json', 'sw.js': 'text/javascript',
  '192.png': 'image/png', '512.png': 'image/png', '192-maskable.png': 'image/png',
};
const named = { js: 'text/javascript', wasm: 'application/wasm' };
// Each file published and its type, the script's and the WebAssembly's
// names found in the folder.
const published = { ...fixed };
for (const name of fs.readdirSync(site)) {
  const found = name.match(/^tolvenix\.\w+\.(js|wasm)$/);
  if (found) published[name] = named[found[1]];
}

// A request as sent, the path untouched (fetch would tidy away the dots).
function get(url, where, gzip, asked = {}) {
  return new Promise((resolve, reject) => {
    const u = new URL(url);
    const req = http.request({ host: u.hostname, port: u.port, path: where, headers: { ...(gzip ? { 'accept-encoding': 'gzip' } : {}), ...asked } }, (res) => {
      const parts = [];
      res.on('data', (p) => parts.push(p));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
    req.end();
  });
}

let script, url;
before(async () => {
  script = spawn(web, [folder], { stdio: ['ignore', 'pipe', 'pipe'] });
  url = await address(script, 'scripts/web');
});
after(() => script.kill());

test('the folder', () => {
  const names = Object.keys(published);
  assert.equal(names.length, Object.keys(fixed).length + 2, 'one script and one WebAssembly');
  assert.deepEqual(fs.readdirSync(site).sort(), [...names, ...names.map((n) => n + '.gz')].sort());
  for (const name of names)
    assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(site, name + '.gz'))).equals(fs.readFileSync(path.join(site, name))), `${name}.gz`);
});

test('names by content', () => {
  const read = (name) => fs.readFileSync(path.join(site, name));
  const page = read('index.html').toString();
  const worker = read('sw.js').toString();
  for (const name of Object.keys(published).filter((n) => !(n in fixed))) {
    const digest = crypto.createHash('sha256').update(read(name)).digest('hex').slice(0, 8);
    assert.equal(name.split('.')[1], digest, name);
    assert.ok(page.includes(`"${name}"`) || page.includes(`'${name}'`), `the page names ${name}`);
  }
  assert.doesNotMatch(page, /tolvenix\.(js|wasm)/, 'the page names a file by its plain name');
  const [, files, named] = worker.match(/files = (\[.*?\]), named = (\[.*?\]);/);
  assert.deepEqual(JSON.parse(files).sort(), Object.keys(published).filter((n) => n !== 'sw.js').sort(), 'the files the worker keeps');
  assert.deepEqual(JSON.parse(named).sort(), Object.keys(published).filter((n) => !(n in fixed)).sort(), 'named by content');
});

test('each file as built', async () => {
  for (const [name, type] of Object.entries(published)) {
    const want = fs.readFileSync(path.join(site, name));
    for (const gzip of [false, true]) {
      const res = await get(url, '/' + (name === 'index.html' ? '' : name), gzip);
      assert.equal(res.status, 200, name);
      assert.equal(res.headers['content-type'].split(';')[0], type, name);
      assert.equal(res.headers['content-encoding'], gzip ? 'gzip' : undefined, name);
      assert.ok((gzip ? zlib.gunzipSync(res.body) : res.body).equals(want), `${name} as built`);
    }
  }
});

// Asked again about the copy it holds, by its tag or its time, a browser
// gets 304 and no body; a copy of another version or encoding, the file.
// A file named by content is kept for good, anything else asked about.
test('asked again', async () => {
  for (const name of Object.keys(published)) {
    const where = '/' + (name === 'index.html' ? '' : name);
    for (const gzip of [false, true]) {
      const first = await get(url, where, gzip);
      const cache = first.headers['cache-control'];
      assert.equal(cache, name in fixed ? 'no-cache' : 'public, max-age=31536000, immutable', name);
      const cases = [
        [{ 'if-none-match': first.headers.etag }, 304],
        [{ 'if-none-match': `"other", ${first.headers.etag}` }, 304],
        [{ 'if-modified-since': first.headers['last-modified'] }, 304],
        [{ 'if-none-match': '"other"' }, 200],
        [{ 'if-none-match': '"other"', 'if-modified-since': first.headers['last-modified'] }, 200],
        [{ 'if-modified-since': new Date(Date.parse(first.headers['last-modified']) - 1000).toUTCString() }, 200],
        [{ 'if-modified-since': 'not a date' }, 200],
      ];
      for (const [asked, status] of cases) {
        const res = await get(url, where, gzip, asked);
        assert.equal(res.status, status, `${name} ${gzip} ${JSON.stringify(asked)}`);
        assert.equal(res.body.length, status === 304 ? 0 : first.body.length, name);
        assert.equal(res.headers.etag, first.headers.etag, name);
      }
    }
    const plain = await get(url, where, false), packed = await get(url, where, true);
    assert.notEqual(plain.headers.etag, packed.headers.etag, `${name}: one tag for both encodings`);
  }
});

test('nothing else', async () => {
  for (const where of ['/CMakeCache.txt', '/Makefile', '/CMakeFiles/', '/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt',
    '/..%2fCMakeCache.txt', '/%2fetc%2fpasswd', '//etc/passwd', '/index.html.gz', '/nothing', '/site/index.html'])
    assert.equal((await get(url, where, true)).status, 404, where);
});
