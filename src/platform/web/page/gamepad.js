// Tap Sprint's web page: the player's pads (the browser's Gamepad API, standard mapping) read once per
// frame of the page and handed to the game as keys, as fingers are.
// takes game, input, sound_controls; gives gamepad
'use strict';

(function (parts) {
  const { game, input, sound_controls } = parts;

  // Buttons of the standard mapping: the face buttons, the shoulders and Start are Space; Back is Esc;
  // the d-pad and the left stick's vertical axis are Up and Down.
  const SPACE_BUTTONS = [0, 1, 2, 3, 4, 5, 9];
  const BACK = 8;
  const DPAD_UP = 12;
  const DPAD_DOWN = 13;
  const STICK_Y = 1;
  const PRESS_AT = 0.5;     // a stick pushed past half way presses Up or Down
  const RELEASE_AT = 0.25;  // and lets go only once back within a quarter, so it never chatters

  const pads = new Map();   // what each pad (by index) held at the last frame
  let polling = false;
  let space_down = false;   // Space as sent to the game by the pads
  let up_down = false;
  let down_down = false;
  let back_down = false;

  function pad_record() {
    return { space: new Set(), stick_up: false, stick_down: false, dpad_up: false, dpad_down: false, back: false };
  }

  // The pads the browser shows; none where the host page forbids them (getGamepads throws) or where
  // the browser has no Gamepad API.
  function connected_pads() {
    try {
      return Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter(function (pad) {
        return pad && pad.connected;
      });
    } catch (forbidden) {
      return [];
    }
  }

  function pressed(pad, button) {
    const state = pad.buttons[button];
    return state !== undefined && (typeof state === 'object' ? state.pressed : state === 1);
  }

  // One direction of the stick, with its hysteresis.
  function follow_stick(was, position) {
    return was ? position >= RELEASE_AT : position >= PRESS_AT;
  }

  function set_key(code, ascii, down, was) {
    if (down !== was)
      input.send_key(code, down ? ascii : 0, down);
    return down;
  }

  // A press of a pad's button is a gesture where the browser says so; elsewhere the sound waits for
  // a key or a touch, as it would without the pad.
  function gesture() {
    if (navigator.userActivation && navigator.userActivation.isActive)
      sound_controls.start_sound();
  }

  // Once per frame while a pad is connected: every newly pressed Space button is a fresh press (Space
  // let go and pressed again, the port keeps each change for at least a tick); Space goes up with
  // the last button held on any pad; a pad gone lets go of what it held.
  function poll() {
    const seen = new Set();
    let fresh_presses = 0;
    let any_space = false;
    let up = false;
    let down = false;
    let back = false;
    for (const pad of connected_pads()) {
      seen.add(pad.index);
      const before = pads.get(pad.index) || pad_record();
      const now = pad_record();
      for (const button of SPACE_BUTTONS)
        if (pressed(pad, button)) {
          now.space.add(button);
          if (!before.space.has(button))
            fresh_presses++;
        }
      const stick = pad.axes[STICK_Y] || 0;
      now.stick_up = follow_stick(before.stick_up, -stick);
      now.stick_down = follow_stick(before.stick_down, stick);
      now.dpad_up = pressed(pad, DPAD_UP);
      now.dpad_down = pressed(pad, DPAD_DOWN);
      now.back = pressed(pad, BACK);
      pads.set(pad.index, now);
      any_space = any_space || now.space.size > 0;
      up = up || now.stick_up || now.dpad_up;
      down = down || now.stick_down || now.dpad_down;
      back = back || now.back;
    }
    for (const index of Array.from(pads.keys()))
      if (!seen.has(index))
        pads.delete(index);
    if (fresh_presses > 0) {
      gesture();
      if (space_down)
        input.send_key('Space', 0, false);
      input.send_key('Space', 32, true);
      space_down = true;
    } else if (space_down && !any_space) {
      input.send_key('Space', 0, false);
      space_down = false;
    }
    up_down = set_key('ArrowUp', 0, up, up_down);
    down_down = set_key('ArrowDown', 0, down, down_down);
    // Back is Esc: in full screen it only leaves full screen, as Esc does.
    if (back && !back_down) {
      gesture();
      if (document.fullscreenElement)
        document.exitFullscreen().catch(function () {});
      else
        input.send_key('Escape', 0, true);
    } else if (!back && back_down) {
      input.send_key('Escape', 0, false);
    }
    back_down = back;
    polling = pads.size > 0 || space_down || up_down || down_down;
    if (polling)
      window.requestAnimationFrame(poll);
  }

  function start_polling() {
    if (!polling) {
      polling = true;
      window.requestAnimationFrame(poll);
    }
  }

  // The browser shows a pad once one of its buttons has been pressed on this page; only then is there
  // anything to read, so a page without pads, or a host that forbids them, never asks.
  window.addEventListener('gamepadconnected', start_polling);
  window.addEventListener('gamepaddisconnected', start_polling);

  // A hidden page gets no frames: what the pads held is let go, as the keys are.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      pads.clear();
      space_down = up_down = down_down = back_down = false;
    }
  });

  parts.gamepad = Object.freeze({ connected: function () { return pads.size; } });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
