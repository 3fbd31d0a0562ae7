// Tap Sprint's web page: what the page knows of the game, one record that the other scripts fill in
// and the player's tools (and the tests) read as window.tapsprint.
// takes layout, contract, sound; gives game
'use strict';

(function (parts) {
  const { layout, contract, sound } = parts;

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
    // The loudness now leaving the page (0 when silent).
    sound_level: function () { return sound.level(); },
    // Seconds of sound the game has mixed since the start.
    seconds_mixed: function () { return game.state === 'running' ? contract.program.sound_seconds_mixed() : 0; },
    screen: null,           // the screen the game runs: intro, title, race
    get layout() { return layout.place(); },  // where the controls are: beside, below or over the picture
    sound_output: function () { return sound.kind(); },     // worklet, processor, ...
    sound_dry_runs: function () { return sound.dry_runs(); },
    get muted() { return sound.is_muted(); },  // the output silenced (the M key, the button)
    loaded_bytes: 0,        // of the program and data files, as they arrive
    total_bytes: 0,
    offline: 'none',        // none, kept (a service worker keeps the site), unavailable
    // Whether the game sees a key down now, and how many key events wait for it.
    key_down: function (code) {
      if (game.state !== 'running')
        return false;
      contract.write_key_name(code);
      return contract.program.key_is_down() !== 0;
    },
    keys_waiting: function () {
      return game.state === 'running' ? contract.program.key_events_waiting() : 0;
    },
  };
  window.tapsprint = game;
  parts.game = game;
}(window.tapsprint_parts = window.tapsprint_parts || {}));
