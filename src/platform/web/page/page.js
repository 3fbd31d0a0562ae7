// Tap Sprint's web page: loads the program and the data files, shows the frames, starts the sound
// on the first gesture, mutes it, keeps the site for offline play, and shows the game's messages and
// its end; the player's input is in input.js.
'use strict';

(function () {
  const DATA_FILES = ['bmp/intro.bmp', 'bmp/title.bmp', 'bmp/background.bmp', 'bmp/spritesheet.bmp', 'xm/bgmusic.xm'];

  const canvas = document.getElementById('game');
  const drawing = canvas.getContext('2d', { alpha: false });
  const panel = document.getElementById('panel');
  const panel_text = document.getElementById('panel-text');
  const panel_button = document.getElementById('panel-button');

  // What the page knows of the game, for the player's tools (and the tests): read-only.
  const game = {
    state: 'loading',       // loading, running, ended
    exit_status: null,
    frames: 0,              // pictures put on the canvas (a picture that did not change is not)
    turns: 0,               // turns of the game's frame loop: the times it has waited for a frame
    first_frame_at: null,   // performance.now() of the first frame shown
    last_frame_at: null,
    messages: [],           // the game's messages, as shown
    output: [],             // its standard output, one line each
    sound: 'none',          // none (no output), waiting (for a gesture), running, paused, closed
    mixes: 0,               // sound buffers the output has pulled from the game
    sound_level: sound_level,
    // Seconds of sound the game has mixed since the start.
    seconds_mixed: function () { return game.state === 'running' ? tapsprint_contract.program.sound_seconds_mixed() : 0; },
    screen: null,           // the screen the game runs: intro, title, race
    layout: null,           // where the controls are: beside, below or over the picture
    sound_output: function () { return window.tapsprint_sound.kind(); },     // worklet, processor, ...
    sound_dry_runs: function () { return window.tapsprint_sound.dry_runs(); },
    get muted() { return window.tapsprint_sound.is_muted(); },  // the output silenced (the M key, the button)
    loaded_bytes: 0,        // of the program and data files, as they arrive
    total_bytes: 0,
    offline: 'none',        // none, kept (a service worker keeps the site), unavailable
    race: null,             // the last race: { state: started or finished, time: the result's time text }
    away: function () { return away.reasons(); },  // why the game is paused now (away.js)
  };
  window.tapsprint = game;
  tapsprint_input.attach(game, start_sound);

  const away = window.tapsprint_away;
  const host = window.tapsprint_host;
  let image = null;         // an ImageData over the picture in the program's memory
  let gesture_seen = false;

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
      host.tell('ready');
    }
  }

  // A canvas the browser dropped (to save memory while the page was away) comes back blank.
  canvas.addEventListener('contextrestored', function () {
    if (image)
      drawing.putImageData(image, 0, 0);
  });

  // A hidden page gets no frames, so the game waits there until the player comes back; a page
  // away for another reason (away.js) is held there too, as some browsers go on giving it frames.
  let held_wake_up = null;
  function wait_for_frame(wake_up) {
    game.turns++;
    window.requestAnimationFrame(function () {
      if (away.is_away())
        held_wake_up = wake_up;
      else
        wake_up();
    });
  }

  // Away, the game's clock stops and the sound is suspended; back, both go on where they were.
  away.on_change(function (is_away) {
    if (game.state === 'running')
      tapsprint_contract.program.set_away(is_away);
    if (is_away) {
      if (sound.is_open()) {
        sound.suspend();
        game.sound = 'paused';
      }
      return;
    }
    if (gesture_seen)
      start_sound();
    if (held_wake_up) {
      const wake_up = held_wake_up;
      held_wake_up = null;
      window.requestAnimationFrame(function () { wake_up(); });
    }
  });

  // --- Sound: Allegro's mixer feeding the page's output (sound.js) ---
  const sound = window.tapsprint_sound;
  function open_audio(frames, pull) {
    const rate = sound.open(frames, pull, function () { game.mixes++; }, sound_state_changed);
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

  // Browsers start sound only after the player's first key or touch; after a suspension from
  // outside (a phone call, a locked screen), the next key or touch starts it again.
  function start_sound() {
    gesture_seen = true;
    if (!sound.is_open() || away.is_away())
      return;
    sound.resume().then(function () {
      if (sound.is_open() && !away.is_away())
        game.sound = 'running';
    }).catch(function () {});
  }

  // The output's own state, whoever changed it: interrupted when it stops while the page wants it.
  function sound_state_changed(state) {
    if (!sound.is_open())
      return;
    if (state === 'running')
      game.sound = away.is_away() ? 'paused' : 'running';
    else if (game.sound === 'running')
      game.sound = 'interrupted';
  }

  // The loudness now leaving the page (0 when silent).
  function sound_level() {
    return sound.level();
  }

  // The sound button and the M key (which the game never reads) silence the output or bring it
  // back; the music goes on underneath.
  const sound_button = document.getElementById('sound');
  function show_muted() {
    // Like Full screen, the label says what a press does.
    sound_button.textContent = game.muted ? 'Sound on' : 'Sound off';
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

  // --- The host's page around an iframe (host.js) ---
  host.attach({
    mute: function () { sound.set_host_muted(true); },
    unmute: function () { sound.set_host_muted(false); },
    pause: function () { away.set('host', true); },
    resume: function () { away.set('host', false); },
    hide_buttons: function () { document.body.classList.add('host-buttons-hidden'); tapsprint_input.layout(); },
    show_buttons: function () { document.body.classList.remove('host-buttons-hidden'); tapsprint_input.layout(); },
  });
  if (host.buttons_hidden_by_address())
    document.body.classList.add('host-buttons-hidden');

  // The race's start and its result, for the page's record and its host.
  function race(what, time_text) {
    game.race = what === 'finished' ? { state: what, time: time_text } : { state: what, time: null };
    host.tell(what === 'finished' ? 'race_finished' : 'race_started', what === 'finished' ? { time: time_text } : {});
  }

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
    tapsprint_input.show_arrows();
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
    host.tell('loading', { loaded: arrived, total: total });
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
    page: tapsprint_contract.page_answers({
      show: show,
      waitForFrame: wait_for_frame,
      openAudio: open_audio,
      closeAudio: close_audio,
      message: message,
      title: function (text) { document.title = text; },
      screen: tapsprint_input.screen_started,
      race: race,
    }),
    preRun: [load_data_files],
    instantiateWasm: instantiate_program,
    onRuntimeInitialized: function () {
      game.state = 'running';
      if (away.is_away())
        tapsprint_contract.program.set_away(true);
      // Inside another site's page the keys stay the host's until the player clicks the game.
      if (window.top === window.self)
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
