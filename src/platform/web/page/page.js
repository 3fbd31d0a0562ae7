// Tap Sprint's web page: loads the data files, shows the frames, starts the sound on the first
// gesture, and shows the game's messages and its end; the player's input is in input.js.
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
    frames: 0,
    first_frame_at: null,   // performance.now() of the first frame shown
    last_frame_at: null,
    messages: [],           // the game's messages, as shown
    output: [],             // its standard output, one line each
    sound: 'none',          // none (no output), waiting (for a gesture), running, paused, closed
    mixes: 0,               // sound buffers the output has pulled from the game
    sound_level: sound_level,
    // Seconds of sound the game has mixed since the start.
    seconds_mixed: function () { return game.state === 'running' ? Module._web_sound_seconds_mixed() : 0; },
    screen: null,           // the screen the game runs: intro, title, race
    layout: null,           // where the controls are: beside, below or over the picture
  };
  window.tapsprint = game;
  tapsprint_input.attach(game, start_sound);

  let image = null;
  let image_words = null;
  let audio = null;         // { context, processor, analyser }
  let gesture_seen = false;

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
      if (audio) {
        audio.context.suspend().catch(function () {});
        game.sound = 'paused';
      }
    } else if (gesture_seen) {
      start_sound();
    }
  });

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
      screen: tapsprint_input.screen_started,
    },
    preRun: [load_data_files],
    onRuntimeInitialized: function () {
      game.state = 'running';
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
