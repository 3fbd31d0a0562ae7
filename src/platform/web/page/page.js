// Tap Sprint's web page: joins the page's parts to the program (the calls page_contract.h names),
// and ends the page with the game.
// takes missing, contract, game, sound, away, host, layout, frames, messages, sound_controls, loading, offline; gives nothing
'use strict';

(function (parts) {
  const { missing, contract, game, sound, away, host, layout, frames, messages, sound_controls, loading, offline } = parts;

  const canvas = document.getElementById('game');

  // A script of the page could not be had (index.html says which): the program is not started.
  if (missing.length > 0) {
    window.Module = { instantiateWasm: function () { return {}; } };
    return;
  }

  frames.memory_from(function () { return window.Module.HEAPU8 ? window.Module.HEAPU8.buffer : null; });
  frames.when_first_shown(function () {
    loading.hide();
    offline.keep_for_offline();
    host.tell('ready');
  });

  // --- The host's page around an iframe (host.js) ---
  const body_classes = document.body.classList;
  host.attach({
    mute: function () { sound.set_host_muted(true); },
    unmute: function () { sound.set_host_muted(false); },
    pause: function () { away.set('host', true); },
    resume: function () { away.set('host', false); },
    hide_buttons: function () { body_classes.add('host-buttons-hidden'); layout.layout(); },
    show_buttons: function () { body_classes.remove('host-buttons-hidden'); layout.layout(); },
  });
  if (host.buttons_hidden_by_address())
    body_classes.add('host-buttons-hidden');

  // The race's start and its result, for the page's record and its host.
  function race(what, time_text) {
    const finished = what === 'finished';
    game.race = { state: what, time: finished ? time_text : null };
    host.tell(finished ? 'race_finished' : 'race_started', finished ? { time: time_text } : {});
  }

  function game_ended(status) {
    game.state = 'ended';
    game.exit_status = status;
    sound_controls.close_audio();
    layout.screen_started(null);
    loading.hide();
    messages.show_end(status);
  }

  window.Module = {
    canvas: canvas,
    page: contract.page_answers({
      show: function (address, width, height, first_row, rows) {
        frames.show(window.Module.HEAPU8.buffer, address, width, height, first_row, rows);
      },
      waitForFrame: frames.wait_for_frame,
      openAudio: sound_controls.open_audio,
      closeAudio: sound_controls.close_audio,
      message: messages.message,
      title: function (text) { document.title = text; },
      screen: function (name) {
        game.screen = name;
        layout.screen_started(name);
      },
      race: race,
    }),
    preRun: [function () { loading.load_data_files(window.Module); }],
    instantiateWasm: loading.instantiate_program,
    onRuntimeInitialized: function () {
      game.state = 'running';
      if (away.is_away())
        contract.program.set_away(true);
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
      // The game plays on without its music, and says so on the page as on its console.
      const music_off = /^tapsprint: (music off: .*)$/.exec(text);
      if (music_off)
        messages.note(music_off[1]);
    },
    onExit: game_ended,
  };
}(window.tapsprint_parts = window.tapsprint_parts || {}));
