// Figures for the browser version: the size of the page's files as a server
// sends them compressed (goal at most 1 MB), and the CPU the tab takes while
// the game idles on the board for 10 s (goal at most 5% of one core), before
// any click and once a beep has made the audio context.
//   node bench.mjs <folder of the built page>

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { board, client, open, run } from './harness.mjs';

const IDLE = 10000;

function sizes(folder) {
  let total = 0;
  for (const name of ['index.html', 'tolvenix.js', 'tolvenix.wasm']) {
    const raw = fs.readFileSync(path.join(folder, name));
    const packed = zlib.gzipSync(raw, { level: 9 }).length;
    total += packed;
    console.log(`${name}: ${raw.length} bytes, ${packed} gzip-compressed`);
  }
  console.log(`page: ${total} bytes gzip-compressed (goal at most 1048576)`);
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

async function idle(page, tab, browser, what) {
  await page.waitForTimeout(1000);
  const before = await cputime(tab, browser);
  await page.waitForTimeout(IDLE);
  const after = await cputime(tab, browser);
  const percent = (s) => ((100 * s) / (IDLE / 1000)).toFixed(2);
  console.log(`idle on the board ${what}, ${IDLE / 1000} s: tab main thread ${percent(after.task - before.task)}% ` +
    `of one core, all of Chromium ${percent(after.all - before.all)}% (goal at most 5%)`);
}

run(async (browser, url) => {
  sizes(process.argv[2]);
  const page = await open(browser, url);
  const tab = await page.context().newCDPSession(page);
  await tab.send('Performance.enable');
  const whole = await browser.newBrowserCDPSession();
  await board(page);
  await idle(page, tab, whole, 'before any click');
  await page.mouse.move(...(await client(page, 500, 400)));
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => window.tones_.length === 1 && window.tones_[0].stop);
  await idle(page, tab, whole, 'after a beep');
});
