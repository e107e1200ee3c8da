// The published folder holds the page's files and nothing else, each with
// its .gz beside it; scripts/web serves that folder on this machine at the
// port it prints, each file with the type a browser wants, compressed where
// the browser takes gzip, and answers 404 for anything else.
//   node serve_test.mjs <scripts/web> <the build folder it built the page in>

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import { address } from './harness.mjs';

const [web, folder] = process.argv.slice(2);
const site = path.join(folder, 'site');
const published = {
  'index.html': 'text/html', 'tolvenix.js': 'text/javascript', 'tolvenix.wasm': 'application/wasm',
  'manifest.webmanifest': 'application/manifest+json', 'sw.js': 'text/javascript',
  '192.png': 'image/png', '512.png': 'image/png',
};

// A request as sent, the path untouched (fetch would tidy away the dots).
function get(url, where, gzip) {
  return new Promise((resolve, reject) => {
    const u = new URL(url);
    const req = http.request({ host: u.hostname, port: u.port, path: where, headers: gzip ? { 'accept-encoding': 'gzip' } : {} }, (res) => {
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
  assert.deepEqual(fs.readdirSync(site).sort(), [...names, ...names.map((n) => n + '.gz')].sort());
  for (const name of names)
    assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(site, name + '.gz'))).equals(fs.readFileSync(path.join(site, name))), `${name}.gz`);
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

test('nothing else', async () => {
  for (const where of ['/CMakeCache.txt', '/Makefile', '/CMakeFiles/', '/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt',
    '/..%2fCMakeCache.txt', '/%2fetc%2fpasswd', '//etc/passwd', '/index.html.gz', '/nothing', '/site/index.html'])
    assert.equal((await get(url, where, true)).status, 404, where);
});
