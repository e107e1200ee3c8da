// The published page on the web hosts players meet, in Chromium: a version
// published over another reaches them, page and game always of one
// version, and the kept copy starts at once whatever the host does.
//   node --test-name-pattern='^updates$' hosts_test.mjs <folder of the built page>
//
// The versions are the built page and game, each marked: the page's title,
// a line in the script, and the farewell line in the WebAssembly.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { DARKGRAY, host, kept, open, picked, pixel, serve, testbrowser, until } from './harness.mjs';

const [folder] = process.argv.slice(2);
const source = fileURLToPath(new URL('../../', import.meta.url));
const built = path.dirname(folder);
picked();

function tempfolder(t) {
  const made = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvenix-site-'));
  t.after(() => fs.rmSync(made, { recursive: true, force: true }));
  return made;
}

// Publishes version n of the page into the folder as publish.py does, with
// the files the build publishes.
function publish(t, into, n) {
  const files = tempfolder(t);
  const write = (name, data) => {
    fs.writeFileSync(path.join(files, name), data);
    return path.join(files, name);
  };
  const page = fs.readFileSync(path.join(source, 'host/web/index.html'), 'utf8');
  const farewell = Buffer.from('Thanks for playing Tolvenix!');
  const wasm = fs.readFileSync(path.join(built, 'tolvenix.wasm'));
  const at = wasm.indexOf(farewell);
  assert.ok(at > 0, 'the farewell line in the WebAssembly');
  Buffer.from(`Thanks for playing version ${n}`).copy(wasm, at);
  execFileSync('python3', [path.join(source, 'host/web/publish.py'), into,
    write('index.html', page.replace('<title>Tolvenix</title>', `<title>Tolvenix ${n}</title>`)),
    path.join(source, 'host/web/manifest.webmanifest'), path.join(source, 'host/web/sw.js'),
    ...['192.png', '512.png', '192-maskable.png'].map((icon) => path.join(source, 'data/icons', icon)),
    '--named-by-content',
    write('tolvenix.js', fs.readFileSync(path.join(built, 'tolvenix.js'), 'utf8') + `\nwindow.version_ = ${n};\n`),
    write('tolvenix.wasm', wasm)]);
  return fs.readFileSync(path.join(into, 'sw.js'), 'utf8').match(/const version = '(\w+)'/)[1];
}

// Files as old as a version published an hour ago: a host's Last-Modified
// then lets a browser keep them unasked for minutes.
function age(dir) {
  const then = new Date(Date.now() - 3600 * 1000);
  for (const name of fs.readdirSync(dir))
    fs.utimesSync(path.join(dir, name), then, then);
}

// Python's own server: Last-Modified, no Cache-Control, nothing compressed.
function pythonhost(dir) {
  return host('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir], 'http.server');
}

// A host as many are: gzip, an ETag for each file and every file fresh for
// ten minutes.
async function etaghost(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
  const server = http.createServer((req, res) => {
    const name = path.basename(new URL(req.url, 'http://host').pathname) || 'index.html';
    if (!fs.existsSync(path.join(dir, name))) {
      res.writeHead(404).end();
      return;
    }
    const packed = /gzip/.test(req.headers['accept-encoding'] || '');
    const data = fs.readFileSync(path.join(dir, name + (packed ? '.gz' : '')));
    const tag = `"${crypto.createHash('sha1').update(data).digest('hex')}"`;
    const headers = { 'Content-Type': types[path.extname(name)], ETag: tag, 'Cache-Control': 'max-age=600', Vary: 'Accept-Encoding' };
    if (packed) headers['Content-Encoding'] = 'gzip';
    if (req.headers['if-none-match'] === tag) res.writeHead(304, headers).end();
    else res.writeHead(200, headers).end(data);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const stop = () => {
    server.close();
    server.closeAllConnections();
  };
  return { url: `http://127.0.0.1:${server.address().port}/`, stop };
}

// Version n plays: the page, its script and its WebAssembly all of it, the
// page under the service worker.
async function plays(page, n) {
  await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, `the title of version ${n}`);
  const [title, script, worker] = await page.evaluate(() => [document.title, window.version_, !!navigator.serviceWorker.controller]);
  assert.deepEqual([title, script, worker], [`Tolvenix ${n}`, n, true], `version ${n}: page, script, worker`);
  await page.keyboard.press('q');
  await page.waitForFunction(() => document.getElementById('output').textContent !== '');
  assert.equal(await page.textContent('#output'), `Thanks for playing version ${n}\n`, `the WebAssembly of version ${n}`);
}

// Version one visited, version two published: one reload plays version
// two. Version three published: a visit plays the kept version two at once
// and keeps version three, which the next visit plays. On Python's server,
// an ETag host and the players' own server alike.
test('updates', async (t) => {
  const browser = await testbrowser(t);
  await Promise.all([['http.server', pythonhost], ['the ETag host', etaghost], ['serve.py', serve]].map(async ([what, start]) => {
    const dir = tempfolder(t);
    const versions = [null, publish(t, dir, 1)];
    age(dir);
    const site = await start(dir);
    t.after(site.stop);
    const context = await browser.newContext();
    const page = await open(context, site.url);
    await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, `the title on ${what}`);
    assert.equal(await kept(page), versions[1], `version 1 kept on ${what}`);
    versions.push(publish(t, dir, 2));
    await page.reload();
    await plays(page, 2);
    assert.equal(await kept(page), versions[2], `version 2 kept on ${what}`);
    versions.push(publish(t, dir, 3));
    await page.goto(site.url);
    await plays(page, 2);
    assert.equal(await kept(page), versions[3], `version 3 kept on ${what}`);
    await page.goto(site.url);
    await plays(page, 3);
    assert.deepEqual(page.errors, [], what);
    await context.close();
  }));
});

// With the page kept and its server taking connections but answering
// nothing, a visit shows the title at once, and a reload once it has given
// the server its second.
test('stalled', async (t) => {
  const browser = await testbrowser(t);
  const site = await serve(folder);
  t.after(site.stop);
  const page = await open(await browser.newContext(), site.url);
  await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, 'the title');
  await kept(page);
  site.process.kill('SIGSTOP');
  for (const [what, go] of [['a visit', () => page.goto(site.url, { waitUntil: 'commit' })], ['a reload', () => page.reload({ waitUntil: 'commit' })]]) {
    await go();
    await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, `the title on ${what} with the server stalled`, 10000);
  }
  assert.deepEqual(page.errors, []);
});
