// The page's side of the browser host: the canvas, the mouse and the touch
// screen, the sleeps that the game's waits become, and the speaker on Web
// Audio.
//
// The game's picture goes to a canvas of its own, 640x480; the page's canvas
// shows it filling the element it stands in, 4:3, in device pixels. At a
// whole scale each game pixel is a square of device pixels; between whole
// scales the picture is scaled by nearest neighbour to the next whole scale
// up and from there smoothly down, so that every game pixel keeps the same
// width and only its edges blend.
//
// The mouse is free or captured, its motion counted one device pixel a
// mickey either way, whatever the device pixel ratio and the zoom. Free, the
// page's pointer is the game's while it is over the canvas (or drags from
// it), nothing counted for a way round outside. The first click on the
// canvas captures it (Pointer Lock, which a page may ask for only in answer
// to a click): the mouse's own motion is counted then and moves the game's
// pointer, which stops at the picture's edges. Esc frees it, as browsers do.
// The page hears of each change through Module.onmouse: 'free', 'soon' while
// the browser keeps the capture waiting, 'captured', or 'none' once the
// game's screen has closed.

mergeInto(LibraryManager.library, {
  $web__deps: ['webunlock'],
  $web: {
    canvas: null,     // on the page
    view: null,       // its context
    source: null,     // the game's picture
    context: null,    // its context
    between: null,    // the picture at the next whole scale up, when the size shown is none
    watch: null,      // keeps the page's canvas fitted to its element
    wake: null,       // resumes the sleeping game
    timer: 0,
    frameasked: false,
    ticked: false,    // an animation frame came, not yet used for a frame
    audio: null,
    tone: null,

    resume: function () {
      var wake = web.wake;
      if (!wake) return;
      web.wake = null;
      clearTimeout(web.timer);
      wake();
    },

    tick: function () {
      web.frameasked = false;
      web.ticked = true;
      web.resume();
    },

    nomenu: function (e) {
      e.preventDefault();
    },

    width: 0,         // of the game's picture
    height: 0,
    last: null,       // the page's pointer, client CSS pixels, while the game's is under it
    captured: false,
    raw: true,        // unadjusted motion asked for, until the browser says it has none
    asking: 0,        // asks made for the capture that is on the way, 0 when none is
    failed: null,     // what a pointerlockerror means, for a browser whose ask gives no promise
    again: 0,         // the timer of the next ask
    perunit: 1,       // CSS pixels in a unit of the mouse's own motion
    stretch: null,    // free motion measured at the present zoom
    touch: null,      // the gesture of the fingers on the picture
    slop: 8,          // CSS pixels a finger may stray in a tap

    announce: function (state) {
      if (Module['onmouse']) Module['onmouse'](state);
    },

    // Client CSS pixels to game pixels, as fractions.
    togame: function (x, y) {
      var r = web.canvas.getBoundingClientRect();
      return [(x - r.left) * web.width / r.width, (y - r.top) * web.height / r.height];
    },

    over: function (x, y) {
      var r = web.canvas.getBoundingClientRect();
      return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    },

    // The free mouse at client (x, y); held: a button is down, the drag goes
    // on beyond the canvas.
    follow: function (x, y, held) {
      if (!web.over(x, y) && !held) {
        if (web.last) _webaway();
        web.last = null;
        return;
      }
      var g = web.togame(x, y), last = web.last || [x, y], ratio = window.devicePixelRatio || 1;
      web.last = [x, y];
      _webfree((x - last[0]) * ratio, (y - last[1]) * ratio, g[0], g[1]);
    },

    // The mouse's own motion comes in the browser's unit for it, not always
    // the CSS pixel: Chromium's is the screen's pixel, whatever the zoom.
    // Free motion comes in both, so it tells how many CSS pixels the unit
    // is, measured afresh at each zoom. Moves the browser makes up when the
    // page changes under a pointer at rest carry none of the unit.
    measure: function (e) {
      var ratio = window.devicePixelRatio || 1, s = web.stretch;
      if (!web.last || (!e.movementX && !e.movementY)) return;
      if (!s || s.ratio !== ratio) s = web.stretch = { ratio: ratio, units: 0, css: 0 };
      s.units += Math.abs(e.movementX) + Math.abs(e.movementY);
      s.css += Math.abs(e.clientX - web.last[0]) + Math.abs(e.clientY - web.last[1]);
      if (s.units >= 20) web.perunit = s.css / s.units;
    },

    onmove: function (e) {
      var scale = web.perunit * (window.devicePixelRatio || 1);
      if (web.captured) {
        _webmickeys(e.movementX * scale, e.movementY * scale);
        return;
      }
      web.measure(e);
      web.follow(e.clientX, e.clientY, e.buttons & 3);
    },

    // Left and right only; a press counts on the canvas, a release anywhere.
    // A press does nothing else there: no selection, no focus moving.
    onpress: function (e) {
      if (e.button !== 0 && e.button !== 2) return;
      e.preventDefault();
      _webunlock();
      if (!web.captured) web.follow(e.clientX, e.clientY, true);
      _webbutton(e.button / 2, 1);
      if (!web.captured && !web.asking) web.capture();
    },

    onrelease: function (e) {
      if (e.button !== 0 && e.button !== 2) return;
      if (!web.captured) web.follow(e.clientX, e.clientY, true);
      _webbutton(e.button / 2, 0);
    },

    // Just after the player has freed the mouse a browser refuses to capture
    // it again for a moment (Chromium for 1.25 s), and too many asks in a
    // short while it refuses too: the capture is asked for again a few
    // times, each wait twice the one before, while the click still allows
    // it (5 s).
    tries: 5,
    capture: function () {
      web.asking = 1;
      web.ask();
    },

    // Raw motion where the browser gives it, else the pointer's own.
    ask: function () {
      var canvas = web.canvas, asked;
      var failed = function (e) {
        if (web.canvas !== canvas || !web.asking) return;
        if (e && e.name === 'NotSupportedError' && web.raw) {
          web.raw = false;
          web.ask();
        } else if (web.asking < web.tries) {
          web.announce('soon');
          web.again = setTimeout(web.ask, 125 << web.asking++);
        } else {
          web.stopasking();
        }
      };
      web.failed = null;
      try {
        asked = canvas.requestPointerLock(web.raw ? { unadjustedMovement: true } : undefined);
      } catch (e) {
        failed({ name: 'NotSupportedError' });
        return;
      }
      if (asked && asked.then) asked.then(null, failed);
      else web.failed = failed;
    },

    stopasking: function () {
      clearTimeout(web.again);
      web.asking = 0;
      web.failed = null;
      web.announce(web.captured ? 'captured' : 'free');
    },

    onlockerror: function () {
      var failed = web.failed;
      web.failed = null;
      if (failed) failed();
    },

    onlock: function () {
      var captured = !!web.canvas && document.pointerLockElement === web.canvas;
      if (captured === web.captured) return;
      web.captured = captured;
      web.last = null;
      _webaway();
      web.stopasking();
    },

    onblur: function () {
      web.last = null;
      web.touch = null;
      _webletgo();
    },

    // Fingers on the picture. One that drags is the free mouse, the game's
    // pointer under it; one that lifts where it landed is a left click
    // there, and two so a right click where the first landed. Motion within
    // the slop waits, so that a tap moves nothing; past it, all of it
    // counts. The page neither scrolls nor zooms meanwhile.
    ontouch: function (e) {
      e.preventDefault();
      var t = web.touch, i, f;
      if (e.type === 'touchstart') {
        _webunlock();
        if (!t) {
          f = e.changedTouches[0];
          t = web.touch = { id: f.identifier, at: [f.clientX, f.clientY], from: {}, fingers: 0, strayed: false };
          var g = web.togame(f.clientX, f.clientY);
          _webfree(0, 0, g[0], g[1]);
        }
        for (i = 0; i < e.changedTouches.length; i++)
          t.from[e.changedTouches[i].identifier] = [e.changedTouches[i].clientX, e.changedTouches[i].clientY];
        t.fingers = Math.max(t.fingers, e.touches.length);
        return;
      }
      if (!t) return;
      for (i = 0; i < e.changedTouches.length; i++) {
        f = e.changedTouches[i];
        var from = t.from[f.identifier];
        if (from && Math.hypot(f.clientX - from[0], f.clientY - from[1]) > web.slop) t.strayed = true;
        if (f.identifier === t.id && t.fingers === 1 && t.strayed) {
          var to = web.togame(f.clientX, f.clientY);
          _webfree(f.clientX - t.at[0], f.clientY - t.at[1], to[0], to[1]);
          t.at = [f.clientX, f.clientY];
        }
      }
      if (e.touches.length) return;
      web.touch = null;
      if (e.type === 'touchend' && !t.strayed) {
        var first = t.from[t.id];
        web.click(t.fingers > 1 ? 1 : 0, web.togame(first[0], first[1]));
      }
    },

    // A click a finger made: held long enough for the game to see it.
    click: function (button, at) {
      _webfree(0, 0, at[0], at[1]);
      _webbutton(button, 1);
      setTimeout(function () {
        _webbutton(button, 0);
      }, 50);
    },

    // The page's canvas as large as its element allows, 4:3, at whole device
    // pixels on both sides and on the device's pixel grid.
    fit: function () {
      var canvas = web.canvas, room = canvas.parentElement.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      var across = Math.floor(Math.min(room.width * ratio, room.height * ratio * 4 / 3) / 4) * 4;
      var w = Math.max(4, across), h = w * 3 / 4;
      var left = Math.round(room.left * ratio + (room.width * ratio - w) / 2) / ratio - room.left;
      var top = Math.round(room.top * ratio + (room.height * ratio - h) / 2) / ratio - room.top;
      canvas.style.left = left + 'px';
      canvas.style.top = top + 'px';
      canvas.style.width = w / ratio + 'px';
      canvas.style.height = h / ratio + 'px';
      if (canvas.width === w && canvas.height === h) return;
      canvas.width = w;
      canvas.height = h;
      var scale = Math.ceil(w / web.width);
      web.between = null;
      if (w % web.width) {
        web.between = document.createElement('canvas');
        web.between.width = web.width * scale;
        web.between.height = web.height * scale;
      }
      web.redraw(0, web.height);
    },

    // Rows top to top + count of the game's picture changed.
    redraw: function (top, count) {
      var view = web.view, canvas = web.canvas, between = web.between;
      if (!between) {
        var scale = canvas.width / web.width;
        view.imageSmoothingEnabled = false;
        view.drawImage(web.source, 0, top, web.width, count, 0, top * scale, canvas.width, count * scale);
        return;
      }
      var up = between.width / web.width, into = between.getContext('2d');
      into.imageSmoothingEnabled = false;
      into.drawImage(web.source, 0, top, web.width, count, 0, top * up, between.width, count * up);
      view.imageSmoothingEnabled = true;
      view.imageSmoothingQuality = 'low';
      view.drawImage(between, 0, 0, canvas.width, canvas.height);
    },

    listen: function (on) {
      var add = on ? 'addEventListener' : 'removeEventListener', canvas = web.canvas;
      canvas[add]('contextmenu', web.nomenu);
      canvas[add]('mousedown', web.onpress);
      window[add]('mouseup', web.onrelease);
      window[add]('mousemove', web.onmove);
      window[add]('blur', web.onblur);
      document[add]('pointerlockchange', web.onlock);
      document[add]('pointerlockerror', web.onlockerror);
      ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
        canvas[add](type, web.ontouch, { passive: false });
      });
    },
  },

  webopen__deps: ['$web'],
  webopen: function (selector, width, height) {
    var canvas = document.querySelector(UTF8ToString(selector));
    var source = document.createElement('canvas');
    var view = canvas && canvas.getContext && canvas.getContext('2d', { alpha: false });
    var context = source.getContext && source.getContext('2d', { alpha: false });
    if (!view || !context) return -1;
    source.width = width;
    source.height = height;
    canvas.style.cursor = 'none';
    web.canvas = canvas;
    web.view = view;
    web.source = source;
    web.context = context;
    web.width = width;
    web.height = height;
    web.fit();
    web.watch = new ResizeObserver(web.fit);
    web.watch.observe(canvas.parentElement);
    window.addEventListener('resize', web.fit);
    web.listen(true);
    web.announce('free');
    return 0;
  },

  // The screen goes dark as the window would close.
  webclose__deps: ['$web'],
  webclose: function () {
    var canvas = web.canvas;
    web.context.fillStyle = '#000';
    web.context.fillRect(0, 0, web.width, web.height);
    web.redraw(0, web.height);
    web.watch.disconnect();
    window.removeEventListener('resize', web.fit);
    canvas.style.cursor = '';
    web.listen(false);
    clearTimeout(web.again);
    web.asking = 0;
    if (document.pointerLockElement === canvas) document.exitPointerLock();
    web.canvas = web.view = web.source = web.context = web.between = web.watch = null;
    web.captured = false;
    web.last = web.touch = null;
    web.announce('none');
  },

  // count rows of width words from row top on, each word the bytes R, G, B, A.
  webshow__deps: ['$web'],
  webshow: function (rows, top, count, width) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rows, width * count * 4);
    web.context.putImageData(new ImageData(bytes, width, count), 0, top);
    web.redraw(top, count);
  },

  // 1 once for each animation frame that came.
  webframe__deps: ['$web'],
  webframe: function () {
    var ticked = web.ticked;
    web.ticked = false;
    return ticked;
  },

  // Sleeps until webwake, ms milliseconds (ms < 0: no limit) or, when frame
  // is set, the next animation frame. Nothing else runs meanwhile, so an idle
  // game costs the tab nothing.
  webwait__deps: ['$web'],
  webwait: function (ms, frame) {
    Asyncify.handleSleep(function (wake) {
      web.wake = wake;
      if (ms >= 0) web.timer = setTimeout(web.resume, ms);
      if (frame && !web.frameasked) {
        web.frameasked = true;
        requestAnimationFrame(web.tick);
      }
    });
  },

  // Called from the game's own event handlers, which run inside the program:
  // the game resumes once they have returned.
  webwake__deps: ['$web'],
  webwake: function () {
    if (web.wake) queueMicrotask(web.resume);
  },

  // Esc with the mouse captured frees it, and with the capture on the way
  // stops it coming.
  webescape__deps: ['$web'],
  webescape: function () {
    if (!web.asking) return web.captured;
    web.stopasking();
    return 1;
  },

  webonbutton: function () {
    var focus = document.activeElement;
    return !!focus && focus.tagName === 'BUTTON';
  },

  // A browser lets a page sound only after the player did something on it:
  // the first click or key makes the audio context. It is suspended whenever
  // silent, as a running context keeps the audio thread busy even with
  // nothing to play.
  webunlock__deps: ['$web'],
  webunlock: function () {
    if (web.audio || !window.AudioContext) return;
    web.audio = new AudioContext();
    web.audio.suspend();
  },

  // A square wave at about -12 dBFS, hz 0 for silence; silence too while
  // the page has its sound off (Module.muted).
  webtone__deps: ['$web'],
  webtone: function (hz) {
    var audio = web.audio;
    if (!audio) return;
    if (Module['muted']) hz = 0;
    if (web.tone) {
      web.tone.stop();
      web.tone = null;
    }
    if (!hz) {
      audio.suspend();
      return;
    }
    var level = new GainNode(audio, { gain: 0.25 });
    web.tone = new OscillatorNode(audio, { type: 'square', frequency: hz });
    web.tone.connect(level).connect(audio.destination);
    web.tone.start();
    audio.resume();
  },
});
