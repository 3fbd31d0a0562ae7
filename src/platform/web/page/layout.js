// Tap Sprint's web page: where the canvas and the controls go, the title's touch arrows shown or
// not, and full screen. The first of the page's scripts, so that the loading screen is laid out as
// the game will be.
// takes site; gives layout
'use strict';

(function (parts) {
  const { site } = parts;
  const GAME_WIDTH = site.picture.width;  // the game's picture, as the build wrote it (site-files.js)
  const GAME_HEIGHT = site.picture.height;
  const MARGIN = 8;          // between the window's edge, the controls and the picture, in CSS pixels
  const ARROW_SIZE = 48;     // each touch arrow's side (page.css)

  const canvas = document.getElementById('game');
  const controls = document.getElementById('controls');
  const fullscreen_button = document.getElementById('fullscreen');
  const arrows = document.getElementById('arrows');

  let touch_seen = false;
  let screen = null;         // the screen the game runs, while it runs: intro, title or race
  let place = null;          // where the controls are: beside, below or over the picture

  // Judged by the screen's pointers, not by each event's: a browser may report a finger as a mouse.
  function is_touch_screen() {
    return touch_seen || (window.matchMedia !== undefined &&
      (window.matchMedia('(pointer: coarse)').matches || window.matchMedia('(any-pointer: coarse)').matches));
  }

  // A pointer on the game: a finger makes this a touch screen, whatever the media queries said.
  function pointer_down(type) {
    if (type === 'touch')
      touch_seen = true;
    show_arrows();
  }

  // Shown only on touch screens, and only while the title runs.
  function show_arrows() {
    const shown = is_touch_screen() && screen === 'title';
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
  fullscreen_button.addEventListener('click', function (event) {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      document.documentElement.requestFullscreen().then(function () {
        // A phone turns to landscape where the browser allows it.
        if (is_touch_screen() && screen_orientation_lockable())
          return window.screen.orientation.lock('landscape');
      }).catch(function () {});
    }
    if (event.detail !== 0)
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

    // Room for the arrows is kept on every touch screen, so the picture stays put when they come.
    const touch = is_touch_screen();
    const arrows_width = touch ? ARROW_SIZE + 2 * MARGIN : 0;
    const arrows_row_height = touch ? ARROW_SIZE + 2 * MARGIN : 0;
    const free_width = window_width - width;
    const free_height = window_height - height;
    let left = free_width / 2;
    let top = free_height / 2;
    place = null;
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
    // Every game pixel the same whole number of device pixels: the canvas starts on a device pixel
    // and is enlarged by a transform, whose numbers the browser keeps exact, where a size or a
    // position in CSS pixels would be rounded to the browser's layout units (a 64th or a 60th of a
    // CSS pixel, which at a ratio of 3 or 2.625 is no whole device pixel).
    canvas.style.width = canvas.width + 'px';
    canvas.style.height = canvas.height + 'px';
    canvas.style.transform = 'translate(' + Math.floor(left * ratio) / ratio + 'px, ' + Math.floor(top * ratio) / ratio +
      'px) scale(' + width / canvas.width + ', ' + height / canvas.height + ')';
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
  // A window moved to another screen, or a zoom that keeps its size in CSS pixels, changes only the
  // device pixel ratio: each ratio is watched until it changes.
  function watch_ratio() {
    if (window.matchMedia === undefined)
      return;
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    const changed = function () {
      query.removeEventListener('change', changed);
      window_changed();
      watch_ratio();
    };
    query.addEventListener('change', changed);
  }
  watch_ratio();

  full_screen_label();
  layout();

  // The game runs name (null once it has ended).
  function screen_started(name) {
    screen = name;
    show_arrows();
  }

  parts.layout = Object.freeze({ layout: layout, screen_started: screen_started, pointer_down: pointer_down,
    place: function () { return place; } });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
