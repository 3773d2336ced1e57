// The page side of the web backend: the canvas, full screen, Web Audio and the frame wait.
// Linked with --js-library; the C++ side declares these functions in WebPage.h.
mergeInto(LibraryManager.library, {
  $VantorPage__deps: ['$JSEvents'],
  $VantorPage: {
    canvas: null,
    offscreen: null,
    frames: 0,
    passes: 0,
    passStart: 0,
    workTimes: [],
    audio: null,
    streams: {},
    nextStream: 1,
    exitCode: 0,
    ended: false,
    // The program has returned from main: its listeners and sound go, no further frame is asked
    // for, and the page's Module.onExit shows the end.
    end: function() {
      if (VantorPage.ended) return;
      VantorPage.ended = true;
      JSEvents.removeAllEventListeners();
      for (var id in VantorPage.streams) VantorPage.streams[id].running = false;
      if (VantorPage.audio) VantorPage.audio.context.close().catch(function() {});
      setTimeout(function() { if (Module['onExit']) Module['onExit'](VantorPage.exitCode); }, 0);
    },
    getCanvas: function() {
      if (!VantorPage.canvas) VantorPage.canvas = document.getElementById('canvas');
      return VantorPage.canvas;
    },
    // One AudioContext for every stream, made after the first frame (making the first one in a
    // browser takes a while) or at the first key or click, and resumed at the player's first key
    // or click, as browsers ask. Its output passes an analyser that the page may read.
    openAudio: function() {
      if (VantorPage.audio || typeof AudioContext == 'undefined') return;
      var ctx = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
      var analyser = ctx.createAnalyser();
      analyser.fftSize = 2048;
      analyser.connect(ctx.destination);
      VantorPage.audio = {context: ctx, output: analyser};
      Module['audioContext'] = ctx;
      Module['audioAnalyser'] = analyser;
      for (var id in VantorPage.streams) VantorPage.connect(VantorPage.streams[id]);
    },
    connect: function(s) {
      var ctx = VantorPage.audio.context;
      var node = ctx.createScriptProcessor(s.frames, 0, 2);
      node.onaudioprocess = function(e) {
        var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
        var n = left.length;
        if (!s.running || s.closed) { left.fill(0); right.fill(0); return; }
        for (var done = 0; done < n; done += s.frames) {
          var count = Math.min(s.frames, n - done);
          Module['_vantor_audio_pull'](s.handle, count);
          var base = s.buffer >> 1;
          for (var i = 0; i < count; i++) {
            if (s.channels == 2) {
              left[done + i] = HEAP16[base + 2 * i] / 32768;
              right[done + i] = HEAP16[base + 2 * i + 1] / 32768;
            } else {
              left[done + i] = right[done + i] = HEAP16[base + i] / 32768;
            }
          }
        }
      };
      node.connect(VantorPage.audio.output);
      s.node = node;
    },
  },

  // fsync would wait for IndexedDB in the middle of a loop pass; the page writes the user's files
  // back to IndexedDB after each save's rename instead (pre.js).
  fd_sync: function(fd) { return 0; },

  vantor_wait_frame__deps: ['$VantorPage'],
  vantor_wait_frame: function() {
    // Called once to stop and once more (rewinding) to go on: count the first call only.
    if (Asyncify.state === Asyncify.State.Normal) {
      // The game's work of the pass: from the frame's start to this wait.
      if (VantorPage.passStart > 0) {
        VantorPage.workTimes.push(performance.now() - VantorPage.passStart);
        if (VantorPage.workTimes.length > 600) VantorPage.workTimes.shift();
        Module['workTimes'] = VantorPage.workTimes;
      }
      Module['passes'] = ++VantorPage.passes;
    }
    Asyncify.handleSleep(function(wakeUp) {
      var next = function() {
        requestAnimationFrame(function() {
          VantorPage.passStart = performance.now();
          wakeUp();
          // The pass ran to the end of main instead of waiting for another frame.
          if (!Asyncify.currData) VantorPage.end();
        });
      };
      // A page that asked to stop after a given pass (tests look at that pass's picture) goes
      // on when it calls Module.releaseHold().
      if (Module['holdAtPass'] === VantorPage.passes) {
        Module['releaseHold'] = function() { Module['releaseHold'] = null; next(); };
        if (Module['onHold']) Module['onHold'](VantorPage.passes);
      } else {
        next();
      }
    });
  },

  vantor_canvas_resize__deps: ['$VantorPage'],
  vantor_canvas_resize: function(width, height, fullscreen) {
    var c = VantorPage.getCanvas();
    if (!c) return;
    if (c.width != width) c.width = width;
    if (c.height != height) c.height = height;
    // Full screen: the screen's device pixels (vantor_screen_width), one canvas pixel on each,
    // so the whole multiple the game chose stays crisp; stretched to the stage, a screen whose
    // CSS pixels are not device pixels (a scaled desktop, browser zoom) would blur it.
    var ratio = fullscreen ? (window.devicePixelRatio || 1) : 1;
    c.style.width = width / ratio + 'px';
    c.style.height = height / ratio + 'px';
  },

  // Shows a page of RGBA pixels: put into an offscreen canvas of the page's size, then drawn
  // nearest-neighbour into the rectangle (dx, dy, dw, dh) of the canvas, the rest black.
  vantor_canvas_present__deps: ['$VantorPage'],
  vantor_canvas_present: function(pixels, width, height, sx, sy, sw, sh, dx, dy, dw, dh) {
    var c = VantorPage.getCanvas();
    if (!c) return 0;
    var off = VantorPage.offscreen;
    if (!off || off.width != width || off.height != height) {
      off = VantorPage.offscreen = document.createElement('canvas');
      off.width = width;
      off.height = height;
      off.context = off.getContext('2d');
      off.image = off.context.createImageData(width, height);
    }
    off.image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    off.context.putImageData(off.image, 0, 0);
    var ctx = c.getContext('2d', {alpha: false});
    ctx.imageSmoothingEnabled = false;
    if (dx > 0 || dy > 0 || dw < c.width || dh < c.height) {
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, c.width, c.height);
    }
    ctx.drawImage(off, sx, sy, sw, sh, dx, dy, dw, dh);
    if (VantorPage.frames++ == 0) {
      var ms = performance.now();
      Module['firstFrameMs'] = ms;
      console.log('vantor: first frame ' + ms.toFixed(0) + ' ms');
      if (Module['onFirstFrame']) Module['onFirstFrame'](ms);
      if (Module['fetchLateContent']) Module['fetchLateContent']();
      setTimeout(VantorPage.openAudio, 50);
    }
    return 1;
  },

  vantor_canvas_splash__deps: ['$VantorPage'],
  vantor_canvas_splash: function(text) {
    var c = VantorPage.getCanvas();
    if (!c) return;
    var ctx = c.getContext('2d', {alpha: false});
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, c.width, c.height);
    ctx.fillStyle = '#fff';
    ctx.font = '11px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(UTF8ToString(text), c.width / 2, c.height / 2);
  },

  // The exit code the page's Module.onExit gets once main has returned (the rest of this pass
  // runs first).
  vantor_program_ending__deps: ['$VantorPage'],
  vantor_program_ending: function(code) {
    VantorPage.exitCode = code;
  },

  // The screen in device pixels.
  vantor_screen_width: function() { return Math.round(screen.width * (window.devicePixelRatio || 1)); },
  vantor_screen_height: function() { return Math.round(screen.height * (window.devicePixelRatio || 1)); },

  // Full screen needs a recent key press or click; the request follows the Alt+Enter or the
  // button within the same pass.
  vantor_fullscreen__deps: ['$VantorPage'],
  vantor_fullscreen: function(on) {
    var c = VantorPage.getCanvas();
    if (!c) return;
    var stage = c.parentElement || c;
    if (on && !document.fullscreenElement && stage.requestFullscreen) {
      stage.requestFullscreen().catch(function(e) { console.log('vantor: full screen refused: ' + e); });
    } else if (!on && document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    }
  },

  vantor_audio_open__deps: ['$VantorPage'],
  vantor_audio_open: function(handle, buffer, frames, channels) {
    var id = VantorPage.nextStream++;
    var s = {handle: handle, buffer: buffer, frames: frames, channels: channels, running: false};
    VantorPage.streams[id] = s;
    if (!VantorPage.started) {
      VantorPage.started = true;
      var wake = function() {
        VantorPage.openAudio();
        if (VantorPage.audio && VantorPage.audio.context.state != 'running') VantorPage.audio.context.resume();
      };
      ['keydown', 'mousedown', 'touchstart'].forEach(function(type) {
        window.addEventListener(type, wake, true);
      });
    }
    if (VantorPage.audio) VantorPage.connect(s);
    return id;
  },

  vantor_audio_run__deps: ['$VantorPage'],
  vantor_audio_run: function(id, on) {
    var s = VantorPage.streams[id];
    if (s) s.running = !!on;
  },

  vantor_audio_close__deps: ['$VantorPage'],
  vantor_audio_close: function(id) {
    var s = VantorPage.streams[id];
    if (!s) return;
    s.closed = true;
    if (s.node) {
      s.node.onaudioprocess = null;
      s.node.disconnect();
    }
    delete VantorPage.streams[id];
  },
});
