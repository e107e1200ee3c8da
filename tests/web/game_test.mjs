// The browser version played in Chromium, headless unless a case needs a
// real window, one behaviour a case:
//   node game_test.mjs <folder of the built page> <glyphs program> <case>

import assert from 'node:assert/strict';
import {
  EGA, BLACK, BLUE, GREEN, DARKGRAY, YELLOW, WHITE, WIDTH, HEIGHT,
  board, box, client, count, glyphs, isboard, log, onscreen, open, picture, pixel, readnumber, run, shape, until, xdo,
} from './harness.mjs';

const known = glyphs(process.argv[3]);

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

// Long enough for the game to have drawn whatever an event brought.
function settle(page) {
  return page.waitForTimeout(300);
}

async function output(page) {
  return page.textContent('#output');
}

async function mouseline(page) {
  return page.textContent('#mouse');
}

const cases = {
  // The fan: the line to bottom pixel x in colour x mod 16, colour 0 showing
  // the dark grey ground, inside a white border; then the board five
  // seconds after the title first showed.
  async title(browser, url) {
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
    // The pause runs from the drawing, and on a busy machine the title's first
    // frame can reach the canvas a few hundred milliseconds after it; the
    // exact 5000 ms is the headless machine's to check, on its virtual clock.
    assert.ok(boardat - title >= 4500 && boardat - title < 6500, `board ${boardat - title} ms after the title`);
    assert.deepEqual(page.errors, []);
  },

  // The canvas at the largest whole scale that fits above the output,
  // centred, pixels sharp, the page's cursor hidden over it; the driver's
  // pointer drawn where the page's is, in game pixels at any scale.
  async page(browser, url) {
    for (const [viewport, scale] of [[small, 1], [large, 2], [{ width: 2000, height: 1600 }, 3]]) {
      const page = await open(browser, url, viewport);
      let pic = await board(page, 200, 150);
      const b = await box(page);
      assert.equal(b.width, WIDTH * scale);
      assert.equal(b.height, HEIGHT * scale);
      assert.ok(Math.abs(2 * b.left + b.width - viewport.width) <= 1, 'centred across');
      const below = await page.evaluate(() => document.getElementById('output').getBoundingClientRect());
      assert.ok(below.top >= b.top + b.height && below.bottom <= viewport.height, 'the output below it');
      const style = await page.evaluate(() => {
        const s = getComputedStyle(document.getElementById('screen'));
        return [s.imageRendering, s.cursor];
      });
      assert.deepEqual(style, ['pixelated', 'none']);
      // The arrow's black tip at the pointer, white inside it.
      assert.equal(pixel(pic, 200, 150), BLACK);
      assert.equal(pixel(pic, 201, 152), WHITE);
      await page.mouse.move(...(await client(page, 100, 350)));
      pic = await until(page, (p) => pixel(p, 101, 352) === WHITE, 'the pointer at 100,350');
      assert.equal(pixel(pic, 201, 152), BLACK, 'the pointer gone from where it was');
      await page.close();
    }
    // Too small for 1x: the picture shrinks, 4:3, smoothed.
    const page = await open(browser, url, { width: 500, height: 400 });
    await until(page, (p) => pixel(p, 5, 5) === DARKGRAY, 'the title');
    const b = await box(page);
    assert.ok(b.width <= 500 && b.top + b.height <= 400 && Math.abs(b.width * 3 - b.height * 4) < 1, 'fits, 4:3');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).imageRendering), 'auto');
  },

  // The mouse free: the game's pointer where the page's is, its motion
  // counted one CSS pixel a mickey at every device pixel ratio, sideways
  // changing no number; the way round outside the canvas and a change of the
  // page's size count nothing.
  async free(browser, url) {
    await Promise.all([1, 1.25, 1.5, 2].map(async (deviceScaleFactor) => {
      const page = await open(browser, url, small, { deviceScaleFactor });
      const what = `at device pixel ratio ${deviceScaleFactor}`;
      await board(page, 240, 200);
      assert.match(await mouseline(page), /free.*click/, what);
      let at = await client(page, 240, 200);
      at = await nudge(page, at, 60, 0);
      at = await nudge(page, at, 0, 37);
      await untilfirst(page, 38, what);
      at = await nudge(page, at, 0, -50);
      await untilfirst(page, -12, what);
      const b = await box(page);
      at = await nudge(page, at, Math.floor(b.left) - at[0] - 2, 0);
      at = await nudge(page, at, 0, 150, 10);
      at = await nudge(page, at, 0, -300, 10);
      at = await nudge(page, at, 0, 150, 10);
      at = await nudge(page, at, 5, 0);
      await settle(page);
      assert.deepEqual(operands(await picture(page)), [-12, null], `round outside ${what}`);
      await page.setViewportSize(large);
      await settle(page);
      assert.deepEqual(operands(await picture(page)), [-12, null], `a resize ${what}`);
      await nudge(page, at, 0, 2);
      await untilfirst(page, -10, what);
      assert.equal(await captured(page), false);
      await page.close();
    }));
  },

  // The first click on the canvas captures the mouse and is the game's click
  // where it lands. Captured, the mouse's own motion counts, one unit a
  // mickey however far past the picture's edge it goes, and moves the game's
  // pointer, which stops at the edge.
  async capture(browser, url) {
    const page = await open(browser, url, small);
    await board(page, column[0], column[1]);
    await page.mouse.down();
    await page.mouse.up();
    await until(page, (p) => yellowlabels(p)[0] === 1, 'the click counted');
    await page.waitForFunction(() => document.pointerLockElement);
    assert.match(await mouseline(page), /captured.*Esc/);
    let at = await client(page, ...column);
    at = await nudge(page, at, 0, 2000, 10);
    let pic = await untilfirst(page, 2001);
    assert.equal(pixel(pic, column[0], HEIGHT - 1), BLACK, 'the pointer on the last row');
    at = await nudge(page, at, 0, -10);
    pic = await untilfirst(page, 1991);
    assert.equal(pixel(pic, column[0], HEIGHT - 6), BLACK, 'the pointer 5 rows up');
    assert.equal(pixel(pic, column[0] + 1, HEIGHT - 4), WHITE);
    at = await nudge(page, at, 0, -1990, 10);
    await untilfirst(page, 1);
    at = await nudge(page, at, 0, 3);
    await untilfirst(page, 4);
    await nudge(page, at, 0, -1);
    await untilfirst(page, 3);
    assert.deepEqual(page.errors, []);
  },

  // A real Esc frees the mouse, as the browser has it, and does not end the
  // game; only that one: the next Esc does. Real motion of the X pointer,
  // captured, counts one unit a mickey.
  async escape(browser, url) {
    const page = await open(browser, url, null);
    await board(page, 240, 200);
    xdo('mousemove', ...(await onscreen(page, ...(await client(page, 240, 200)))));
    xdo('click', 1);
    await page.waitForFunction(() => document.pointerLockElement);
    for (let i = 0; i < 10; i++)
      xdo('mousemove_relative', '--', 0, 10);
    await untilfirst(page, 101);
    xdo('key', 'Escape');
    await page.waitForFunction(() => !document.pointerLockElement);
    assert.match(await mouseline(page), /free/);
    await settle(page);
    assert.equal(await output(page), '', 'the Esc ended the game');
    assert.ok(isboard(await picture(page)));
    xdo('key', 'Escape');
    await page.waitForFunction(() => document.getElementById('output').textContent !== '');
    assert.equal(await output(page), 'Thanks for playing Tolvenix!\n');
  },

  // Each left click in the column turns the next label yellow, round to the
  // first; a left click in the middle does nothing.
  async column(browser, url) {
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
  },

  // A right click anywhere takes the next ground colour, and the page's own
  // menu never opens over the canvas.
  async ground(browser, url) {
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
  },

  // A left click on the right half beeps, a square wave at 8000 Hz for about
  // 100 ms, and hands the mouse to the other number; a click in the column
  // is silent.
  async beep(browser, url) {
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
    assert.deepEqual(page.errors, []);
  },

  // A lone modifier is no key; any other key ends the game, the screen goes
  // dark and the page shows the farewell line.
  async keys(browser, url) {
    const page = await open(browser, url);
    await board(page);
    for (const key of ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock'])
      await page.keyboard.press(key);
    await settle(page);
    assert.ok(isboard(await picture(page)), 'a modifier ended the game');
    assert.equal(await output(page), '');
    await page.keyboard.press('q');
    await page.waitForFunction(() => document.getElementById('output').textContent !== '');
    assert.equal(await output(page), 'Thanks for playing Tolvenix!\n');
    assert.equal(count(await picture(page), BLACK), WIDTH * HEIGHT, 'the screen dark');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor), 'auto');
    assert.deepEqual(page.errors, []);
  },

  // The browser's own keys, pressed for real, do what the browser does with
  // them (zoom, fullscreen) and leave the game running; a plain key then
  // ends it.
  async browserkeys(browser, url) {
    const page = await open(browser, url, null);
    await board(page, 240, 200);
    xdo('mousemove', ...(await onscreen(page, 5, 5)));
    xdo('click', 1);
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
    await settle(page);
    assert.equal(await output(page), '', 'a key of the browser\'s ended the game');
    assert.ok(isboard(await picture(page)));
    xdo('key', 'q');
    await page.waitForFunction(() => document.getElementById('output').textContent !== '');
    assert.equal(await output(page), 'Thanks for playing Tolvenix!\n');
  },

  // Frames only when something changed, never two in one animation frame:
  // idle on the board the page shows nothing and asks for nothing.
  async frames(browser, url) {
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
  },

  // Where the canvas can't be drawn on, the game says so below it.
  async nocanvas(browser, url) {
    const page = await browser.newPage();
    await page.addInitScript(() => {
      HTMLCanvasElement.prototype.getContext = () => null;
    });
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('output').textContent.split('\n').length > 2);
    assert.equal(await output(page),
      'Graphics error: Graphics hardware not detected\nI\'m sorry, the Tolvenix game needs EGA video.\n');
  },
};

// The cases that need a real window, and those that need a window manager too.
const where = { escape: 'display', browserkeys: 'desktop' };

const name = process.argv[4];
if (!cases[name]) {
  console.error(`no case ${name}; cases: ${Object.keys(cases).join(' ')}`);
  process.exit(2);
}
run(cases[name], where[name]);
