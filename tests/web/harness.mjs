// What the browser tests share: the built page served on this machine as
// players' server serves it, Debian's Chromium driven by Playwright, and
// readings of the game's canvas.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, beforeEach } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const WIDTH = 640, HEIGHT = 480;

// The standard EGA colours by index, as the canvas shows them.
export const EGA = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
export const BLACK = EGA[0], BLUE = EGA[1], GREEN = EGA[2], MAGENTA = EGA[5];
export const DARKGRAY = EGA[8], YELLOW = EGA[14], WHITE = EGA[15];

const server = fileURLToPath(new URL('../../host/web/serve.py', import.meta.url));

// The address a server started as child prints, once it prints it; a
// failure, with all it printed on either stream, if it ends first. Nothing
// it prints is shown otherwise: its log of requests is noise.
export function address(child, what) {
  return new Promise((resolve, reject) => {
    let text = '';
    const read = (chunk) => {
      text += chunk;
      const found = text.match(/\((http:\/\/127\.0\.0\.1:\d+\/)\)/);
      if (found) resolve(found[1]);
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => reject(new Error(`${what} ended with ${code}:\n${text}`)));
  });
}

// A web server run as a child that prints its address: the address, the
// process, and how to stop it, even stopped by a signal. It stops at the
// latest when this process ends, however that ends.
export async function host(command, args, what) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const stop = () => child.kill('SIGKILL');
  process.once('exit', stop);
  return { url: await address(child, what), process: child, stop };
}

// Serves the folder through the server players run, on 127.0.0.1 at a free
// port, gzip and all.
export function serve(folder) {
  return host('python3', [server, folder], 'the server');
}

// The runner picks the tests of a file (--test-name-pattern): a pattern
// that picks none fails, so that a mistyped name is no pass.
export function picked() {
  let ran = 0;
  beforeEach(() => { ran++; });
  after(() => assert.ok(ran > 0, 'no test has the name asked for'));
}

// The page served for the tests of one file; its address once they start.
export function site(folder) {
  const served = { url: null, stop: () => {} };
  picked();
  before(async () => Object.assign(served, await serve(folder)));
  after(() => served.stop());
  return served;
}

// Waits until the service worker has the page and keeps the files of one
// version and of no other; that version. A version's files are kept all
// at once or not at all.
// (waitForFunction takes a promise for a truth: the page is polled here.)
export async function kept(page, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const version = await page.evaluate(async () => {
      if (!navigator.serviceWorker.controller) return null;
      const names = (await caches.keys()).filter((n) => n.startsWith('tolvenix '));
      if (names.length !== 1 || !(await (await caches.open(names[0])).keys()).length) return null;
      return names[0].split(' ').pop();
    });
    if (version) return version;
    if (Date.now() > end) throw new Error('gave up waiting for the service worker to keep one version');
    await page.waitForTimeout(100);
  }
}

// A browser for one test, closed when the test ends.
export async function testbrowser(t, headful = false) {
  const b = await launch(headful);
  t.after(() => b.close());
  return b;
}

// Headless, with no network chatter of its own; headful, where a test needs
// what only a real window gets (a real Esc, real X input), in the top-left
// corner of the X server that TOLVENIX_TEST_DISPLAY names. The sandbox needs
// a user namespace that root does not get, so only root goes without it.
export function launch(headful = false) {
  return chromium.launch(options(headful));
}

function options(headful) {
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic',
  ];
  if (process.getuid() === 0) args.push('--no-sandbox');
  if (!headful)
    return { executablePath: '/usr/bin/chromium', headless: true, args };
  const display = process.env.TOLVENIX_TEST_DISPLAY;
  if (!display) throw new Error('TOLVENIX_TEST_DISPLAY names no X server');
  args.push('--window-position=0,0', `--window-size=${DESK.width},${DESK.height}`);
  return { executablePath: '/usr/bin/chromium', headless: false, args, env: { ...process.env, DISPLAY: display } };
}

// A headless browser whose profile denies every site its storage, as a
// player's setting can (cookies blocked): its one context, closed when the
// test ends.
export async function nostorage(t) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvenix-profile-'));
  fs.mkdirSync(path.join(profile, 'Default'));
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
    JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  const context = await chromium.launchPersistentContext(profile, options(false));
  t.after(async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  return context;
}

// The headful browser's window.
export const DESK = { width: 1400, height: 1100 };

// xdotool on the test's X server: real input, as the window gets it.
export function xdo(...args) {
  return execFileSync('xdotool', args.map(String), { env: { ...process.env, DISPLAY: process.env.TOLVENIX_TEST_DISPLAY }, encoding: 'utf8' });
}

// The screen position of client CSS pixel (x, y) in a headful window.
export async function onscreen(page, x, y) {
  const [left, top, ratio] = await page.evaluate(() => [
    window.screenX + (window.outerWidth - window.innerWidth) / 2,
    window.screenY + window.outerHeight - window.innerHeight, window.devicePixelRatio]);
  return [Math.round((left + x) * ratio), Math.round((top + y) * ratio)];
}

// Before the page's own scripts: the canvas the game draws its picture on,
// logs of every frame the game shows (when, its rows, and the colour of the
// top-left corner inside the border if among them), of the animation frames
// as they are asked for and as they come, and of the tones (in page time,
// and in the audio context's time, which runs only while it plays), without
// changing what any of them does.
export function watch() {
  window.frames_ = [];
  window.asks_ = [];
  window.ticks_ = [];
  window.tones_ = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...rest) {
    window.source_ = this.canvas;
    const d = image.data, i = ((5 - y) * image.width + 5) * 4;
    const corner = y <= 5 && 5 < y + image.height ? (d[i] << 16) | (d[i + 1] << 8) | d[i + 2] : -1;
    window.frames_.push({ t: performance.now(), top: y, rows: image.height, corner });
    return put.call(this, image, x, y, ...rest);
  };
  const ask = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    window.asks_.push(performance.now());
    return ask.call(window, (t) => {
      window.ticks_.push(performance.now());
      callback(t);
    });
  };
  const start = OscillatorNode.prototype.start, stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function (...rest) {
    this.log_ = { type: this.type, hz: this.frequency.value, start: performance.now(), from: this.context.currentTime };
    window.tones_.push(this.log_);
    return start.apply(this, rest);
  };
  OscillatorNode.prototype.stop = function (...rest) {
    this.log_.stop = performance.now();
    this.log_.to = this.context.currentTime;
    return stop.apply(this, rest);
  };
}

// A new tab of the given size on the game's page; null: the window's own.
export async function open(browser, url, viewport = { width: 1400, height: 1100 }, options = {}) {
  const page = await browser.newPage({ viewport, ...options });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.addInitScript(watch);
  await page.goto(url);
  return page;
}

// The page's logs, as watch keeps them: frames, asks, ticks or tones.
export function log(page, name) {
  return page.evaluate((n) => window[n + '_'], name);
}

// The game's picture as it last showed it: 0xRRGGBB for each game pixel.
export async function picture(page) {
  const text = await page.evaluate(() => {
    const c = window.source_;
    if (!c) return btoa('\0'.repeat(640 * 480 * 4));
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000)
      s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  const rgba = Buffer.from(text, 'base64');
  const rgb = new Uint32Array(WIDTH * HEIGHT);
  for (let i = 0; i < rgb.length; i++)
    rgb[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  return rgb;
}

export function pixel(pic, x, y) {
  return pic[y * WIDTH + x];
}

// The pixels of one colour in a rectangle (edges included), as a set of
// positions relative to its corner: what a drawn label or number looks like.
export function shape(pic, colour, left, top, right, bottom) {
  const at = [];
  for (let y = top; y <= bottom; y++)
    for (let x = left; x <= right; x++)
      if (pixel(pic, x, y) === colour) at.push(`${x - left},${y - top}`);
  return at.join(' ');
}

export function count(pic, colour, left = 0, top = 0, right = WIDTH - 1, bottom = HEIGHT - 1) {
  return shape(pic, colour, left, top, right, bottom).split(' ').filter(Boolean).length;
}

// The glyphs numbers are written in, from the program that prints them as
// the graphics services draw them: a map from a glyph's pixels, as shape
// gives them from its top-left, to its character.
export function glyphs(program) {
  const known = new Map();
  for (const line of execFileSync(program, { encoding: 'latin1' }).split('\n').filter(Boolean)) {
    const [c, ...at] = line.split(' ');
    known.set(at.join(' '), c);
  }
  return known;
}

// The number written in one colour in a rectangle, read glyph by glyph, the
// glyphs told apart by the empty columns between them; NaN when something
// there is no glyph, null when nothing is written.
export function readnumber(known, pic, colour, left, top, right, bottom) {
  const lit = (x, y) => pixel(pic, x, y) === colour;
  let text = '';
  for (let x = left; x <= right; ) {
    const used = (c) => { for (let y = top; y <= bottom; y++) if (lit(c, y)) return true; return false; };
    if (!used(x)) { x++; continue; }
    let end = x;
    while (end + 1 <= right && used(end + 1)) end++;
    let high = bottom;
    for (let y = top; y <= bottom; y++) {
      let any = false;
      for (let c = x; c <= end; c++) any ||= lit(c, y);
      if (any) { high = y; break; }
    }
    const c = known.get(shape(pic, colour, x, high, end, bottom));
    if (c === undefined) return NaN;
    text += c;
    x = end + 1;
  }
  return text === '' ? null : Number(text);
}

// Polls the canvas until test(picture) holds; the picture, or a failure.
export async function until(page, test, what, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const pic = await picture(page);
    if (test(pic)) return pic;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

export function isboard(pic) {
  return pixel(pic, 5, 5) === BLACK && count(pic, MAGENTA, 160, 0, 169, 479) > 0;
}

// The board on screen, with the page's pointer over the canvas at game pixel
// (x, y) from the title on, so that the driver's pointer starts there.
export async function board(page, x = 400, y = 300) {
  await until(page, (pic) => pixel(pic, 5, 5) === DARKGRAY, 'the title');
  await page.mouse.move(...(await client(page, x, y)));
  return until(page, isboard, 'the board');
}

// The canvas on the page, in CSS pixels.
export function box(page) {
  return page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
}

// A whole CSS pixel inside game pixel (x, y), at the canvas's present scale:
// a browser reports the mouse in whole CSS pixels.
export async function client(page, x, y) {
  const b = await box(page);
  return [Math.floor(b.left + (x + 0.5) * b.width / WIDTH), Math.floor(b.top + (y + 0.5) * b.height / HEIGHT)];
}

// What a context's pages and service worker receive, request by request,
// as Chromium counts it (its Network events' encodedDataLength: headers
// and the body as sent, nothing for what a cache answered): the log,
// filled as requests finish; take(log) empties it and sums it up, all the
// bytes and the script's and the WebAssembly's.
export function transfers(context) {
  const got = [];
  context.on('requestfinished', (r) => r.sizes().then((s) => {
    got.push({ name: new URL(r.url()).pathname.split('/').pop(), bytes: s.responseBodySize + s.responseHeadersSize });
  }, () => {}));
  return got;
}

export function take(got) {
  const all = got.splice(0);
  const sum = (list) => list.reduce((n, r) => n + r.bytes, 0);
  return { all: sum(all), game: sum(all.filter((r) => /^tolvenix\.\w+\.(js|wasm)$/.test(r.name))), requests: all };
}
