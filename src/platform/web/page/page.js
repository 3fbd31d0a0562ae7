// Tap Sprint's web page: loads the data files, shows the frames, passes keys and touches to the
// game, starts the sound on the first gesture, and shows the game's messages and its end.
'use strict';

(function () {
  const DATA_FILES = ['bmp/intro.bmp', 'bmp/title.bmp', 'bmp/background.bmp', 'bmp/spritesheet.bmp', 'xm/bgmusic.xm'];
  const GAME_WIDTH = 80;
  const GAME_HEIGHT = 60;
  // Keys the browser would otherwise use to scroll or move the focus.
  const PAGE_KEYS = new Set(['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
    'Home', 'End', 'Tab', 'Enter', 'Backspace', 'Escape']);

  const canvas = document.getElementById('game');
  const drawing = canvas.getContext('2d', { alpha: false });
  const panel = document.getElementById('panel');
  const panel_text = document.getElementById('panel-text');
  const panel_button = document.getElementById('panel-button');
  const arrows = document.getElementById('arrows');

  // What the page knows of the game, for the player's tools (and the tests): read-only.
  const game = {
    state: 'loading',       // loading, running, ended
    exit_status: null,
    frames: 0,
    first_frame_at: null,   // performance.now() of the first frame shown
    last_frame_at: null,
    messages: [],           // the game's messages, as shown
    output: [],             // its standard output, one line each
    sound: 'none',          // none (no output), waiting (for a gesture), running, paused, closed
    mixes: 0,               // sound buffers the output has pulled from the game
    sound_level: sound_level,
  };
  window.tapsprint = game;

  let image = null;
  let image_words = null;
  let audio = null;         // { context, processor, analyser }
  let gesture_seen = false;
  let touches_on_game = 0;

  // --- The canvas: the largest whole multiple of 80x60 in device pixels that fits the window ---
  function fit_canvas() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / GAME_WIDTH,
      window.innerHeight * ratio / GAME_HEIGHT)));
    canvas.style.width = (GAME_WIDTH * scale / ratio) + 'px';
    canvas.style.height = (GAME_HEIGHT * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fit_canvas);
  document.addEventListener('fullscreenchange', fit_canvas);
  fit_canvas();

  document.getElementById('fullscreen').addEventListener('click', function () {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else if (document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function () {});
    canvas.focus();
  });

  // --- Frames ---
  function show(pixels, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = drawing.createImageData(width, height);
      image_words = new Uint32Array(image.data.buffer);
    }
    const words = new Uint32Array(pixels.buffer, pixels.byteOffset, width * height);
    for (let i = 0; i < words.length; i++)
      image_words[i] = words[i] | 0xff000000;
    drawing.putImageData(image, 0, 0);
    game.frames++;
    game.last_frame_at = performance.now();
    if (game.first_frame_at === null) {
      game.first_frame_at = game.last_frame_at;
      document.getElementById('loading').hidden = true;
    }
  }

  // A hidden page gets no frames, so the game waits there until the player comes back.
  function wait_for_frame(wake_up) {
    window.requestAnimationFrame(function () { wake_up(); });
  }

  // --- Sound: Allegro's mixer pulled by a Web Audio processor ---
  function open_audio(frames, pull) {
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType)
      throw new Error('this browser has no Web Audio');
    const context = new AudioContextType();
    const processor = context.createScriptProcessor(frames * 2, 0, 2);
    processor.onaudioprocess = function (event) {
      game.mixes++;
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      for (let at = 0; at < left.length; at += frames) {
        const samples = pull();
        for (let i = 0; i < frames; i++) {
          left[at + i] = samples[2 * i] / 32768;
          right[at + i] = samples[2 * i + 1] / 32768;
        }
      }
    };
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    processor.connect(analyser);
    analyser.connect(context.destination);
    audio = { context: context, processor: processor, analyser: analyser };
    game.sound = 'waiting';
    if (gesture_seen)
      start_sound();
    return context.sampleRate;
  }

  function close_audio() {
    if (!audio)
      return;
    audio.processor.onaudioprocess = null;
    audio.processor.disconnect();
    audio.analyser.disconnect();
    audio.context.close().catch(function () {});
    audio = null;
    game.sound = 'closed';
  }

  // Browsers start sound only after the player's first key or touch.
  function start_sound() {
    gesture_seen = true;
    if (!audio || document.hidden)
      return;
    audio.context.resume().then(function () {
      if (audio && !document.hidden)
        game.sound = 'running';
    }).catch(function () {});
  }

  // The loudness now leaving the page, as a root mean square of the last 2048 samples (0 when silent).
  function sound_level() {
    if (!audio)
      return 0;
    const samples = new Float32Array(audio.analyser.fftSize);
    audio.analyser.getFloatTimeDomainData(samples);
    let sum = 0;
    for (let i = 0; i < samples.length; i++)
      sum += samples[i] * samples[i];
    return Math.sqrt(sum / samples.length);
  }

  // A hidden page pauses the sound with the frames, so nothing plays on alone or repeats.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      release_all_keys();
      if (audio) {
        audio.context.suspend().catch(function () {});
        game.sound = 'paused';
      }
    } else if (gesture_seen) {
      start_sound();
    }
  });

  // --- Keys and touches ---
  function send_key(code, ascii, down) {
    if (game.state !== 'running')
      return false;
    // The key's name goes through memory: a call that passes strings would wait for the game's yield.
    const name = Module._web_key_code();
    const memory = Module.HEAPU8;
    const length = Math.min(code.length, 31);
    for (let i = 0; i < length; i++)
      memory[name + i] = code.charCodeAt(i) & 0x7f;
    memory[name + length] = 0;
    return Module._web_key_event(ascii, down ? 1 : 0) !== 0;
  }

  function release_all_keys() {
    if (game.state === 'running')
      Module._web_release_all_keys();
  }

  window.addEventListener('keydown', function (event) {
    start_sound();
    if (event.ctrlKey || event.metaKey)
      return;
    if (PAGE_KEYS.has(event.code))
      event.preventDefault();
    if (!event.repeat)
      send_key(event.code, event.key.length === 1 ? event.key.charCodeAt(0) & 0xff : 0, true);
  });
  window.addEventListener('keyup', function (event) {
    if (PAGE_KEYS.has(event.code))
      event.preventDefault();
    send_key(event.code, 0, false);
  });
  window.addEventListener('blur', release_all_keys);

  function show_arrows() {
    arrows.hidden = game.state !== 'running';
  }

  // A finger anywhere on the game holds Space; the last finger lifted lets it go.
  const stage = document.getElementById('stage');
  stage.addEventListener('touchstart', function (event) {
    event.preventDefault();
    start_sound();
    show_arrows();
    if (touches_on_game === 0)
      send_key('Space', 32, true);
    touches_on_game += event.changedTouches.length;
  }, { passive: false });
  function touch_end(event) {
    event.preventDefault();
    touches_on_game = Math.max(0, touches_on_game - event.changedTouches.length);
    if (touches_on_game === 0)
      send_key('Space', 0, false);
  }
  stage.addEventListener('touchend', touch_end, { passive: false });
  stage.addEventListener('touchcancel', touch_end, { passive: false });

  // The arrows are Up and Down, for the title's choices.
  for (const button of arrows.querySelectorAll('button')) {
    const code = button.dataset.code;
    button.addEventListener('touchstart', function (event) {
      event.preventDefault();
      start_sound();
      send_key(code, 0, true);
    }, { passive: false });
    for (const type of ['touchend', 'touchcancel'])
      button.addEventListener(type, function (event) {
        event.preventDefault();
        send_key(code, 0, false);
      }, { passive: false });
  }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches)
    arrows.hidden = false;

  // --- Messages and the end ---
  function show_panel(text, button_text, action) {
    panel_text.textContent = text;
    panel_button.textContent = button_text;
    panel_button.onclick = action;
    panel.hidden = false;
  }

  function message(text) {
    const shown = text.replace(/\n+$/, '');
    game.messages.push(shown);
    show_panel(shown, 'OK', function () {
      panel.hidden = true;
      canvas.focus();
    });
  }

  function game_ended(status) {
    game.state = 'ended';
    game.exit_status = status;
    close_audio();
    arrows.hidden = true;
    document.getElementById('loading').hidden = true;
    const again = function () { window.location.reload(); };
    if (status === 0)
      show_panel('The game has ended.\nReload the page to play again.', 'Play again', again);
    else if (!panel.hidden) {
      // The game's own message stays; its button now reloads.
      panel_button.textContent = 'Try again';
      panel_button.onclick = again;
    } else
      show_panel('The game has stopped (status ' + status + ').\nReload the page to try again.', 'Try again', again);
  }

  // The data files beside the page go into the game's memory file system before it starts; one
  // that cannot be fetched is left out, and the game reports it missing as it would on a desktop.
  function load_data_files() {
    Module.addRunDependency('data files');
    Promise.all(DATA_FILES.map(function (path) {
      return fetch(path).then(function (response) {
        return response.ok ? response.arrayBuffer() : null;
      }).catch(function () { return null; }).then(function (bytes) {
        return { path: path, bytes: bytes };
      });
    })).then(function (files) {
      for (const file of files) {
        if (!file.bytes)
          continue;
        const folder = file.path.substring(0, file.path.lastIndexOf('/'));
        try { Module.FS.mkdir('/' + folder); } catch (exists) { /* made for an earlier file */ }
        Module.FS.writeFile('/' + file.path, new Uint8Array(file.bytes));
      }
      Module.removeRunDependency('data files');
    });
  }

  window.Module = {
    canvas: canvas,
    page: {
      show: show,
      waitForFrame: wait_for_frame,
      openAudio: open_audio,
      closeAudio: close_audio,
      message: message,
      title: function (text) { document.title = text; },
    },
    preRun: [load_data_files],
    onRuntimeInitialized: function () {
      game.state = 'running';
      canvas.focus();
    },
    print: function (text) {
      game.output.push(text);
      console.log(text);
    },
    printErr: function (text) {
      console.error(text);
    },
    onExit: game_ended,
  };
}());
