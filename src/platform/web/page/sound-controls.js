// Tap Sprint's web page: the sound's start on the player's first gesture, its pause while the page
// is hidden, and the mute (the sound button and the M key); the output itself is sound.js.
// takes game, sound; gives sound_controls
'use strict';

(function (parts) {
  const { game, sound } = parts;

  const canvas = document.getElementById('game');
  const sound_button = document.getElementById('sound');
  let gesture_seen = false;

  // Allegro's mixer feeding the page's output.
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

  // The sound button and the M key (which the game never reads) silence the output or bring it
  // back; the music goes on underneath.
  function show_muted() {
    // Like Full screen, the label says what a press does; pressed is muted.
    sound_button.textContent = game.muted ? 'Sound on' : 'Sound off';
    sound_button.setAttribute('aria-pressed', game.muted ? 'true' : 'false');
  }
  // The game's other tabs hear of a mute here, and this one of theirs: one switch for them all.
  const other_tabs = window.BroadcastChannel ? new BroadcastChannel('tapsprint-sound') : null;
  if (other_tabs)
    other_tabs.onmessage = function (event) {
      if (event.data && typeof event.data.muted === 'boolean') {
        sound.set_muted(event.data.muted);
        show_muted();
      }
    };
  function toggle_muted() {
    sound.set_muted(!sound.is_muted());
    show_muted();
    if (other_tabs)
      other_tabs.postMessage({ muted: sound.is_muted() });
  }
  sound_button.addEventListener('click', function (event) {
    start_sound();
    toggle_muted();
    // A click or a touch gives the keys back to the game; Enter or Space leaves the focus here.
    if (event.detail !== 0)
      canvas.focus();
  });
  // The key labelled M, wherever the keyboard's layout puts it.
  window.addEventListener('keydown', function (event) {
    if ((event.key === 'm' || event.key === 'M') && !event.repeat && !event.ctrlKey && !event.metaKey && !event.altKey)
      toggle_muted();
  });
  show_muted();

  // A hidden page pauses the sound with the frames, so nothing plays on alone or repeats.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (sound.is_open()) {
        sound.suspend();
        game.sound = 'paused';
      }
    } else if (gesture_seen) {
      start_sound();
    }
  });

  parts.sound_controls = Object.freeze({ open_audio: open_audio, close_audio: close_audio, start_sound: start_sound });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
