// Tap Sprint's web page: the player's input to the game (keys, pointers, the title's touch arrows),
// Esc in full screen, and the keys inside a host's page; where things go is layout.js.
// takes contract, game, layout, sound_controls; gives input
'use strict';

(function (parts) {
  const { contract, game, layout, sound_controls } = parts;

  // Keys the browser would otherwise use to scroll or move the focus.
  const PAGE_KEYS = new Set(['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
    'Home', 'End', 'Tab', 'Enter', 'Backspace', 'Escape']);

  const canvas = document.getElementById('game');
  const stage = document.getElementById('stage');
  const arrows = document.getElementById('arrows');
  const start_sound = sound_controls.start_sound;

  const pointers_down = new Set();  // pointer ids on the game, each holding Space

  // --- Keys to the game ---
  function send_key(code, ascii, down) {
    if (game.state !== 'running')
      return false;
    // The key's name goes through memory: a call that passes strings would wait for the game's yield.
    contract.write_key_name(code);
    return contract.program.key_event(ascii, down ? 1 : 0) !== 0;
  }

  function release_all_keys() {
    pointers_down.clear();
    if (game.state === 'running')
      contract.program.release_all_keys();
  }

  // Tab moves the focus among the page's buttons and out of the page, as on any page; the game
  // takes it only where there is nowhere else for it to go: no other button shown, no host's page
  // around this one.
  function game_takes_tab() {
    if (window.top !== window.self)
      return false;
    for (const element of document.querySelectorAll('button, a[href], input, select, textarea, [tabindex]'))
      if (element !== canvas && !element.disabled && element.tabIndex >= 0 && element.getClientRects().length > 0)
        return false;
    return true;
  }

  // Enter and Space on a focused button of the page press that button, not the game's keys.
  function pressing_page_control(event) {
    const target = event.target;
    return (event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space') &&
      target instanceof Element && target !== canvas && target.closest('button, a[href]') !== null;
  }

  // Keys the page leaves to the browser: the game neither takes them nor sees them go down.
  function page_key(event) {
    return (event.code === 'Tab' && !game_takes_tab()) || pressing_page_control(event);
  }

  // In full screen Esc only leaves full screen, as in every browser game; outside it ends the game.
  window.addEventListener('keydown', function (event) {
    start_sound();
    if (event.ctrlKey || event.metaKey || page_key(event))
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
      send_key(event.code, event.key.length === 1 ? event.key.charCodeAt(0) & 0xff : 0, true);
  });
  // A key let go always reaches the game, which forgets a release of a key it never had down.
  window.addEventListener('keyup', function (event) {
    if (!page_key(event) && PAGE_KEYS.has(event.code) && event.cancelable)
      event.preventDefault();
    send_key(event.code, 0, false);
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
    layout.pointer_down(event.pointerType);
    if (pointers_down.has(event.pointerId))
      return;
    if (pointers_down.size > 0)
      send_key('Space', 0, false);
    pointers_down.add(event.pointerId);
    send_key('Space', 32, true);
    if (event.pointerType !== 'touch' && stage.setPointerCapture && event.isTrusted)
      stage.setPointerCapture(event.pointerId);
  });
  // Firefox lets a page start its sound only once a finger lifts (a touch's pointerdown gives no
  // permission there): the sound is asked for again as the first finger goes up.
  function pointer_up(event) {
    if (event.type === 'pointerup')
      start_sound();
    if (!pointers_down.delete(event.pointerId))
      return;
    if (event.cancelable)
      event.preventDefault();
    if (pointers_down.size === 0)
      send_key('Space', 0, false);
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
      send_key(code, 0, true);
    });
    for (const type of ['pointerup', 'pointercancel'])
      button.addEventListener(type, function (event) {
        if (event.cancelable)
          event.preventDefault();
        if (type === 'pointerup')
          start_sound();
        send_key(code, 0, false);
      });
  }

  parts.input = Object.freeze({ release_all_keys: release_all_keys, send_key: send_key });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
