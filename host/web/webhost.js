// The page's side of the browser host: the canvas, the sleeps that the
// game's waits become, and the speaker on Web Audio.

mergeInto(LibraryManager.library, {
  $web: {
    canvas: null,
    context: null,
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
  },

  webopen__deps: ['$web'],
  webopen: function (selector, width, height) {
    var canvas = document.querySelector(UTF8ToString(selector));
    var context = canvas && canvas.getContext && canvas.getContext('2d', { alpha: false });
    if (!context) return -1;
    canvas.width = width;
    canvas.height = height;
    canvas.style.cursor = 'none';
    canvas.addEventListener('contextmenu', web.nomenu);
    web.canvas = canvas;
    web.context = context;
    return 0;
  },

  // The screen goes dark as the window would close.
  webclose__deps: ['$web'],
  webclose: function () {
    var canvas = web.canvas;
    web.context.fillStyle = '#000';
    web.context.fillRect(0, 0, canvas.width, canvas.height);
    canvas.style.cursor = '';
    canvas.removeEventListener('contextmenu', web.nomenu);
    web.canvas = web.context = null;
  },

  // count rows of width words from row top on, each word the bytes R, G, B, A.
  webshow__deps: ['$web'],
  webshow: function (rows, top, count, width) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rows, width * count * 4);
    web.context.putImageData(new ImageData(bytes, width, count), 0, top);
  },

  // 1 once for each animation frame that came.
  webframe__deps: ['$web'],
  webframe: function () {
    var ticked = web.ticked;
    web.ticked = false;
    return ticked;
  },

  // The canvas on the page, in CSS pixels: left, top, width, height.
  webbox__deps: ['$web'],
  webbox: function (box) {
    var r = web.canvas.getBoundingClientRect();
    HEAPF64[box >> 3] = r.left;
    HEAPF64[(box >> 3) + 1] = r.top;
    HEAPF64[(box >> 3) + 2] = r.width;
    HEAPF64[(box >> 3) + 3] = r.height;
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

  // A square wave at about -12 dBFS, hz 0 for silence.
  webtone__deps: ['$web'],
  webtone: function (hz) {
    var audio = web.audio;
    if (!audio) return;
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
