// The browser's side of the web machine: the canvas, Web Audio, the text screen, the clock.
// Linked into the game with --js-library; Module.canvas and Module.textScreen come from the
// page.

mergeInto(LibraryManager.library, {
  $GubbosWeb: {
    ctx2d: null,
    image: null,
    imageBuffer: null,
    imagePtr: 0,
    locks: 0,
    line: '',
    // Web Audio: blocks start at their ideal time on the page's clock plus one constant
    // latency, so blocks started at successive retraces or ticks join sample-exact.
    audio: null,
    gain: null,
    soundOn: true,
    current: null,
    anchored: false,
    offset: 0,
    latency: 0.06,
    lastWhen: 0,
    // What the page can ask about the sound: blocks started, of which late, and the start
    // times of the last few (context seconds).
    stats: {blocks: 0, late: 0, dropped: 0, starts: []},

    wakeAudio: function() {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      if (!GubbosWeb.audio) {
        try {
          GubbosWeb.audio = new AC();
        } catch (e) {
          return;
        }
        GubbosWeb.gain = GubbosWeb.audio.createGain();
        GubbosWeb.gain.gain.value = GubbosWeb.soundOn ? 1 : 0;
        GubbosWeb.gain.connect(GubbosWeb.audio.destination);
      }
      if (GubbosWeb.audio.state === 'suspended') GubbosWeb.audio.resume();
    },

    // Context time of a moment on the page's clock (ms), with the latency added.
    when: function(ms) {
      var ac = GubbosWeb.audio;
      var measured = ac.currentTime - performance.now() / 1000;
      // The two clocks drift apart slowly; follow only when it shows, so blocks keep joining.
      if (!GubbosWeb.anchored || Math.abs(measured - GubbosWeb.offset) > 0.03) {
        GubbosWeb.offset = measured;
        GubbosWeb.anchored = true;
      }
      var t = ms / 1000 + GubbosWeb.offset + GubbosWeb.latency;
      return Math.max(t, GubbosWeb.lastWhen);
    },

    stopCurrent: function(at) {
      if (!GubbosWeb.current) return;
      try {
        GubbosWeb.current.stop(Math.max(at, GubbosWeb.audio.currentTime));
      } catch (e) {
        // Already stopped.
      }
      GubbosWeb.current = null;
    },

    lockBits: function(e) {
      // The page's on-screen keys know nothing of the lock keys.
      if (!e.getModifierState || !e.isTrusted) return;
      GubbosWeb.locks = (e.getModifierState('ScrollLock') ? 0x10 : 0) |
          (e.getModifierState('NumLock') ? 0x20 : 0) |
          (e.getModifierState('CapsLock') ? 0x40 : 0);
    },

    writeLine: function(text) {
      if (Module.gubbosLog) Module.gubbosLog(text);
      console.log(text);
    },
  },

  gubbos_web_init__deps: ['$GubbosWeb'],
  gubbos_web_init: function() {
    if (typeof window === 'undefined') return;
    var locks = function(e) { GubbosWeb.lockBits(e); };
    window.addEventListener('keydown', locks, true);
    window.addEventListener('keyup', locks, true);
    window.addEventListener('mousedown', locks, true);
    // Browsers start sound only after the player did something on the page.
    var wake = function() { GubbosWeb.wakeAudio(); };
    ['keydown', 'mousedown', 'pointerup', 'touchend'].forEach(function(type) {
      window.addEventListener(type, wake, true);
    });
    Module.gubbosSetSound = function(on) {
      GubbosWeb.soundOn = !!on;
      if (GubbosWeb.gain) GubbosWeb.gain.gain.value = on ? 1 : 0;
      if (on) GubbosWeb.wakeAudio();
    };
    Module.gubbosSoundOn = function() { return GubbosWeb.soundOn; };
    Module.gubbosAudioStats = function() {
      return JSON.parse(JSON.stringify(GubbosWeb.stats));
    };
    Module.gubbosAudioState = function() {
      return GubbosWeb.audio ? GubbosWeb.audio.state : 'none';
    };
  },

  gubbos_present__deps: ['$GubbosWeb'],
  gubbos_present: function(ptr, textMode) {
    var canvas = Module.canvas;
    if (!canvas) return;
    if (!GubbosWeb.ctx2d) GubbosWeb.ctx2d = canvas.getContext('2d', {alpha: false});
    var ctx = GubbosWeb.ctx2d;
    if (textMode) {
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    } else {
      // The view into the heap is made again only when memory grew.
      if (!GubbosWeb.image || GubbosWeb.imageBuffer !== HEAPU8.buffer ||
          GubbosWeb.imagePtr !== ptr) {
        GubbosWeb.image =
            new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, 320 * 200 * 4), 320, 200);
        GubbosWeb.imageBuffer = HEAPU8.buffer;
        GubbosWeb.imagePtr = ptr;
      }
      ctx.putImageData(GubbosWeb.image, 0, 0);
    }
    if (!Module.gubbosFrames) Module.gubbosFirstFrameMs = performance.now();
    Module.gubbosFrames = (Module.gubbosFrames | 0) + 1;
  },

  gubbos_pointer: function(clientX, clientY) {
    var canvas = Module.canvas;
    if (!canvas) return 0;
    var r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return 0;
    // Beyond the picture the pointer stays on its edge, so the edge columns are easy to reach.
    var x = Math.floor((clientX - r.left) * 640 / r.width);
    var y = Math.floor((clientY - r.top) * 200 / r.height);
    x = Math.min(639, Math.max(0, x));
    y = Math.min(199, Math.max(0, y));
    return (x << 16) | y;
  },

  // -1 left of the picture, 1 right of it, 0 over it.
  gubbos_beside_picture: function(clientX) {
    var canvas = Module.canvas;
    if (!canvas) return 0;
    var r = canvas.getBoundingClientRect();
    return clientX < r.left ? -1 : (clientX >= r.right ? 1 : 0);
  },

  gubbos_lock_bits__deps: ['$GubbosWeb'],
  gubbos_lock_bits: function() { return GubbosWeb.locks; },

  gubbos_audio_available: function() {
    return (typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext)) ?
        1 : 0;
  },

  gubbos_audio_play__deps: ['$GubbosWeb'],
  gubbos_audio_play: function(ptr, count, startMs) {
    var ac = GubbosWeb.audio;
    if (!ac || ac.state !== 'running' || count <= 0) return;
    var when = GubbosWeb.when(startMs);
    // Replaces at once what plays: the old block ends where the new one starts.
    GubbosWeb.stopCurrent(when);
    var buffer = ac.createBuffer(1, count, 8000);
    var data = buffer.getChannelData(0);
    for (var i = 0; i < count; ++i) data[i] = (HEAPU8[ptr + i] - 128) / 128;
    var source = ac.createBufferSource();
    source.buffer = buffer;
    source.connect(GubbosWeb.gain);
    var late = ac.currentTime - when;
    var stats = GubbosWeb.stats;
    if (late >= count / 8000) {
      ++stats.dropped;
      return;
    }
    ++stats.blocks;
    stats.starts.push(when);
    if (stats.starts.length > 64) stats.starts.shift();
    if (late > 0) {
      ++stats.late;
      // Too late for its start: the block keeps its place in time and loses its head.
      source.start(ac.currentTime, late);
    } else {
      source.start(when);
    }
    GubbosWeb.lastWhen = when;
    GubbosWeb.current = source;
  },

  gubbos_audio_stop__deps: ['$GubbosWeb'],
  gubbos_audio_stop: function(atMs) {
    if (!GubbosWeb.audio || !GubbosWeb.current) return;
    var at = GubbosWeb.when(atMs);
    GubbosWeb.stopCurrent(at);
    GubbosWeb.lastWhen = at;
  },

  gubbos_console__deps: ['$GubbosWeb'],
  gubbos_console: function(ptr, length) {
    var text = UTF8ToString(ptr, length);
    if (Module.textScreen) Module.textScreen.textContent += text;
    var parts = (GubbosWeb.line + text).split('\n');
    GubbosWeb.line = parts.pop();
    parts.forEach(function(line) { GubbosWeb.writeLine(line); });
  },

  gubbos_text_mode: function(on) {
    // Switching modes clears the screen; the log on the page keeps every line.
    if (Module.textScreen) {
      Module.textScreen.textContent = '';
      Module.textScreen.hidden = !on;
    }
  },

  gubbos_time_of_day: function() {
    var d = new Date();
    return d.getHours() * 16777216 + d.getMinutes() * 65536 + d.getSeconds() * 256 +
        Math.floor(d.getMilliseconds() / 10);
  },

  gubbos_ended__deps: ['$GubbosWeb'],
  gubbos_ended: function(code) {
    if (GubbosWeb.line) {
      GubbosWeb.writeLine(GubbosWeb.line);
      GubbosWeb.line = '';
    }
    if (Module.onGubbosEnded) Module.onGubbosEnded(code);
  },
});
