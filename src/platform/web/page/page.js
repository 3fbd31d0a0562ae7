// Tap Sprint's web page: joins the page's parts to the program (the calls page_contract.h names),
// and ends the page with the game.
// takes missing, contract, game, layout, frames, messages, sound_controls, loading, offline; gives nothing
'use strict';

(function (parts) {
  const { missing, contract, game, layout, frames, messages, sound_controls, loading, offline } = parts;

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
  });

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
    }),
    preRun: [function () { loading.load_data_files(window.Module); }],
    instantiateWasm: loading.instantiate_program,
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
      // The game plays on without its music, and says so on the page as on its console.
      const music_off = /^tapsprint: (music off: .*)$/.exec(text);
      if (music_off)
        messages.note(music_off[1]);
    },
    onExit: game_ended,
  };
}(window.tapsprint_parts = window.tapsprint_parts || {}));
