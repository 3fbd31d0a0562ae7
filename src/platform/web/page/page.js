// Tap Sprint's web page: loads the program and the data files, shows the frames, passes keys and
// touches to the game, starts the sound on the first gesture, mutes it, keeps the site for offline
// play, and shows the game's messages and its end.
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
    sound_output: function () { return window.tapsprint_sound.kind(); },     // worklet, processor, ...
    sound_dry_runs: function () { return window.tapsprint_sound.dry_runs(); },
    muted: window.tapsprint_sound.is_muted(),
    loaded_bytes: 0,        // of the program and data files, as they arrive
    total_bytes: 0,
    offline: 'none',        // none, kept (a service worker keeps the site), unavailable
  };
  window.tapsprint = game;

  let image = null;         // an ImageData over the picture in the program's memory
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
  // The display driver calls this only for a picture that differs from the one shown, with the rows
  // that changed; the picture is opaque RGBA at address in the program's memory, put from there.
  function show(address, width, height, first_row, rows) {
    const memory = Module.HEAPU8.buffer;
    if (!image || image.data.buffer !== memory || image.data.byteOffset !== address || image.width !== width ||
        image.height !== height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        first_row = undefined;  // a resized canvas is blank: all of it again
      }
      image = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width, height);
    }
    if (first_row === undefined) {
      first_row = 0;
      rows = height;
    }
    drawing.putImageData(image, 0, 0, 0, first_row, width, rows);
    game.frames++;
    game.last_frame_at = performance.now();
    if (game.first_frame_at === null) {
      game.first_frame_at = game.last_frame_at;
      document.getElementById('loading').hidden = true;
      keep_for_offline();
    }
  }

  // A canvas the browser dropped (to save memory while the page was away) comes back blank.
  canvas.addEventListener('contextrestored', function () {
    if (image)
      drawing.putImageData(image, 0, 0);
  });

  // A hidden page gets no frames, so the game waits there until the player comes back.
  function wait_for_frame(wake_up) {
    window.requestAnimationFrame(function () { wake_up(); });
  }

  // --- Sound: Allegro's mixer feeding the page's output (sound.js) ---
  const sound = window.tapsprint_sound;
  function open_audio(frames, pull) {
    const rate = sound.open(frames, pull, function () { game.mixes++; });
    game.sound = 'waiting';
    if (gesture_seen)
      start_sound();
    return rate;
  }

  function close_audio() {
    if (!sound.is_open())
      return;
    sound.close();
    game.sound = 'closed';
  }

  // Browsers start sound only after the player's first key or touch.
  function start_sound() {
    gesture_seen = true;
    if (!sound.is_open() || document.hidden)
      return;
    sound.resume().then(function () {
      if (sound.is_open() && !document.hidden)
        game.sound = 'running';
    }).catch(function () {});
  }

  // The loudness now leaving the page (0 when silent).
  function sound_level() {
    return sound.level();
  }

  // The sound button and the M key (which the game never reads) silence the output or bring it
  // back; the music goes on underneath.
  const sound_button = document.getElementById('sound');
  function show_muted() {
    game.muted = sound.is_muted();
    sound_button.textContent = game.muted ? 'Sound off' : 'Sound on';
    sound_button.setAttribute('aria-pressed', game.muted ? 'true' : 'false');
  }
  function toggle_muted() {
    sound.set_muted(!sound.is_muted());
    show_muted();
  }
  sound_button.addEventListener('click', function () {
    start_sound();
    toggle_muted();
    canvas.focus();
  });
  window.addEventListener('keydown', function (event) {
    if (event.code === 'KeyM' && !event.repeat && !event.ctrlKey && !event.metaKey && !event.altKey)
      toggle_muted();
  });
  show_muted();

  // A hidden page pauses the sound with the frames, so nothing plays on alone or repeats.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      release_all_keys();
      if (sound.is_open()) {
        sound.suspend();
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

  // --- Loading: the program and the data files are fetched at once, as soon as the page runs ---
  // A data file that cannot be fetched is left out of the game's memory file system, and the game
  // reports it missing as it would on a desktop.
  const loading_text = document.getElementById('loading');
  const fetched = window.tapsprint_loading.fetch_all(['tapsprint.wasm'].concat(DATA_FILES), function (arrived, total) {
    game.loaded_bytes = arrived;
    game.total_bytes = total;
    if (game.first_frame_at !== null)
      return;
    window.tapsprint_loading.draw_bar(canvas, arrived, total);
    loading_text.textContent = 'Loading Tap Sprint\u2026 ' + (total > 0 ? Math.floor(100 * arrived / total) : 0) + ' %';
  });

  function load_data_files() {
    Module.addRunDependency('data files');
    Promise.all(DATA_FILES.map(function (path) {
      return fetched[path].then(function (bytes) { return { path: path, bytes: bytes }; });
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

  // The program, from the bytes already on their way.
  function instantiate_program(imports, receive) {
    fetched['tapsprint.wasm'].then(function (bytes) {
      if (!bytes)
        throw new Error('tapsprint.wasm could not be fetched');
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      receive(result.instance, result.module);
    }).catch(function (problem) {
      loading_text.hidden = true;
      show_panel('Tap Sprint cannot start: ' + (problem && problem.message || problem) +
        '.\nCheck the connection, then reload the page.', 'Try again', function () { window.location.reload(); });
    });
    return {};
  }

  // --- Offline: once the game runs, a service worker keeps every file of the site (sw.js) ---
  function keep_for_offline() {
    if (window.location.protocol === 'file:' || !navigator.serviceWorker) {
      game.offline = 'unavailable';
      return;
    }
    navigator.serviceWorker.register('sw.js').then(function () {
      game.offline = 'kept';
    }).catch(function () {
      game.offline = 'unavailable';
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
    instantiateWasm: instantiate_program,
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
