// The browser tests' pad: a pad of the standard mapping that the test puts into the page (its own
// navigator.getGamepads and the browser's connection events), presses and pulls out; and one game
// played with it that every engine runs, plus the host that forbids pads.
'use strict';

const assert = require('node:assert');
const path = require('node:path');
const {
  SITE, HOLD_MS, LONG, sleep, hold_key, trace, game_pixels, bmp_enlarged, wait_for_game_picture,
  shows_title, walk_on, sprint_to_result_and_title, expect_walk_on_trace,
} = require('./web_lib');

const A = 0;          // the standard mapping's bottom face button
const B = 1;
const BACK = 8;
const START = 9;
const DPAD_UP = 12;
const DPAD_DOWN = 13;
const STICK_Y = 1;
const PRESS_DISTANCE = 0.955;  // how far one press from a standstill takes the runner (the race's rules)

// Runs in the page: window.test_pad, the pad, and a note of when each screen began.
function install_pad() {
  if (window.test_pad)
    return;
  const pad = {
    id: 'test pad', index: 0, connected: false, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, function () { return { pressed: false, touched: false, value: 0 }; }),
  };
  function announce(type) {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  }
  const screens = {};
  (function watch() {
    if (window.tapsprint && window.tapsprint.screen && !(window.tapsprint.screen in screens))
      screens[window.tapsprint.screen] = performance.now();
    requestAnimationFrame(watch);
  }());
  window.test_pad = {
    screens: screens,
    taps_left: 0,
    plug: function () {
      pad.connected = true;
      Object.defineProperty(navigator, 'getGamepads', {
        configurable: true, value: function () { return [pad.connected ? pad : null, null, null, null]; },
      });
      announce('gamepadconnected');
    },
    unplug: function () {
      pad.connected = false;
      announce('gamepaddisconnected');
    },
    button: function (index, down) {
      pad.buttons[index] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp = performance.now();
    },
    axis: function (index, value) {
      pad.axes[index] = value;
      pad.timestamp = performance.now();
    },
    // count presses of a button, each down for one frame of the page only (shorter than a tick
    // where frames come at 60 a second), gap_ms apart and a few ms more each time, so that they fall
    // at every point of a tick.
    frame_taps: function (index, count, gap_ms) {
      window.test_pad.taps_left = count;
      (function press() {
        gap_ms += 7;
        requestAnimationFrame(function () {
          window.test_pad.button(index, true);
          requestAnimationFrame(function () {
            window.test_pad.button(index, false);
            if (--window.test_pad.taps_left > 0)
              setTimeout(press, gap_ms);
          });
        });
      }());
    },
  };
}

function pad_call(page, method, ...args) {
  return page.evaluate(function (name, list) { return window.test_pad[name].apply(null, list); }, method, args);
}

async function press_pad(page, button, ms) {
  await pad_call(page, 'button', button, true);
  await sleep(ms || HOLD_MS);
  await pad_call(page, 'button', button, false);
}

async function push_stick(page, value, ms) {
  await pad_call(page, 'axis', STICK_Y, value);
  await sleep(ms || HOLD_MS);
}

// The stadium (rows 10 to 34, which no figure or text covers) shows the background from column x:
// the runner has run x whole pixels.
const BACKGROUND = SITE && bmp_enlarged(path.join(SITE, 'bmp/background.bmp'));
const BACKGROUND_WIDTH = SITE && BACKGROUND.length / 4 / 480;
function stadium_at(rgb, x) {
  for (let y = 10; y < 35; y++)
    for (let column = 0; column < 80; column++) {
      const at = ((y * 8 + 4) * BACKGROUND_WIDTH + (column + x) * 8 + 4) * 4;
      const shown = 3 * (y * 80 + column);
      if (rgb[shown] !== BACKGROUND[at] || rgb[shown + 1] !== BACKGROUND[at + 1] || rgb[shown + 2] !== BACKGROUND[at + 2])
        return false;
    }
  return true;
}

function stadium(rgb) {
  return JSON.stringify(rgb.slice(3 * 80 * 10, 3 * 80 * 35));
}

// Once the runner has stopped (the stadium alike half a second apart), it stands after presses whole
// presses from a standstill.
async function expect_runner_after(page, presses, what) {
  const expected = Math.floor(presses * PRESS_DISTANCE);
  const until = Date.now() + LONG;
  let before = await game_pixels(page);
  for (;;) {
    await sleep(500);
    const after = await game_pixels(page);
    if (stadium(before) === stadium(after)) {
      let at = -1;
      for (let x = 0; x <= 465 && at < 0; x++)
        if (stadium_at(after, x))
          at = x;
      assert.strictEqual(at, expected, what + ': the runner stands at ' + at + ' pixels, not at ' + expected +
        ' after ' + presses + ' presses');
      return;
    }
    assert.ok(Date.now() < until, what + ': the race never stood still');
    before = after;
  }
}

// The whole game with the pad: the intro left with the bottom face button, the title's choice moved
// by the d-pad and the stick (a stick resting between a quarter and half way does not chatter), a
// button held from the walk-on giving nothing, presses of one frame each counted, the pad as far as
// the keys, pulled out mid-race with a button held, the race tapped to the result, and Back: in full
// screen (where full_screen(page) can bring it) it only leaves full screen; outside, it ends the game.
async function play_with_pad(page, full_screen) {
  await page.evaluate(install_pad);
  await pad_call(page, 'plug');
  // The intro counts the button from its 31st tick; it would end by itself on its 161st (5.4 s).
  await page.waitForFunction('window.test_pad.screens.intro !== undefined', { timeout: LONG });
  const intro_at = await page.evaluate('window.test_pad.screens.intro');
  await page.waitForFunction('performance.now() > ' + (intro_at + 1500), { timeout: LONG });
  await pad_call(page, 'button', A, true);
  await page.waitForFunction('window.test_pad.screens.title !== undefined', { timeout: LONG });
  const title_at = await page.evaluate('window.test_pad.screens.title');
  assert.ok(title_at - intro_at < 4500, 'the button left the intro (the title came ' + (title_at - intro_at) + ' ms after it)');
  await wait_for_game_picture(page, shows_title, 'the title');
  await sleep(500);
  assert.strictEqual(await page.evaluate('window.tapsprint.screen'), 'title', 'the button held from the intro starts no race');
  await pad_call(page, 'button', A, false);

  const help = function (rgb) { return !shows_title(rgb); };
  await press_pad(page, DPAD_DOWN);
  await wait_for_game_picture(page, help, 'the help after the d-pad down');
  await press_pad(page, DPAD_UP);
  await wait_for_game_picture(page, shows_title, 'the title after the d-pad up');
  // Let go for a moment: the d-pad and the stick together are one Up.
  await sleep(HOLD_MS);
  await push_stick(page, -0.8);
  await wait_for_game_picture(page, help, 'the help after the stick up');
  await push_stick(page, -0.4);
  await push_stick(page, -0.9);
  await push_stick(page, 0);
  await sleep(300);
  assert.ok(help(await game_pixels(page)), 'the stick back to 40 % and up again is one press, not two');
  await push_stick(page, 0.8);
  await push_stick(page, 0);
  await wait_for_game_picture(page, shows_title, 'the title after the stick down');

  // A button held from the walk-on on gives no boost.
  await walk_on(page, async function () {
    await press_pad(page, A);
    await page.waitForFunction('window.tapsprint.output.length >= 1', { timeout: LONG });
    await pad_call(page, 'button', A, true);
  });
  expect_walk_on_trace(await trace(page));
  await sleep(2000);
  await expect_runner_after(page, 0, 'a button held from the walk-on');
  await pad_call(page, 'button', A, false);
  await sleep(500);
  // Presses one frame long, each from a standstill: every one counts.
  await pad_call(page, 'frame_taps', A, 10, 700);
  await page.waitForFunction('window.test_pad.taps_left === 0', { timeout: LONG });
  await expect_runner_after(page, 10, 'ten presses of one frame each');
  // The pad's presses started the sound where the browser took them for gestures; where it did not,
  // the sound still waits for the first key, and starts with it.
  const sound_before_keys = await page.evaluate('window.tapsprint.sound');
  assert.ok(['none', 'waiting', 'running'].includes(sound_before_keys), 'the sound after the pad: ' + sound_before_keys);
  for (let i = 0; i < 4; i++) {
    await hold_key(page, 'Space', 300);
    await sleep(700);
  }
  await expect_runner_after(page, 14, 'four presses of Space after them');
  if (sound_before_keys !== 'none')
    await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
  // Pulled out with a button held: the button is let go, so Space counts again.
  await pad_call(page, 'button', A, true);
  await sleep(700);
  await pad_call(page, 'unplug');
  await sleep(300);
  for (let i = 0; i < 3; i++) {
    await hold_key(page, 'Space', 300);
    await sleep(700);
  }
  await expect_runner_after(page, 18, 'the pad pulled out mid-race');
  await pad_call(page, 'button', A, false);
  await pad_call(page, 'plug');

  const tap = function (ms) { return press_pad(page, A, ms); };
  await sprint_to_result_and_title(page, tap);
  if (full_screen && await full_screen(page)) {
    await press_pad(page, BACK);
    await page.waitForFunction('document.fullscreenElement === null || window.tapsprint.state === "ended"',
      { timeout: LONG });
    await sleep(1000);
    assert.strictEqual(await page.evaluate('window.tapsprint.state'), 'running', 'Back in full screen does not end the game');
    assert.strictEqual(await page.evaluate('document.fullscreenElement'), null, 'Back in full screen leaves it');
  }
  // Start is Space: it starts the race; Back then ends the game.
  await press_pad(page, START);
  await page.waitForFunction('window.tapsprint.screen === "race"', { timeout: LONG });
  await press_pad(page, BACK);
  await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
  assert.strictEqual(await page.evaluate('window.tapsprint.exit_status'), 0);
}

// A host that forbids pads (Permissions-Policy: gamepad=()): where the engine does not enforce it,
// getGamepads is made to throw as it does where it is enforced. A pad's connection event comes all the
// same; the game plays on with the keys, and the page says nothing about it.
const FORBIDDING_HOST = { headers: { 'Permissions-Policy': 'gamepad=()' } };
async function play_where_pads_are_forbidden(page) {
  const enforced = await page.evaluate(function () {
    try {
      navigator.getGamepads();
      Object.defineProperty(navigator, 'getGamepads', {
        configurable: true,
        value: function () { throw new DOMException('gamepad is not allowed in this document', 'SecurityError'); },
      });
      return false;
    } catch (forbidden) {
      return true;
    }
  });
  await page.evaluate(function () {
    const event = new Event('gamepadconnected');
    Object.defineProperty(event, 'gamepad', { value: { index: 0, connected: true, buttons: [], axes: [] } });
    window.dispatchEvent(event);
  });
  await wait_for_game_picture(page, shows_title, 'the title');
  await sleep(500);
  await hold_key(page, 'ArrowDown');
  await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help after Down');
  await hold_key(page, 'ArrowUp');
  await wait_for_game_picture(page, shows_title, 'the title after Up');
  await hold_key(page, 'Space');
  await page.waitForFunction('window.tapsprint.output.length > 0', { timeout: LONG });
  await hold_key(page, 'Escape');
  await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
  return enforced;
}

module.exports = { install_pad, play_with_pad, FORBIDDING_HOST, play_where_pads_are_forbidden };
