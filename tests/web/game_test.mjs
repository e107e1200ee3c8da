// The browser version played in Chromium, headless unless a case needs a
// real window, one behaviour a case, the case picked by its name:
//   node --test-name-pattern='^title$' game_test.mjs <folder of the built page> <glyphs program>

import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  EGA, BLACK, BLUE, GREEN, DARKGRAY, YELLOW, WHITE, WIDTH, HEIGHT,
  board, box, client, count, glyphs, isboard, kept, log, onscreen, open, picture, pixel, readnumber, shape, site,
  nostorage, take, testbrowser, transfers, until, watch, xdo,
} from './harness.mjs';

const [folder, program] = process.argv.slice(2);
const known = glyphs(program);
const served = site(folder);

// A case: body(browser, url) in a browser of its own, headless, or headful
// where it needs what only a real window gets (a real Esc, real X input); of
// those, the ones that need a window manager too run on a desktop of their
// own (CMakeLists.txt).
function play(name, body, { headful = false } = {}) {
  test(name, async (t) => body(await testbrowser(t, headful), served.url, t));
}

// How the page's canvas sits in the room the page leaves it: the part of
// the room's width or height it covers, whichever is more, its backing store
// in device pixels, and how far its edges lie off the device's pixel grid or
// its size off the backing store's.
function fitting(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen'), r = c.getBoundingClientRect();
    const room = document.getElementById('stage').getBoundingClientRect(), ratio = devicePixelRatio;
    const off = (v) => Math.abs(v - Math.round(v));
    return {
      cover: Math.max(r.width / room.width, r.height / room.height),
      backing: [c.width, c.height],
      offgrid: Math.max(off(r.left * ratio), off(r.top * ratio), Math.abs(r.width * ratio - c.width), Math.abs(r.height * ratio - c.height)),
    };
  });
}

// The rows of the hatching in the page's canvas, across the middle of each
// game row of the three cell dividers that is like the rows above and below
// it (so that blending up and down changes nothing): for each run of magenta
// game pixels the width it covers in device pixels (each one counted by how
// magenta it is) against the width its game pixels make at that scale, the
// worst difference, and the most device pixels partly magenta at one run.
function hatching(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen'), scale = c.width / 640;
    const game = window.source_.getContext('2d').getImageData(0, 0, 640, 480).data;
    const magenta = (x, y) => game[(y * 640 + x) * 4] === 0xaa && game[(y * 640 + x) * 4 + 2] === 0xaa && game[(y * 640 + x) * 4 + 1] === 0;
    const view = c.getContext('2d');
    let runs = 0, error = 0, blended = 0;
    for (const top of [119, 239, 359]) {
      for (let y = top + 1; y < top + 10; y++) {
        const like = (other) => [...Array(150).keys()].every((x) => magenta(x, y) === magenta(x, other));
        if (!like(y - 1) || !like(y + 1)) continue;
        const row = view.getImageData(0, Math.floor((y + 0.5) * scale), c.width, 1).data;
        for (let x = 2; x < 150; x++) {
          if (!magenta(x, y) || magenta(x - 1, y)) continue;
          let end = x;
          while (magenta(end + 1, y)) end++;
          if (magenta(end + 2, y) || magenta(x - 2, y)) continue;
          let width = 0, partly = 0;
          for (let d = Math.floor((x - 1) * scale); d < Math.ceil((end + 2) * scale); d++) {
            const v = row[d * 4] / 0xaa;
            width += v;
            if (v > 0.1 && v < 0.9) partly++;
          }
          runs++;
          error = Math.max(error, Math.abs(width - (end + 1 - x) * scale));
          blended = Math.max(blended, partly);
        }
      }
    }
    return { runs, error, blended };
  });
}

// Game pixels of the picture that the page's canvas does not show as a
// square of scale x scale device pixels of their colour.
function squares(page, scale) {
  return page.evaluate((s) => {
    const c = document.getElementById('screen');
    const game = window.source_.getContext('2d').getImageData(0, 0, 640, 480).data;
    const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let wrong = 0;
    for (let y = 0; y < 480; y++)
      for (let x = 0; x < 640; x++) {
        const g = (y * 640 + x) * 4;
        let same = true;
        for (let dy = 0; dy < s; dy++)
          for (let dx = 0; dx < s; dx++) {
            const d = ((y * s + dy) * c.width + x * s + dx) * 4;
            same &&= shown[d] === game[g] && shown[d + 1] === game[g + 1] && shown[d + 2] === game[g + 2];
          }
        if (!same) wrong++;
      }
    return wrong;
  }, scale);
}

// The board's parts, in game pixels of the 640x480 screen.
const firstbox = [321, 59, 639, 178];   // the first operand, right-justified
const secondbox = [321, 179, 639, 298]; // the second
const labels = [59, 179, 299, 419].map((y) => [40, y - 30, 118, y + 30]); // + - x /
const column = [60, 100], middle = [240, 400], righthalf = [500, 400];

const small = { width: 900, height: 700 };   // 1x
const large = { width: 1400, height: 1100 }; // 2x

// The operands as the board shows them; null for an empty box.
function operands(pic) {
  return [readnumber(known, pic, YELLOW, ...firstbox), readnumber(known, pic, YELLOW, ...secondbox)];
}

async function untilfirst(page, value, what = '') {
  try {
    return await until(page, (p) => operands(p)[0] === value, `the first operand ${value} ${what}`);
  } catch (e) {
    e.message += `; it shows ${operands(await picture(page))[0]}`;
    throw e;
  }
}

// The first operand once it has stopped changing: whatever came to the page
// has been counted and drawn.
async function steadyfirst(page) {
  let last = operands(await picture(page))[0];
  for (let tries = 0; tries < 40; tries++) {
    await page.waitForTimeout(250);
    const now = operands(await picture(page))[0];
    if (now === last) return now;
    last = now;
  }
  assert.fail(`the first operand kept changing, at ${last}`);
}

function yellowlabels(pic) {
  return labels.flatMap((l, i) => (count(pic, YELLOW, ...l) > 0 ? [i] : []));
}

// Every pixel of shape b is in shape a, and a has more.
function outgrows(a, b) {
  const have = new Set(a.split(' '));
  return a !== b && b.split(' ').every((p) => have.has(p));
}

function captured(page) {
  return page.evaluate(() => document.pointerLockElement === document.getElementById('screen'));
}

// The mouse free again, as Esc would make it.
async function release(page) {
  await page.evaluate(() => document.exitPointerLock());
  await page.waitForFunction(() => !document.pointerLockElement);
}

// A click at game pixel (x, y), where the game's pointer goes first: the
// mouse freed for that, so that the page's pointer places it. The click
// captures it again.
async function click(page, [x, y], button = 'left') {
  if (await captured(page))
    await release(page);
  await page.mouse.move(...(await client(page, x, y)));
  await page.mouse.down({ button });
  await page.mouse.up({ button });
}

// Moves the page's pointer by (dx, dy) CSS pixels, by default one CSS pixel
// a step so that every step is an event; the new position.
async function nudge(page, at, dx, dy, step = 1) {
  await page.mouse.move(at[0] + dx, at[1] + dy, { steps: Math.ceil(Math.max(Math.abs(dx), Math.abs(dy)) / step) });
  return [at[0] + dx, at[1] + dy];
}

// The game has taken and drawn whatever the events sent so far brought,
// however busy the machine: a while for its own short timers, then two
// animation frames, the first of them after any the game asked for.
async function settle(page) {
  await page.waitForTimeout(300);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function output(page) {
  return page.textContent('#output');
}

async function mouseline(page) {
  return page.textContent('#status');
}

// The game goes on: no farewell, the board still up.
async function playing(page, what) {
  await settle(page);
  assert.equal(await output(page), '', `${what} ended the game`);
  assert.ok(isboard(await picture(page)), `${what} took the board away`);
}

// The game has ended, and said so.
async function farewell(page) {
  await page.waitForFunction(() => document.getElementById('output').textContent !== '');
  assert.equal(await output(page), 'Thanks for playing Tolvenix!\n');
}

// The fan: the line to bottom pixel x in colour x mod 16, colour 0 showing
// the dark grey ground, inside a white border; then the board five
// seconds after the title first showed.
play('title', async (browser, url) => {
  const page = await open(browser, url);
  const pic = await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, 'the title');
  for (let x = 1; x < 200; x++)
    assert.equal(pixel(pic, x, 478), EGA[x % 16 || 8], `fan line ${x}`);
  for (const [x, y] of [[0, 0], [639, 0], [0, 479], [639, 479], [320, 0], [0, 240]])
    assert.equal(pixel(pic, x, y), WHITE, `border at ${x},${y}`);
  assert.equal(count(pic, BLACK), 0, 'black shows nowhere on the title');
  assert.ok(count(pic, WHITE, 150, 120, 490, 230) > 200, 'the title text');
  await until(page, isboard, 'the board');
  const shown = await log(page, 'frames');
  const title = shown.find((f) => f.corner === DARKGRAY).t;
  const boardat = shown.find((f) => f.corner === BLACK).t;
  // The pause runs from the drawing, and a picture reaches the canvas in the
  // animation frame the game asks for as it begins to wait, which on a busy
  // machine can come hundreds of milliseconds later. So the pause is timed
  // from the game's asking for the title's frame, moments after the pause
  // began (a busy machine can hold the page between the two: a quarter of a
  // second is allowed), and the game asks for the board's frame moments
  // after the pause ends. The exact 5000 ms is the headless machine's to
  // check, on its virtual clock.
  const asks = await log(page, 'asks');
  const asked = (t) => asks.findLast((a) => a <= t);
  assert.ok(boardat - asked(title) >= 4750, `board ${boardat - asked(title)} ms after the title's frame was asked for`);
  assert.ok(asked(boardat) - asked(title) < 6500,
            `the board's frame asked for ${asked(boardat) - asked(title)} ms after the title's`);
  assert.deepEqual(page.errors, []);
});

// The picture fills the room the page leaves it, 4:3, in whole device
// pixels on the device's grid: at a whole scale each game pixel an exact
// square; between whole scales sharp and even, each run of the hatching as
// wide as its game pixels make it and blended at its two edges only. The
// page's cursor is hidden over it, the driver's pointer drawn where the
// page's is.
play('sizes', async (browser, url) => {
  const views = [[1920, 970, 1], [1366, 768, 1], [1280, 650, 1.5], [800, 600, 1]];
  await Promise.all(views.map(async ([width, height, deviceScaleFactor]) => {
    const page = await open(browser, url, { width, height }, { deviceScaleFactor });
    const what = `at ${width}x${height}, ${deviceScaleFactor}`;
    await board(page, 200, 150);
    const fit = await fitting(page);
    assert.ok(fit.cover >= 0.9, `${what}: covers ${fit.cover} of its room`);
    assert.equal(fit.backing[0] * 3, fit.backing[1] * 4, `${what}: 4:3`);
    // Layout rounds to 1/64 CSS pixel.
    assert.ok(fit.offgrid < 0.05, `${what}: ${fit.offgrid} off the device's pixels`);
    const even = await hatching(page);
    assert.ok(even.runs > 20, `${what}: ${even.runs} runs of hatching`);
    assert.ok(even.error < 0.5, `${what}: a run ${even.error} device pixels off its width`);
    assert.ok(even.blended <= 2, `${what}: ${even.blended} device pixels blended at a run`);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor), 'none');
    const pic = await picture(page);
    assert.equal(pixel(pic, 200, 150), BLACK);
    assert.equal(pixel(pic, 201, 152), WHITE);
    await page.close();
  }));
  // Room for exactly 2x.
  const page = await open(browser, url, { width: 1700, height: 1000 });
  await board(page, 200, 150);
  const room = await page.evaluate(() => document.getElementById('stage').getBoundingClientRect().height);
  await page.setViewportSize({ width: 1700, height: Math.ceil(1000 + 960 - room) });
  await page.waitForFunction(() => document.getElementById('screen').width === 1280);
  assert.equal(await squares(page, 2), 0, 'game pixels that are not 2x2 squares of their colour');
});

// The mouse free: the game's pointer where the page's is, its motion
// counted one device pixel a mickey at every device pixel ratio, fractions
// adding up, sideways changing no number; the way round outside the canvas
// and a change of the page's size count nothing.
play('free', async (browser, url) => {
  await Promise.all([1, 1.25, 1.5, 2].map(async (deviceScaleFactor) => {
    const page = await open(browser, url, small, { deviceScaleFactor });
    const what = `at device pixel ratio ${deviceScaleFactor}`;
    const after = (css) => 1 + Math.trunc(css * deviceScaleFactor);
    await board(page, 240, 200);
    assert.match(await mouseline(page), /free.*click/, what);
    let at = await client(page, 240, 200);
    at = await nudge(page, at, 60, 0);
    at = await nudge(page, at, 0, 37);
    await untilfirst(page, after(37), what);
    at = await nudge(page, at, 0, -50);
    await untilfirst(page, after(-13), what);
    const b = await box(page);
    at = await nudge(page, at, Math.floor(b.left) - at[0] - 2, 0);
    at = await nudge(page, at, 0, 150, 10);
    at = await nudge(page, at, 0, -300, 10);
    at = await nudge(page, at, 0, 150, 10);
    at = await nudge(page, at, 5, 0);
    await settle(page);
    assert.deepEqual(operands(await picture(page)), [after(-13), null], `round outside ${what}`);
    await page.setViewportSize(large);
    await settle(page);
    assert.deepEqual(operands(await picture(page)), [after(-13), null], `a resize ${what}`);
    await nudge(page, at, 0, 2);
    await untilfirst(page, after(-11), what);
    assert.equal(await captured(page), false);
    await page.close();
  }));
});

// The first click on the canvas captures the mouse and is the game's click
// where it lands. Captured, the mouse's own motion counts, one unit a
// mickey however far past the picture's edge it goes, and moves the game's
// pointer, which stops at the edge. The game's end frees it.
play('capture', async (browser, url) => {
  const page = await open(browser, url, small);
  await board(page, column[0], column[1]);
  await page.mouse.down();
  await page.mouse.up();
  await until(page, (p) => yellowlabels(p)[0] === 1, 'the click counted');
  await page.waitForFunction(() => document.pointerLockElement);
  assert.match(await mouseline(page), /captured.*Esc/);
  let at = await client(page, ...column);
  at = await nudge(page, at, 0, 2000, 10);
  // The arrow's white starts two rows below its tip: on the last row only
  // the tip shows.
  const whitefrom = (pic) => {
    for (let y = 455; y < HEIGHT; y++)
      if (count(pic, WHITE, column[0] - 5, y, column[0] + 5, y)) return y;
    return null;
  };
  let pic = await untilfirst(page, 2001);
  assert.equal(whitefrom(pic), null, 'the pointer on the last row');
  at = await nudge(page, at, 0, -10);
  pic = await untilfirst(page, 1991);
  assert.equal(whitefrom(pic), HEIGHT - 4, 'the pointer 5 rows up');
  at = await nudge(page, at, 0, -1990, 10);
  await untilfirst(page, 1);
  at = await nudge(page, at, 0, 3);
  await untilfirst(page, 4);
  await nudge(page, at, 0, -1);
  await untilfirst(page, 3);
  // The end of the game lets the mouse go.
  await page.keyboard.press('q');
  await farewell(page);
  await page.waitForFunction(() => !document.pointerLockElement);
  assert.deepEqual(page.errors, []);
});

// The same hand motion counts the same at every device pixel ratio, free
// and captured alike: one unit a device pixel.
play('ratio', async (browser, url) => {
  await Promise.all([1, 1.5, 2].map(async (deviceScaleFactor) => {
    const page = await open(browser, url, small, { deviceScaleFactor });
    const what = `at device pixel ratio ${deviceScaleFactor}`;
    const css = (device) => device / deviceScaleFactor;
    await board(page, 240, 200);
    let at = await client(page, 240, 200);
    at = await nudge(page, at, 0, css(60));
    await untilfirst(page, 61, `free ${what}`);
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForFunction(() => document.pointerLockElement);
    at = await nudge(page, at, 0, css(120));
    await untilfirst(page, 181, `captured ${what}`);
    await page.close();
  }));
});

// A real Esc frees the mouse, as the browser has it, and does not end the
// game; only that one: the next Esc does. Real motion of the X pointer,
// captured, counts one unit a mickey. Just after such an Esc the browser
// refuses to capture the mouse again for a moment: a click then says that
// the capture comes in a moment, and it comes. An Esc before it comes stops
// it and is no key of the game's either.
play('escape', async (browser, url) => {
  const page = await open(browser, url, null);
  await board(page, 240, 200);
  await page.evaluate(() => {
    const status = document.getElementById('status');
    window.said_ = [];
    new MutationObserver(() => window.said_.push(status.textContent)).observe(status, { childList: true, subtree: true });
  });
  const says = (text) => page.waitForFunction((t) => document.getElementById('status').textContent.includes(t), text);
  xdo('mousemove', ...(await onscreen(page, ...(await client(page, 240, 200)))));
  xdo('click', 1);
  await page.waitForFunction(() => document.pointerLockElement);
  for (let i = 0; i < 10; i++)
    xdo('mousemove_relative', '--', 0, 10);
  await untilfirst(page, 101);
  xdo('key', 'Escape');
  await page.waitForFunction(() => !document.pointerLockElement);
  assert.match(await mouseline(page), /free/);
  await playing(page, 'the Esc');
  xdo('click', 1);
  await page.waitForFunction(() => document.pointerLockElement, null, { timeout: 5000 });
  assert.ok((await log(page, 'said')).some((t) => t.includes('in a moment')), 'the wait not said');
  assert.match(await mouseline(page), /captured/);
  xdo('key', 'Escape');
  await page.waitForFunction(() => !document.pointerLockElement);
  xdo('click', 1);
  await says('in a moment');
  xdo('key', 'Escape');
  await says('free');
  // Past the asks the click allowed.
  await page.waitForTimeout(3000);
  assert.equal(await captured(page), false, 'captured after the Esc that stopped it');
  await playing(page, 'an Esc, a click and an Esc');
  xdo('key', 'Escape');
  await farewell(page);
}, { headful: true });

// At the browser's zoom the same hand motion counts the same as without,
// free and captured: real motion of the X pointer, one unit a device pixel
// (within the CSS pixel that the page sees of it free).
play('zoom', async (browser, url) => {
  const page = await open(browser, url, null);
  await board(page, 240, 200);
  const corner = await onscreen(page, 0, 0);
  xdo('mousemove', corner[0] + 5, corner[1] + 5);
  xdo('click', 1);
  xdo('key', 'ctrl+plus');
  xdo('key', 'ctrl+plus');
  await page.waitForFunction(() => window.devicePixelRatio === 1.25);
  await settle(page);
  const [x, y] = await client(page, 240, 200);
  // The jump there is motion over the picture too: it is counted before
  // the strokes are.
  xdo('mousemove', corner[0] + Math.round(x * 1.25), corner[1] + Math.round(y * 1.25));
  const down = async (what) => {
    const before = await steadyfirst(page);
    for (let i = 0; i < 10; i++)
      xdo('mousemove_relative', '--', 0, 10);
    // A count that never gets there is told below, with what it was.
    await until(page, (p) => Math.abs(operands(p)[0] - before - 100) <= 2, `100 device pixels ${what} to count`)
      .catch(() => {});
    return (await steadyfirst(page)) - before;
  };
  const free = await down('free');
  assert.ok(Math.abs(free - 100) <= 2, `100 device pixels free counted ${free}`);
  xdo('click', 1);
  await page.waitForFunction(() => document.pointerLockElement);
  const held = await down('captured');
  assert.ok(Math.abs(held - 100) <= 2, `100 device pixels captured counted ${held}`);
}, { headful: true });

// Each left click in the column turns the next label yellow, round to the
// first; a left click in the middle does nothing.
play('column', async (browser, url) => {
  const page = await open(browser, url);
  let pic = await board(page);
  assert.deepEqual(yellowlabels(pic), [0]);
  for (const next of [1, 2, 3, 0]) {
    await click(page, column);
    pic = await until(page, (p) => yellowlabels(p)[0] === next, `label ${next} in yellow`);
    assert.deepEqual(yellowlabels(pic), [next]);
  }
  await click(page, middle);
  await settle(page);
  assert.deepEqual(yellowlabels(await picture(page)), [0]);
});

// A right click anywhere takes the next ground colour, and the page's own
// menu never opens over the canvas.
play('ground', async (browser, url) => {
  const page = await open(browser, url);
  await board(page);
  await page.evaluate(() => {
    window.menus_ = [];
    window.addEventListener('contextmenu', (e) => window.menus_.push(e.defaultPrevented));
  });
  await click(page, middle, 'right');
  await until(page, (p) => pixel(p, 5, 5) === BLUE, 'a blue ground');
  await click(page, column, 'right');
  const pic = await until(page, (p) => pixel(p, 5, 5) === GREEN, 'a green ground');
  assert.deepEqual(yellowlabels(pic), [0], 'a right click is no left click');
  assert.deepEqual(await log(page, 'menus'), [true, true]);
});

// A left click on the right half beeps, a square wave at 8000 Hz for about
// 100 ms, and hands the mouse to the other number; a click in the column
// is silent, and so is everything with the page's sound off.
play('beep', async (browser, url) => {
  const page = await open(browser, url, large);
  await board(page);
  await click(page, column);
  await settle(page);
  assert.deepEqual(await log(page, 'tones'), []);
  await click(page, righthalf);
  await page.waitForFunction(() => window.tones_.length === 1 && window.tones_[0].stop);
  const [tone] = await log(page, 'tones');
  assert.equal(tone.type, 'square');
  assert.equal(tone.hz, 8000);
  assert.ok(tone.stop - tone.start >= 95 && tone.stop - tone.start < 400, `${tone.stop - tone.start} ms`);
  assert.ok(tone.to - tone.from > 0.05, `${tone.to - tone.from} s played`);
  let pic = await picture(page);
  const first = shape(pic, YELLOW, ...firstbox), second = shape(pic, YELLOW, ...secondbox);
  let at = await client(page, 500, 400);
  at = await nudge(page, at, 0, 20);
  pic = await until(page, (p) => shape(p, YELLOW, ...secondbox) !== second, 'the second number to change');
  assert.equal(shape(pic, YELLOW, ...firstbox), first, 'the first number changed');
  // With the sound off the switch is silent; on again, it beeps.
  await release(page);
  await page.click('#sound');
  assert.equal(await page.textContent('#sound'), 'Sound: off');
  await click(page, righthalf);
  await settle(page);
  assert.equal((await log(page, 'tones')).filter((t) => t.hz).length, 1, 'a beep with the sound off');
  await release(page);
  await page.click('#sound');
  await click(page, righthalf);
  await page.waitForFunction(() => window.tones_.length === 2);
  assert.deepEqual(page.errors, []);
});

// The sound choice is kept across "Play again" and reloads where the
// browser keeps anything for the page; where it keeps nothing, the sound
// is on at each start and its button works all the same.
play('soundkept', async (browser, url, t) => {
  const page = await open(browser, url, large);
  const sound = () => page.evaluate(() => [document.getElementById('sound').textContent, document.getElementById('sound').getAttribute('aria-pressed')]);
  await page.click('#sound');
  await page.reload();
  assert.deepEqual(await sound(), ['Sound: off', 'false'], 'after a reload');
  await board(page);
  await click(page, righthalf);
  await settle(page);
  assert.deepEqual((await log(page, 'tones')).filter((tone) => tone.hz), [], 'a beep with the sound kept off');
  await release(page);
  await page.keyboard.press('q');
  await farewell(page);
  await page.click('#again');
  await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, 'the title again');
  assert.deepEqual(await sound(), ['Sound: off', 'false'], 'after Play again');
  await page.click('#sound');
  await page.reload();
  assert.deepEqual(await sound(), ['Sound: on', 'true'], 'on again after a reload');
  assert.deepEqual(page.errors, []);
  const other = await open(await nostorage(t), url);
  await other.waitForFunction(() => document.getElementById('status').textContent.includes('free'));
  await other.click('#sound');
  assert.equal(await other.textContent('#sound'), 'Sound: off', 'the button without storage');
  await other.reload();
  assert.equal(await other.textContent('#sound'), 'Sound: on', 'the sound without storage');
  assert.deepEqual(other.errors, []);
});

// A lone modifier is no key; any other key ends the game, the screen goes
// dark and the page shows the farewell line, and "Play again" brings the
// title back. Tab moves between the page's buttons, and Enter or Space
// presses the one it is on, as on any page.
play('keys', async (browser, url) => {
  const page = await open(browser, url);
  await board(page);
  for (const key of ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'Control+Equal', 'Control+Minus', 'Control+0',
    'Alt+Enter', 'Meta+q', 'F11'])
    await page.keyboard.press(key);
  await playing(page, 'a modifier or F11');
  const focus = () => page.evaluate(() => document.activeElement.id);
  await page.keyboard.press('Tab');
  assert.equal(await focus(), 'fullscreen');
  await page.keyboard.press('Tab');
  assert.equal(await focus(), 'sound');
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#sound'), 'Sound: off');
  await page.keyboard.press('Space');
  assert.equal(await page.textContent('#sound'), 'Sound: on');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focus(), 'fullscreen');
  await playing(page, 'Tab, Enter or Space');
  await page.keyboard.press('q');
  await farewell(page);
  assert.equal(count(await picture(page), BLACK), WIDTH * HEIGHT, 'the screen dark');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor), 'auto');
  assert.deepEqual(page.errors, []);
  await page.click('#again');
  await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, 'the title again');
  assert.equal(await output(page), '');
});

// The browser's own keys, pressed for real, do what the browser does with
// them (zoom, fullscreen) and leave the game running, and so do the
// desktop's volume and media keys, which the page leaves as they are; a
// plain key then ends it.
play('browserkeys', async (browser, url) => {
  const page = await open(browser, url, null);
  await board(page, 240, 200);
  xdo('mousemove', ...(await onscreen(page, 5, 5)));
  xdo('click', 1);
  await page.evaluate(() => {
    window.keys_ = [];
    window.addEventListener('keydown', (e) => window.keys_.push(`${e.key} ${e.defaultPrevented}`));
  });
  const desktop = ['XF86AudioRaiseVolume', 'XF86AudioLowerVolume', 'XF86AudioMute', 'XF86AudioPlay', 'XF86AudioNext',
    'XF86AudioPrev', 'XF86AudioStop'];
  for (const key of desktop)
    xdo('key', key);
  await playing(page, 'a volume or media key');
  assert.deepEqual(await log(page, 'keys'), ['AudioVolumeUp', 'AudioVolumeDown', 'AudioVolumeMute', 'MediaPlayPause',
    'MediaTrackNext', 'MediaTrackPrevious', 'MediaStop'].map((k) => `${k} false`));
  const zoom = () => page.evaluate(() => window.devicePixelRatio);
  const before = await zoom();
  xdo('key', 'ctrl+plus');
  await page.waitForFunction((r) => window.devicePixelRatio > r, before);
  xdo('key', 'ctrl+minus');
  await page.waitForFunction((r) => window.devicePixelRatio === r, before);
  xdo('key', 'F11');
  await page.waitForFunction(() => window.innerHeight === screen.height);
  xdo('key', 'F11');
  await page.waitForFunction(() => window.innerHeight < screen.height);
  xdo('key', 'alt+Return');
  await playing(page, 'a key of the browser\'s');
  xdo('key', 'q');
  await farewell(page);
}, { headful: true });

// On a phone: a one-finger drag is motion, one CSS pixel a mickey; a tap
// is a left click where it lands, a two-finger tap a right click; a pinch
// is neither and zooms nothing, nor does a drag scroll the page; "End
// game" is a key. The page tells how to play by touch.
play('touch', async (browser, url) => {
  const page = await open(browser, url, { width: 390, height: 844 }, { deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const fingers = await page.context().newCDPSession(page);
  const touch = (type, ...points) => fingers.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y]) => ({ x, y })) });
  await until(page, isboard, 'the board', 15000);
  const shown = (selector) => page.evaluate((s) => [...document.querySelectorAll(s)].some((e) => e.offsetParent), selector);
  assert.ok(await shown('.touchonly') && !(await shown('.mouseonly')), 'the how-to for touch');
  // A page long enough to scroll, were the drag to do it.
  await page.addStyleTag({ content: 'body { padding-bottom: 150vh; }' });
  let at = await client(page, 240, 200);
  await touch('touchStart', at);
  for (let i = 1; i <= 50; i++)
    await touch('touchMove', [at[0], at[1] + 2 * i]);
  await touch('touchEnd');
  await untilfirst(page, 101);
  assert.deepEqual(await page.evaluate(() => [scrollY, visualViewport.scale]), [0, 1], 'the drag scrolled');
  await touch('touchStart', at, [at[0] + 40, at[1]]);
  for (let i = 1; i <= 10; i++)
    await touch('touchMove', [at[0] - 5 * i, at[1]], [at[0] + 40 + 5 * i, at[1]]);
  await touch('touchEnd');
  await settle(page);
  assert.deepEqual(await page.evaluate(() => [scrollY, visualViewport.scale]), [0, 1], 'the pinch zoomed');
  assert.deepEqual(yellowlabels(await picture(page)), [0], 'the pinch was a click');
  assert.equal(pixel(await picture(page), 5, 5), BLACK, 'the pinch was a click');
  await page.touchscreen.tap(...(await client(page, ...column)));
  await until(page, (p) => yellowlabels(p)[0] === 1, 'the next label in yellow');
  await page.touchscreen.tap(...(await client(page, ...righthalf)));
  await page.waitForFunction(() => window.tones_.length === 1 && window.tones_[0].stop);
  at = await client(page, 400, 200);
  await touch('touchStart', at);
  for (let i = 1; i <= 10; i++)
    await touch('touchMove', [at[0], at[1] + 2 * i]);
  await touch('touchEnd');
  await until(page, (p) => operands(p)[1] === 20, 'the second operand 20');
  at = await client(page, ...middle);
  await touch('touchStart', at, [at[0] + 30, at[1] + 30]);
  await touch('touchEnd');
  await until(page, (p) => pixel(p, 5, 5) === BLUE, 'a blue ground');
  assert.deepEqual(yellowlabels(await picture(page)), [1], 'the two-finger tap was a left click');
  await page.click('#end');
  await farewell(page);
  assert.deepEqual(page.errors, []);
});

// Which how-to shows: a touch screen's rows on a phone (the touch case),
// and where a mouse is at hand too, a touch screen's laptop used with one,
// the mouse's rows and the line about its capture as well.
play('touchlaptop', async (browser, url) => {
  const page = await open(browser, url, large, { hasTouch: true });
  await board(page, 240, 200);
  const shown = (selector) => page.evaluate((s) => [...document.querySelectorAll(s)].every((e) => e.offsetParent), selector);
  assert.ok(await shown('.mouseonly'), 'the how-to for the mouse');
  assert.ok(await shown('.touchonly'), 'the how-to for touch');
  assert.match(await mouseline(page), /free.*click/);
  assert.ok(await shown('#end'), 'End game');
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => document.pointerLockElement);
  assert.match(await mouseline(page), /captured.*Esc/);
  await page.touchscreen.tap(...(await client(page, ...column)));
  await until(page, (p) => yellowlabels(p)[0] === 1, 'the tap counted');
  assert.deepEqual(page.errors, []);
});

// On a phone every button is a finger's target, 44 CSS px high. Held
// sideways the picture takes the height and most of the screen, the how-to
// folded beside it; upright it stays open below. In fullscreen End game
// stays at hand.
play('phone', async (browser, url) => {
  const phone = { deviceScaleFactor: 3, hasTouch: true, isMobile: true };
  const page = await open(browser, url, { width: 844, height: 390 }, phone);
  await until(page, isboard, 'the board', 15000);
  const targets = (tab) => tab.evaluate(() => [...document.querySelectorAll('button, summary')]
    .filter((e) => e.offsetParent).map((e) => [e.id || e.textContent, e.getBoundingClientRect().height]));
  const small = async (tab, what) => {
    const found = await targets(tab);
    assert.ok(found.length >= 4, `${what}: ${JSON.stringify(found)}`);
    assert.deepEqual(found.filter(([, h]) => h < 44), [], `${what}: targets under 44 px`);
  };
  await small(page, 'sideways');
  const share = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return [r.width * r.height / (innerWidth * innerHeight), r.height / innerHeight];
  });
  assert.ok(share[0] > 0.55 && share[1] > 0.99, `the picture: ${share[0]} of the screen, ${share[1]} of its height`);
  assert.equal(await page.evaluate(() => document.getElementById('more').open), false, 'the how-to open sideways');
  await page.tap('#more summary');
  assert.ok(await page.evaluate(() => document.querySelector('.touchonly').offsetParent), 'the how-to unfolded');
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement);
  await settle(page);
  const end = await page.evaluate(() => {
    const e = document.getElementById('end'), r = e.getBoundingClientRect();
    return document.fullscreenElement.contains(e) && r.top >= 0 && r.bottom <= innerHeight && r.height >= 44;
  });
  assert.ok(end, 'End game out of reach in fullscreen');
  await page.tap('#end');
  await farewell(page);
  const upright = await open(browser, url, { width: 390, height: 844 }, phone);
  await until(upright, isboard, 'the board upright', 15000);
  assert.equal(await upright.evaluate(() => document.getElementById('more').open), true, 'the how-to folded upright');
  await small(upright, 'upright');
  assert.deepEqual([...page.errors, ...upright.errors], []);
});

// The picture has a name and a description for a screen reader, and it
// stands still as the page loads and fits it: no layout shift at all, on
// a desktop and on a phone.
play('steady', async (browser, url) => {
  const views = [[large, {}], [{ width: 390, height: 844 }, { deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
    [{ width: 1366, height: 768 }, {}]];
  for (const [viewport, options] of views) {
    const page = await browser.newPage({ viewport, ...options });
    await page.addInitScript(() => {
      window.shifts_ = [];
      new PerformanceObserver((list) => window.shifts_.push(...list.getEntries().map((e) => e.value)))
        .observe({ type: 'layout-shift', buffered: true });
    });
    await page.addInitScript(watch);
    await page.goto(url);
    await until(page, isboard, 'the board', 15000);
    await settle(page);
    assert.deepEqual(await log(page, 'shifts'), [], `layout shifts at ${viewport.width}x${viewport.height}`);
    const tree = await (await page.context().newCDPSession(page)).send('Accessibility.getFullAXTree');
    const picture = tree.nodes.find((n) => n.role?.value === 'image');
    assert.equal(picture?.name?.value, 'The game\'s screen');
    assert.match(picture?.description?.value ?? '', /operations.*numbers/);
    await page.close();
  }
});

// The fullscreen button: the picture fills the room the same way, all of
// the browser's window. A real Esc leaves fullscreen, as the browser has
// it, and is no key of the game's.
play('fullscreen', async (browser, url) => {
  const page = await open(browser, url, null);
  await board(page, 240, 200);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('play'));
  await page.waitForFunction(() => document.getElementById('stage').getBoundingClientRect().height === innerHeight);
  await settle(page);
  const fit = await fitting(page);
  assert.ok(fit.cover >= 0.99 && fit.offgrid < 0.05, JSON.stringify(fit));
  xdo('mousemove', ...(await onscreen(page, 5, 5)));
  xdo('key', 'Escape');
  await page.waitForFunction(() => !document.fullscreenElement);
  await playing(page, 'the Esc');
}, { headful: true });

// Frames only when something changed, never two in one animation frame:
// idle on the board the page shows nothing and asks for nothing.
play('frames', async (browser, url) => {
  const page = await open(browser, url, large);
  await board(page);
  await settle(page);
  const before = [(await log(page, 'frames')).length, (await log(page, 'ticks')).length];
  await page.waitForTimeout(2000);
  assert.deepEqual([(await log(page, 'frames')).length, (await log(page, 'ticks')).length], before);
  let at = await client(page, 400, 300);
  for (let i = 0; i < 5; i++)
    at = await nudge(page, at, 30, 30 * (i % 2 ? -1 : 1));
  await settle(page);
  const shown = (await log(page, 'frames')).slice(before[0]);
  const ticks = await log(page, 'ticks');
  assert.ok(shown.length > 10, `${shown.length} frames for the motion`);
  for (let i = 1; i < shown.length; i++)
    assert.ok(ticks.some((t) => t > shown[i - 1].t && t <= shown[i].t), `frames ${i - 1} and ${i} in one animation frame`);
});

// While the files arrive the page says so; where the game can't start it
// says why, in words, and nothing is left uncaught: a file missing or lost
// on the way (the connection reset or cut, the network gone), no
// WebAssembly, the page opened from a file, no script at all.
play('failures', async (browser, url) => {
  const status = (page) => page.textContent('#status');
  let page = await open(browser, 'about:blank');
  let arrive;
  const held = new Promise((resolve) => { arrive = resolve; });
  await page.route('**/*.wasm', async (route) => {
    await held;
    await route.continue();
  });
  await page.goto(url);
  assert.match(await status(page), /Loading/);
  await page.evaluate(() => document.getElementById('end').click());
  arrive();
  await page.waitForFunction(() => !document.getElementById('status').textContent.includes('Loading'));
  assert.match(await status(page), /The mouse is free/);
  await until(page, isboard, 'the board');
  await playing(page, 'End game pressed while loading');
  assert.deepEqual(page.errors, []);
  await page.close();
  const lost = [['missing', (r) => r.fulfill({ status: 404 })], ['reset', (r) => r.abort('connectionreset')],
    ['aborted', (r) => r.abort('aborted')], ['cut', (r) => r.abort('internetdisconnected')]];
  const cases = [
    ...lost.flatMap(([how, fault]) => [['the WebAssembly', '**/*.wasm'], ['the script', '**/tolvenix.*.js']].map(([file, pattern]) =>
      [`${file} ${how}`, (p) => p.route(pattern, fault), url, /files did not arrive/])),
    ['no WebAssembly', (p) => p.addInitScript(() => delete window.WebAssembly), url, /cannot run WebAssembly/],
    ['a file', () => {}, `file://${folder}/index.html`, /web server, not from a file/],
  ];
  for (const [what, setup, address, says] of cases) {
    page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await setup(page);
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('status').className === 'fail');
    assert.match(await status(page), says, what);
    assert.deepEqual(errors, [], what);
    await page.close();
  }
  const context = await browser.newContext({ javaScriptEnabled: false });
  page = await context.newPage();
  await page.goto(url);
  assert.match(await page.innerText('body'), /turn JavaScript on/);
  assert.doesNotMatch(await page.innerText('body'), /Loading/);
  await context.close();
});

// After one visit the page's files are kept: with the network cut, a
// reload still shows the title and the board. The page can be installed:
// its manifest names it and its icons, on a black ground.
play('offline', async (browser, url) => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await kept(page);
  const manifest = await (await page.request.get(url + 'manifest.webmanifest')).json();
  assert.equal(manifest.name, 'Tolvenix');
  assert.equal(manifest.background_color, '#000000');
  assert.equal(new URL(manifest.id, url).href, url, 'the app\'s id');
  assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'), 'a maskable icon');
  for (const icon of manifest.icons) {
    const image = await page.request.get(url + icon.src);
    const png = await image.body();
    assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
  }
  await context.setOffline(true);
  await page.addInitScript(watch);
  await page.reload();
  await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, 'the title offline');
  await until(page, isboard, 'the board offline');
  await context.close();
});

// A first visit fetches each file once, the service worker keeping what
// the page has just fetched; a reload asks about the page and gets no
// file again, and a later visit gets nothing at all.
play('bytes', async (browser, url) => {
  const context = await browser.newContext();
  const got = transfers(context);
  let page = await context.newPage();
  await page.goto(url);
  await kept(page);
  await page.waitForTimeout(1000);
  const first = take(got).requests;
  const names = first.filter((r) => r.bytes > 1000).map((r) => r.name);
  assert.deepEqual(names.filter((n, i) => names.indexOf(n) !== i), [], `fetched twice: ${JSON.stringify(first)}`);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('free'));
  await page.waitForTimeout(1000);
  const again = take(got);
  assert.ok(again.all < 1000 && again.game === 0, `a reload: ${JSON.stringify(again.requests)}`);
  await page.close();
  page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('free'));
  await page.waitForTimeout(1000);
  const later = take(got);
  assert.equal(later.game, 0, `a later visit: ${JSON.stringify(later.requests)}`);
  await context.close();
});

// Where the canvas can't be drawn on, the game says so below it.
play('nocanvas', async (browser, url) => {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    HTMLCanvasElement.prototype.getContext = () => null;
  });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('output').textContent.split('\n').length > 2);
  assert.equal(await output(page),
    'Graphics error: Graphics hardware not detected\nI\'m sorry, the Tolvenix game needs EGA video.\n');
});
