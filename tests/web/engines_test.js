// The game's page in the other engines players use: Firefox (Debian's firefox-esr, through WebDriver
// BiDi) and WebKit (WebKitGTK's MiniBrowser, through WebKitWebDriver), played by real key events.
// usage: node engines_test.js ENGINE.CASE (exit 0 passed, 1 failed, 77 skipped with the reason
// printed), or node engines_test.js --list. The sound cases record the private PulseAudio server
// run_engine_test.sh starts (PULSE_SERVER, its sink in TAPSPRINT_PULSE_SINK).
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const {
  SITE, LONG, WIDTH, HEIGHT, INTRO, puppeteer, list_cases, serve, sleep, poll_until, hold_key, trace,
  canvas_pixels, wait_for_game_picture, differing_pixels, wait_for_picture, shows_title, go_to_title,
  expect_intro_picture, expect_esc_ends_game, walk_on,
  sprint_to_result_and_title, expect_walk_on_trace, expect_crisp_everywhere,
} = require('./web_lib');
const webdriver = require('./webdriver');
const { play_with_pad, FORBIDDING_HOST, play_where_pads_are_forbidden } = require('./pad_lib');

const SKIPPED = 77;

// A case that cannot run in this engine throws this, with the reason.
class Skip extends Error {}

// Key taps as one list of actions: down, up, each held for ms.
function tap_actions(count, ms) {
  const list = [];
  for (let i = 0; i < count; i++)
    list.push(['down', 'Space'], ['pause', ms], ['up', 'Space'], ['pause', ms]);
  return list;
}

// Each engine opens the page at url and gives { page, lines (console lines, or null where the
// driver cannot read them), burst(count, ms) (Space tapped count times in one call), screenshot(file),
// close() }.
const ENGINES = {
  async firefox(url) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-firefox-'));
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.TAPSPRINT_FIREFOX,
      headless: true,
      userDataDir: profile,
      defaultViewport: { width: 800, height: 600 },
      extraPrefsFirefox: {
        'browser.shell.checkDefaultBrowser': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'app.update.enabled': false,
      },
    });
    try {
      const page = await browser.newPage();
      const lines = [];
      page.on('console', function (message) { lines.push(message.text()); });
      page.on('pageerror', function (error) { lines.push('page error: ' + error.message); });
      await page.goto(url);
      const context = page.mainFrame().browsingContext;
      const session = context.userContext.browser.session;
      // Puppeteer's own evaluate gives the page a user activation each time, and Firefox starts a
      // page's sound on one: the page is read here through BiDi without one, as a player's page is
      // activated by the player's input alone. Results come back as JSON.
      const evaluate = async function (body, ...args) {
        const call = typeof body === 'function' ? '(' + body + ').apply(null, ' + JSON.stringify(args) + ')'
          : '(' + body + ')';
        const answer = await session.send('script.evaluate', {
          expression: 'Promise.resolve(' + call + ').then(function (value) { return JSON.stringify(value); })',
          target: { context: context.id }, awaitPromise: true, resultOwnership: 'none', userActivation: false,
        });
        const result = answer.result;
        if (result.type === 'exception')
          throw new Error('in the page: ' + result.exceptionDetails.text);
        return result.result.type === 'string' ? JSON.parse(result.result.value) : undefined;
      };
      // Puppeteer's BiDi keyboard knows Space only as the character.
      const bidi_key = function (key) { return key === 'Space' ? ' ' : key; };
      return {
        page: {
          evaluate: evaluate,
          waitForFunction: function (expression, options) { return poll_until(evaluate, expression, options); },
          keyboard: {
            down: function (key) { return page.keyboard.down(bidi_key(key)); },
            up: function (key) { return page.keyboard.up(bidi_key(key)); },
          },
        },
        lines: lines,
        burst: async function (count, ms) {
          const actions = tap_actions(count, ms).map(function (action) {
            if (action[0] === 'pause')
              return { type: 'pause', duration: action[1] };
            return { type: action[0] === 'down' ? 'keyDown' : 'keyUp', value: ' ' };
          });
          await context.performActions([{ type: 'key', id: 'taps', actions: actions }]);
        },
        screenshot: function (file) { return page.screenshot({ path: file }); },
        // The window's size in CSS pixels and its device pixel ratio (BiDi's setViewport), and a
        // PNG of it in device pixels.
        set_screen: function (screen) {
          return page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio });
        },
        screenshot_png: async function () { return Buffer.from(await page.screenshot({ type: 'png' })); },
        // One finger down on the page at x, y (CSS pixels) for ms, and up.
        touch: async function (x, y, ms) {
          await context.performActions([{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
            actions: [{ type: 'pointerMove', x: x, y: y }, { type: 'pointerDown', button: 0 },
              { type: 'pause', duration: ms }, { type: 'pointerUp', button: 0 }] }]);
        },
        close: async function () {
          await browser.close();
          fs.rmSync(profile, { recursive: true, force: true });
        },
      };
    } catch (error) {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
      throw error;
    }
  },

  async webkit(url) {
    const driver = await webdriver.start_driver(process.env.TAPSPRINT_WEBKIT_DRIVER, LONG);
    let page = null;
    try {
      page = await webdriver.open_session(driver, {});
      await page.set_window(820, 700);
      await page.goto(url);
    } catch (error) {
      if (page)
        await page.close().catch(function () {});
      await driver.stop();
      throw new Error(error.message + '\n' + driver.output());
    }
    return {
      page: page,
      lines: null,
      burst: function (count, ms) { return page.actions(tap_actions(count, ms)); },
      screenshot: async function (file) { fs.writeFileSync(file, await page.screenshot()); },
      close: async function () {
        await page.close().catch(function () {});
        await driver.stop();
      },
    };
  },
};

async function with_engine(engine, body, serving) {
  const server = await serve(SITE, serving);
  let opened = null;
  try {
    opened = await ENGINES[engine](server.url);
    await opened.page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
    await body(opened);
  } finally {
    if (opened)
      await opened.close();
    server.close();
  }
}

// The private sound server's output, recorded from its sink's monitor: level(from) is the loudest
// root mean square of a 50 ms block recorded since the time from (Date.now()), 0 for silence.
function record_sound() {
  const sink = process.env.TAPSPRINT_PULSE_SINK;
  if (!process.env.PULSE_SERVER || !sink)
    throw new Error('no private PulseAudio server: run the case through run_engine_test.sh');
  const rate = 44100;
  const block = rate / 20 * 4;  // 50 ms of s16le stereo
  const recorder = spawn('parec', ['--raw', '--format=s16le', '--rate=' + rate, '--channels=2',
    '--latency-msec=20', '-d', sink + '.monitor'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const blocks = [];  // [time, rms]
  let pending = Buffer.alloc(0);
  recorder.stdout.on('data', function (bytes) {
    pending = Buffer.concat([pending, bytes]);
    while (pending.length >= block) {
      let sum = 0;
      for (let i = 0; i < block; i += 2) {
        const sample = pending.readInt16LE(i) / 32768;
        sum += sample * sample;
      }
      blocks.push([Date.now(), Math.sqrt(sum / (block / 2))]);
      pending = pending.subarray(block);
    }
  });
  return {
    blocks: function () { return blocks.length; },
    level: function (from) {
      let loudest = 0;
      for (const [time, rms] of blocks)
        if (time >= from)
          loudest = Math.max(loudest, rms);
      return loudest;
    },
    stop: function () { recorder.kill('SIGTERM'); },
  };
}

async function wait_until(check, what) {
  const until = Date.now() + LONG;
  while (!(await check())) {
    assert.ok(Date.now() < until, what);
    await sleep(100);
  }
}

const CASES = {
  // The intro as the native game shows it: its picture enlarged eight times, pixel for pixel, on a
  // canvas the largest whole multiple of the game's size that fits the window, drawn without smoothing.
  async intro_picture(engine) {
    await with_engine(engine, async function (opened) {
      const page = opened.page;
      await expect_intro_picture(page);
      const style = await page.evaluate(function () {
        const canvas = document.getElementById('game');
        const box = canvas.getBoundingClientRect();
        return [getComputedStyle(canvas).imageRendering, box.width * devicePixelRatio,
          box.height * devicePixelRatio, innerWidth * devicePixelRatio, innerHeight * devicePixelRatio];
      });
      assert.strictEqual(style[0], 'pixelated');
      const scale = style[1] / 80;
      assert.ok(Number.isInteger(scale) && style[2] === 60 * scale, 'a whole multiple of 80x60: ' + style);
      assert.ok(style[1] <= style[3] && style[2] <= style[4], 'the canvas fits the window: ' + style);
      assert.ok(style[1] + 80 > style[3] || style[2] + 60 > style[4], 'no larger multiple fits: ' + style);
      await opened.screenshot(path.join(os.tmpdir(), 'tapsprint-' + engine + '-intro.png'));
    });
  },

  // The walk-on traces 1 to 721, then a race by tapping Space ends with the result and the title again.
  async whole_race_by_keys(engine) {
    await with_engine(engine, async function (opened) {
      const page = opened.page;
      await go_to_title(page);
      await walk_on(page, function () { return hold_key(page, 'Space'); });
      expect_walk_on_trace(await trace(page));
      if (opened.lines) {
        const console_numbers = opened.lines.filter(function (line) { return /^\d+$/.test(line); }).map(Number);
        expect_walk_on_trace(console_numbers);
      }
      await sprint_to_result_and_title(page, function (ms) { return hold_key(page, 'Space', ms); }, opened.burst);
      const scroll = await page.evaluate('[window.scrollX, window.scrollY]');
      assert.deepStrictEqual(scroll, [0, 0], 'Space never scrolls the page');
    });
  },

  // Silence until the first key; then the sound starts, the music reaches the sound server, and the
  // key still counts (Down shows the help panel).
  async sound_after_first_key(engine) {
    const recording = record_sound();
    try {
      await with_engine(engine, async function (opened) {
        const page = opened.page;
        await go_to_title(page);
        if (await page.evaluate('!(window.AudioContext || window.webkitAudioContext)'))
          throw new Skip('this ' + engine + ' has no Web Audio: the page can play no sound in it');
        await wait_until(function () { return recording.blocks() > 20; }, 'the recorder records nothing');
        assert.strictEqual(await page.evaluate('window.tapsprint.sound'), 'waiting');
        assert.strictEqual(recording.level(0), 0, 'silence before the first key');
        const pressed = Date.now();
        await page.keyboard.down('ArrowDown');
        await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
        await page.waitForFunction('window.tapsprint.sound_level() > 0.01', { timeout: LONG, polling: 100 });
        await wait_until(function () { return recording.level(pressed) > 0.01; },
          'the music never reached the sound server (loudest ' + recording.level(pressed) + ')');
        await page.keyboard.up('ArrowDown');
        await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help panel');
      });
    } finally {
      recording.stop();
    }
  },

  // The first touch starts the sound (and is the game's Space, the walk-on starting).
  async first_touch_sound(engine) {
    await with_engine(engine, async function (opened) {
      if (!opened.touch)
        throw new Skip(engine + '\'s driver has no touch');
      const page = opened.page;
      await go_to_title(page);
      if (await page.evaluate('!(window.AudioContext || window.webkitAudioContext)'))
        throw new Skip('this ' + engine + ' has no Web Audio');
      assert.strictEqual(await page.evaluate('window.tapsprint.sound'), 'waiting');
      await opened.touch(400, 300, 150);
      await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      await page.waitForFunction('window.tapsprint.screen === "race"', { timeout: LONG });
    });
  },

  // Every game pixel the same whole number of device pixels, with no blend, on phones, laptops and
  // zoomed pages (web_lib's screens).
  async crisp_pixels(engine) {
    await with_engine(engine, async function (opened) {
      if (!opened.set_screen)
        throw new Skip(engine + '\'s driver cannot set a device pixel ratio');
      await expect_crisp_everywhere(opened.page, opened.set_screen, opened.screenshot_png);
    });
  },

  // Esc on the title ends the game: the sound stops and the page says how to play again.
  async esc_ends_game(engine) {
    await with_engine(engine, async function (opened) {
      const page = opened.page;
      await expect_esc_ends_game(page);
      await opened.screenshot(path.join(os.tmpdir(), 'tapsprint-' + engine + '-ended.png'));
    });
  },
};

Object.assign(CASES, {
  // The game played with a pad, from the intro to Back.
  async pad_race(engine) {
    await with_engine(engine, async function (opened) {
      await play_with_pad(opened.page, null);
      expect_no_page_error(opened);
    });
  },

  // A host that forbids pads: the keys play on and the page reports no error.
  async pad_forbidden_by_host(engine) {
    await with_engine(engine, async function (opened) {
      await play_where_pads_are_forbidden(opened.page);
      expect_no_page_error(opened);
    }, FORBIDDING_HOST);
  },
});

function expect_no_page_error(opened) {
  if (opened.lines)
    assert.deepStrictEqual(opened.lines.filter(function (line) { return /^page error|Error/.test(line); }), []);
}

// Every case in every engine, named ENGINE.CASE.
const cases = {};
for (const engine of Object.keys(ENGINES))
  for (const [name, body] of Object.entries(CASES))
    cases[engine + '.' + name] = function () { return body(engine); };

async function main(name) {
  if (!cases[name]) {
    console.error('no case ' + name + ' (node engines_test.js --list names them)');
    return 2;
  }
  const started = Date.now();
  try {
    await cases[name]();
    console.log('passed: ' + name + ' in ' + ((Date.now() - started) / 1000).toFixed(1) + ' s');
    return 0;
  } catch (error) {
    if (error instanceof Skip) {
      console.log('SKIPPED: ' + name + ': ' + error.message);
      return SKIPPED;
    }
    console.error('FAIL: ' + name + ': ' + (error.stack || error));
    return 1;
  }
}

if (!list_cases(cases))
  main(process.argv[2]).then(function (status) { process.exit(status); });
