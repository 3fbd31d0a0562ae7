// Tap Sprint's web page: the player's input (keys, pointers, the title's touch arrows), the page's
// own controls, where the canvas and the controls go, full screen, and the keys inside a host's page.
'use strict';

window.tapsprint_input = (function () {
  const GAME_WIDTH = 80;
  const GAME_HEIGHT = 60;
  const MARGIN = 8;          // between the window's edge, the controls and the picture, in CSS pixels
  const ARROW_SIZE = 48;     // each touch arrow's side (page.css)
  // Keys the browser would otherwise use to scroll or move the focus.
  const PAGE_KEYS = new Set(['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
    'Home', 'End', 'Tab', 'Enter', 'Backspace', 'Escape']);

  const canvas = document.getElementById('game');
  const stage = document.getElementById('stage');
  const controls = document.getElementById('controls');
  const fullscreen_button = document.getElementById('fullscreen');
  const arrows = document.getElementById('arrows');

  let game = { state: 'loading' };
  let start_sound = function () {};
  let screen = null;              // the screen the game runs: intro, title or race
  let touch_seen = false;
  const pointers_down = new Set();  // pointer ids on the game, each holding Space

  function is_touch_screen() {
    return touch_seen || (window.matchMedia !== undefined &&
      (window.matchMedia('(pointer: coarse)').matches || window.matchMedia('(any-pointer: coarse)').matches));
  }

  // --- Keys to the game ---
  // event: the browser's event, whose time stamp says when the player made the change (the game
  // applies it at the tick of that moment, however late the page's next frame comes).
  function send_key(code, ascii, down, event) {
    if (game.state !== 'running')
      return false;
    // The key's name goes through memory: a call that passes strings would wait for the game's yield.
    tapsprint_contract.write_key_name(code);
    return tapsprint_contract.program.key_event(ascii, down ? 1 : 0, event_time(event)) !== 0;
  }

  // An event's time on performance.now()'s clock; its handling time where the browser gives none.
  function event_time(event) {
    const now = performance.now();
    const stamp = event && event.timeStamp;
    return typeof stamp === 'number' && stamp > 0 && stamp <= now ? stamp : now;
  }

  function release_all_keys() {
    pointers_down.clear();
    if (game.state === 'running')
      tapsprint_contract.program.release_all_keys();
  }

  // In full screen Esc only leaves full screen, as in every browser game; outside it ends the game.
  window.addEventListener('keydown', function (event) {
    start_sound();
    if (event.ctrlKey || event.metaKey)
      return;
    if (event.code === 'Escape' && document.fullscreenElement) {
      if (event.cancelable)
        event.preventDefault();
      document.exitFullscreen().catch(function () {});
      return;
    }
    if (PAGE_KEYS.has(event.code) && event.cancelable)
      event.preventDefault();
    if (!event.repeat)
      send_key(event.code, event.key.length === 1 ? event.key.charCodeAt(0) & 0xff : 0, true, event);
  });
  window.addEventListener('keyup', function (event) {
    if (PAGE_KEYS.has(event.code) && event.cancelable)
      event.preventDefault();
    send_key(event.code, 0, false, event);
  });
  // Keys let go elsewhere (another window, the host page around an iframe) never reach the game.
  window.addEventListener('blur', release_all_keys);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden)
      release_all_keys();
  });

  // --- Pointers on the game: a finger, a mouse button or a pen is Space ---
  // Every new finger is a fresh press, even while another is still down: Space is let go and
  // pressed again (the port keeps each change for at least a tick). Space goes up with the last.
  stage.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'mouse' && event.button !== 0)
      return;
    if (event.cancelable)
      event.preventDefault();
    // Inside a host's page this takes the keys from it, without scrolling the host.
    canvas.focus({ preventScroll: true });
    start_sound();
    if (event.pointerType === 'touch' && !touch_seen) {
      touch_seen = true;
      show_arrows();
    }
    if (pointers_down.has(event.pointerId))
      return;
    if (pointers_down.size > 0)
      send_key('Space', 0, false, event);
    pointers_down.add(event.pointerId);
    send_key('Space', 32, true, event);
    if (event.pointerType !== 'touch' && stage.setPointerCapture && event.isTrusted)
      stage.setPointerCapture(event.pointerId);
  });
  function pointer_up(event) {
    if (!pointers_down.delete(event.pointerId))
      return;
    if (event.cancelable)
      event.preventDefault();
    if (pointers_down.size === 0)
      send_key('Space', 0, false, event);
  }
  stage.addEventListener('pointerup', pointer_up);
  stage.addEventListener('pointercancel', pointer_up);
  stage.addEventListener('contextmenu', function (event) {
    if (event.cancelable)
      event.preventDefault();
  });

  // The arrows are Up and Down, for the title's choices.
  for (const button of arrows.querySelectorAll('button')) {
    const code = button.dataset.code;
    button.addEventListener('pointerdown', function (event) {
      if (event.cancelable)
        event.preventDefault();
      start_sound();
      send_key(code, 0, true, event);
    });
    for (const type of ['pointerup', 'pointercancel'])
      button.addEventListener(type, function (event) {
        if (event.cancelable)
          event.preventDefault();
        send_key(code, 0, false, event);
      });
  }

  // Shown only on touch screens, and only while the title runs.
  function show_arrows() {
    const shown = is_touch_screen() && screen === 'title' && game.state === 'running';
    if (arrows.hidden === shown) {
      arrows.hidden = !shown;
      layout();
    }
  }

  function screen_started(name) {
    screen = name;
    game.screen = name;
    show_arrows();
  }

  // --- Full screen, where the page may have it ---
  function full_screen_label() {
    fullscreen_button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  }
  fullscreen_button.hidden = !document.fullscreenEnabled;
  fullscreen_button.addEventListener('click', function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      document.documentElement.requestFullscreen().then(function () {
        // A phone turns to landscape where the browser allows it.
        if (is_touch_screen() && screen_orientation_lockable())
          return window.screen.orientation.lock('landscape');
      }).catch(function () {});
    }
    canvas.focus();
  });
  function screen_orientation_lockable() {
    return window.screen.orientation !== undefined && typeof window.screen.orientation.lock === 'function';
  }
  document.addEventListener('fullscreenchange', function () {
    full_screen_label();
    layout();
  });

  // --- Where things go ---
  // The canvas is the largest whole multiple of 80x60 in device pixels that fits the window. The
  // controls go beside the picture (top right, the arrows bottom left) where the window leaves
  // room, else below it, else small over the bottom corners, which the title's words and the
  // race's runner never use.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const window_width = document.documentElement.clientWidth || window.innerWidth;
    const window_height = document.documentElement.clientHeight || window.innerHeight;
    const scale = Math.max(1, Math.floor(Math.min(window_width * ratio / GAME_WIDTH,
      window_height * ratio / GAME_HEIGHT)));
    const width = GAME_WIDTH * scale / ratio;
    const height = GAME_HEIGHT * scale / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';

    // Room for the arrows is kept on every touch screen, so the picture stays put when they come.
    const touch = is_touch_screen();
    const arrows_width = touch ? ARROW_SIZE + 2 * MARGIN : 0;
    const arrows_row_height = touch ? ARROW_SIZE + 2 * MARGIN : 0;
    const free_width = window_width - width;
    const free_height = window_height - height;
    let left = free_width / 2;
    let top = free_height / 2;
    let place = null;
    // Beside or below at their size, else beside or below made small, else small over the corners.
    for (const [where, small] of [['beside', false], ['below', false], ['beside', true], ['below', true]]) {
      place_controls(where, small);
      const box = controls.getBoundingClientRect();
      const controls_width = box.width > 0 ? box.width + 2 * MARGIN : 0;
      const controls_height = box.height > 0 ? box.height + 2 * MARGIN : 0;
      if (where === 'beside' && free_width >= controls_width + arrows_width) {
        left = arrows_width + (free_width - controls_width - arrows_width) / 2;
      } else if (where === 'below' && free_height >= Math.max(controls_height, arrows_row_height)) {
        top = (free_height - Math.max(controls_height, arrows_row_height)) / 2;
      } else {
        continue;
      }
      place = where;
      break;
    }
    if (place === null) {
      place = 'over';
      place_controls(place, true);
    }
    canvas.style.left = Math.floor(left) + 'px';
    canvas.style.top = Math.floor(top) + 'px';
    game.layout = place;
  }
  function place_controls(where, small) {
    const classes = document.body.classList;
    classes.remove('controls-beside', 'controls-below', 'controls-over');
    classes.add('controls-' + where);
    classes.toggle('controls-small', small);
  }
  // A window that changes may be a touch screen now (a tablet's keyboard taken off).
  function window_changed() {
    show_arrows();
    layout();
  }
  window.addEventListener('resize', window_changed);
  if (window.visualViewport)
    window.visualViewport.addEventListener('resize', window_changed);

  // Called once by page.js with the page's record of the game and its sound's start.
  function attach(record, sound_start) {
    game = record;
    start_sound = sound_start;
    game.screen = screen;
    // For the tests: whether the game sees a key down now, and how many key events wait for it.
    game.key_down = function (code) {
      if (game.state !== 'running')
        return false;
      tapsprint_contract.write_key_name(code);
      return tapsprint_contract.program.key_is_down() !== 0;
    };
    game.keys_waiting = function () {
      return game.state === 'running' ? tapsprint_contract.program.key_events_waiting() : 0;
    };
    full_screen_label();
    layout();
  }

  return { attach: attach, screen_started: screen_started, show_arrows: show_arrows, layout: layout };
}());
