// Tap Sprint's web page: where the canvas and the controls go, the title's touch arrows shown or
// not, and full screen.
// takes game; gives layout
'use strict';

(function (parts) {
  const { game } = parts;

  const GAME_WIDTH = 80;
  const GAME_HEIGHT = 60;
  const MARGIN = 8;          // between the window's edge, the controls and the picture, in CSS pixels
  const ARROW_SIZE = 48;     // each touch arrow's side (page.css)

  const canvas = document.getElementById('game');
  const controls = document.getElementById('controls');
  const fullscreen_button = document.getElementById('fullscreen');
  const arrows = document.getElementById('arrows');

  let touch_seen = false;

  function is_touch_screen() {
    return touch_seen || (window.matchMedia !== undefined &&
      (window.matchMedia('(pointer: coarse)').matches || window.matchMedia('(any-pointer: coarse)').matches));
  }

  // A finger on the game: this is a touch screen, whatever the media queries said.
  function touch_started() {
    if (touch_seen)
      return;
    touch_seen = true;
    show_arrows();
  }

  // Shown only on touch screens, and only while the title runs.
  function show_arrows() {
    const shown = is_touch_screen() && game.screen === 'title' && game.state === 'running';
    if (arrows.hidden === shown) {
      arrows.hidden = !shown;
      layout();
    }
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

  full_screen_label();
  layout();

  parts.layout = Object.freeze({ layout: layout, show_arrows: show_arrows, touch_started: touch_started });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
