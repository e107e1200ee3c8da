// Figures for the browser version: the size of the published files as the
// server sends them compressed (goal at most 100 KB, manifest and icons
// included), the time from navigation to the title's first frame on this
// machine (goal at most 150 ms), and the CPU all of Chromium takes while the
// game idles on the board for 10 s (goal at most 1% of one core), before any
// click, and once a beep has made the audio context with the mouse captured
// and freed. Chromium is the player's: headful, on the desktop with a window
// manager that TOLVENIX_TEST_DISPLAY names, and with the sound server that PULSE_SERVER names, whose
// streams are counted during the beep and at rest.
//   xdisplay.py --desktop soundserver.py node bench.mjs <the published folder>

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { board, client, DARKGRAY, launch, log, open, pixel, serve, until } from './harness.mjs';

const IDLE = 10000, STARTS = 7;

function sizes(folder) {
  let total = 0;
  for (const name of fs.readdirSync(folder).filter((n) => !n.endsWith('.gz')).sort()) {
    const raw = fs.statSync(path.join(folder, name)).size;
    const packed = fs.statSync(path.join(folder, name + '.gz')).size;
    total += packed;
    console.log(`${name}: ${raw} bytes, ${packed} gzip-compressed`);
  }
  console.log(`page: ${total} bytes gzip-compressed (goal at most 102400)`);
}

// Each start in a fresh profile, as a first visit: from the navigation to
// the frame the title first reaches the canvas in, in the page's own clock.
async function starts(browser, url) {
  const times = [];
  for (let i = 0; i < STARTS; i++) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
    const page = await open(context, url);
    await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, 'the title');
    times.push((await log(page, 'frames')).find((f) => f.corner === DARKGRAY).t);
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`navigation to the title's first frame: median ${times[STARTS >> 1].toFixed(1)} ms of ${STARTS} starts, ` +
    `fastest ${times[0].toFixed(1)}, slowest ${times[STARTS - 1].toFixed(1)} (goal at most 150 ms)`);
}

// The playback streams the sound server has now.
function streams() {
  const list = execFileSync('pactl', ['list', 'short', 'sink-inputs'], { encoding: 'utf8' });
  return list.split('\n').filter((line) => line).length;
}

// The busy time of the tab's main thread, from DevTools' metrics, and the
// processor time of every process of the browser: both in seconds.
async function cputime(tab, browser) {
  const metrics = (await tab.send('Performance.getMetrics')).metrics;
  const processes = (await browser.send('SystemInfo.getProcessInfo')).processInfo;
  return {
    task: metrics.find((m) => m.name === 'TaskDuration').value,
    all: processes.reduce((sum, p) => sum + p.cpuTime, 0),
  };
}

// At rest: from 5 s after the last thing done, as the native figures are
// taken, once what that set going in the browser has died down, and from
// 40 s after the page loaded. Some 30 s after any page loads, a blank one
// too, Chromium does work of its own for a second or so, a fifth of a
// second of processor time; a window that took it in would show 2% where
// the page at rest costs nothing.
const AFTERLOAD = 40000;
async function idle(page, tab, browser, what) {
  await page.waitForTimeout(Math.max(5000, page.loaded + AFTERLOAD - Date.now()));
  const before = await cputime(tab, browser);
  await page.waitForTimeout(IDLE);
  const after = await cputime(tab, browser);
  const percent = (s) => ((100 * s) / (IDLE / 1000)).toFixed(2);
  console.log(`idle on the board ${what}, ${IDLE / 1000} s: tab main thread ${percent(after.task - before.task)}% ` +
    `of one core, all of Chromium ${percent(after.all - before.all)}% (goal at most 1%)`);
}

const folder = process.argv[2];
sizes(folder);
const { url, stop } = await serve(folder);
const browser = await launch(true);
try {
  await starts(browser, url);
  const page = await open(browser, url);
  page.loaded = Date.now();
  const tab = await page.context().newCDPSession(page);
  await tab.send('Performance.enable');
  const whole = await browser.newBrowserCDPSession();
  await board(page);
  await idle(page, tab, whole, 'before any click');
  await page.mouse.move(...(await client(page, 500, 400)));
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => document.pointerLockElement);
  await page.waitForFunction(() => window.tones_.length === 1 && window.tones_[0].stop);
  console.log(process.env.PULSE_SERVER
    ? `the beep on the sound server: ${streams()} playback streams just after it`
    : 'the beep: no sound server of its own (PULSE_SERVER is not set)');
  await idle(page, tab, whole, 'after a beep, the mouse captured');
  if (process.env.PULSE_SERVER) console.log(`the sound server at rest: ${streams()} playback streams (goal none)`);
  await page.evaluate(() => document.exitPointerLock());
  await page.waitForFunction(() => !document.pointerLockElement);
  await idle(page, tab, whole, 'after a beep, the mouse freed');
} finally {
  await browser.close();
  stop();
}
