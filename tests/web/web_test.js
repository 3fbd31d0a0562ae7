// The game in a web browser: headless chromium plays the built site as a player would, through
// real key and touch events, and reads the page's canvas, console and sound output.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
// Every helper the cases shared with the other engines' tests, under the names the cases know.
const {
  SITE, HOLD_MS, TAP_MS, LONG, WIDTH, HEIGHT, INTRO, TITLE, puppeteer, list_cases, serve, sleep, hold_key, trace,
  canvas_pixels, game_pixels, bmp_enlarged, wait_for_game_picture, differing_pixels, wait_for_picture, shows_title,
  mostly_black, go_to_title, walk_on, sprint_to_result_and_title, expect_walk_on_trace,
} = require('./web_lib');

const ZIP = process.env.TAPSPRINT_WEB_ZIP;         // the built .zip
const CHROMIUM = process.env.TAPSPRINT_CHROMIUM || '/usr/bin/chromium';

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--window-size=800,600'],
    defaultViewport: { width: 800, height: 600 },
  });
  return {
    browser: browser,
    close: async function () {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the game's page and waits for its first frame; the console's lines are kept in page.lines.
async function open_game(browser, url, options) {
  const page = await browser.newPage();
  if (options && options.touch)
    await page.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
  page.lines = [];
  page.on('console', function (message) { page.lines.push(message.text()); });
  page.on('pageerror', function (error) { page.lines.push('page error: ' + error.message); });
  await page.goto(url);
  if (!options || !options.no_frame)
    await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
  return page;
}

// A copy of the site in a folder of its own, for cases that change a file.
function site_copy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-site-'));
  fs.cpSync(SITE, folder, { recursive: true });
  return folder;
}

async function with_game(root, options, body) {
  const server = await serve(root);
  const chromium = await launch();
  try {
    const page = await open_game(chromium.browser, server.url + ((options && options.sub_path) || ''), options);
    await body(page, chromium.browser);
  } finally {
    await chromium.close();
    server.close();
  }
}

const cases = {
  // The intro as the native game shows it: its picture enlarged eight times, pixel for pixel.
  async intro_picture() {
    await with_game(SITE, null, async function (page) {
      const shown = await wait_for_picture(page, function (rgba) { return differing_pixels(rgba, INTRO) === 0; },
        'the intro picture', 5000).catch(async function (error) {
        const last = await canvas_pixels(page);
        throw new Error(error.message + ': ' + differing_pixels(last.rgba, INTRO) + ' pixels differ, canvas ' +
          last.width + 'x' + last.height);
      });
      assert.strictEqual(shown.width, WIDTH);
      assert.strictEqual(shown.height, HEIGHT);
      const style = await page.evaluate(function () {
        const canvas = document.getElementById('game');
        return [getComputedStyle(canvas).imageRendering, canvas.getBoundingClientRect().width,
          canvas.getBoundingClientRect().height, window.scrollY];
      });
      assert.strictEqual(style[0], 'pixelated');
      // 800x600 holds 80x60 ten times over.
      assert.deepStrictEqual(style.slice(1, 3), [800, 600]);
      await page.screenshot({ path: path.join(os.tmpdir(), 'tapsprint-web-intro.png') });
    });
  },

  // The walk-on traces 1 to 721, one number per console line, then a race by tapping Space ends
  // with the result and the title again.
  async whole_race_by_keys() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await walk_on(page, function () { return hold_key(page, 'Space'); });
      expect_walk_on_trace(await trace(page));
      const console_numbers = page.lines.filter(function (line) { return /^\d+$/.test(line); }).map(Number);
      expect_walk_on_trace(console_numbers);
      await sprint_to_result_and_title(page, function (ms) { return hold_key(page, 'Space', ms); });
      const scroll = await page.evaluate('[window.scrollX, window.scrollY]');
      assert.deepStrictEqual(scroll, [0, 0], 'Space never scrolls the page');
    });
  },

  // Esc on the title ends the game: the sound stops and the page says how to play again.
  async esc_ends_game() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await hold_key(page, 'Escape');
      await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
      const ended = await page.evaluate(function () {
        return [window.tapsprint.exit_status, window.tapsprint.sound,
          document.getElementById('panel').hidden, document.getElementById('panel-text').textContent];
      });
      assert.deepStrictEqual(ended.slice(0, 3), [0, 'closed', false]);
      assert.match(ended[3], /The game has ended\.\nReload the page to play again\./);
      await page.screenshot({ path: path.join(os.tmpdir(), 'tapsprint-web-ended.png') });
    });
  },

  // On a touch screen: a finger held anywhere is Space; the arrows move the title's selection.
  async touch_race() {
    await with_game(SITE, { touch: true }, async function (page) {
      const touch = async function (ms) {
        await page.touchscreen.touchStart(400, 300);
        await sleep(ms || HOLD_MS);
        await page.touchscreen.touchEnd();
      };
      await go_to_title(page);
      const arrows_shown = await page.evaluate('!document.getElementById("arrows").hidden');
      assert.ok(arrows_shown, 'a touch screen shows the arrows');
      // Down shows the help panel, Up the run entry again: the picture changes and comes back.
      const down = await page.$('#arrows button[data-code="ArrowDown"]');
      const box = await down.boundingBox();
      await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
      await sleep(HOLD_MS);
      await page.touchscreen.touchEnd();
      await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help panel');
      const up = await page.$('#arrows button[data-code="ArrowUp"]');
      const up_box = await up.boundingBox();
      await page.touchscreen.touchStart(up_box.x + up_box.width / 2, up_box.y + up_box.height / 2);
      await sleep(HOLD_MS);
      await page.touchscreen.touchEnd();
      await wait_for_game_picture(page, shows_title, 'the title without its help panel');
      await walk_on(page, touch);
      expect_walk_on_trace(await trace(page));
      await sprint_to_result_and_title(page, touch);
    });
  },

  // The first key starts the sound, and what leaves the page is not silence; the key still counts.
  async sound_after_first_key() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      assert.strictEqual(await page.evaluate('window.tapsprint.sound'), 'waiting');
      await page.keyboard.down('ArrowDown');
      await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      await page.waitForFunction('window.tapsprint.sound_level() > 0.01', { timeout: LONG, polling: 100 });
      await page.keyboard.up('ArrowDown');
      // The same key moved the title's selection: the help panel shows.
      await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help panel');
    });
  },

  // A browser without Web Audio: the game's sound failure message is shown, and it plays on silent.
  async sound_failure() {
    const server = await serve(SITE);
    const chromium = await launch();
    try {
      const page = await chromium.browser.newPage();
      await page.evaluateOnNewDocument(function () {
        delete window.AudioContext;
        delete window.webkitAudioContext;
      });
      await page.goto(server.url);
      await page.waitForFunction('window.tapsprint.frames > 0', { timeout: LONG });
      const shown = await page.evaluate(function () {
        return [document.getElementById('panel').hidden, document.getElementById('panel-text').textContent,
          window.tapsprint.sound];
      });
      assert.deepStrictEqual(shown, [false, 'Error initialising sound system\nthis browser has no Web Audio', 'none']);
      await page.click('#panel-button');
      await go_to_title(page);
      assert.strictEqual(await page.evaluate('window.tapsprint.state'), 'running');
    } finally {
      await chromium.close();
      server.close();
    }
  },

  // A picture refused at start: the page shows the game's own message, and the game has stopped.
  async refused_picture() {
    const folder = site_copy();
    try {
      fs.writeFileSync(path.join(folder, 'bmp/title.bmp'), Buffer.from('BM this is not a picture'));
      await with_game(folder, { no_frame: true }, async function (page) {
        await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
        const shown = await page.evaluate(function () {
          return [window.tapsprint.exit_status, document.getElementById('panel').hidden,
            document.getElementById('panel-text').textContent];
        });
        assert.deepStrictEqual(shown.slice(0, 2), [1, false]);
        assert.match(shown[2], /^Tap Sprint cannot start\.\n\n.*bmp\/title\.bmp/s);
        // Standard error has the same sentence, on one line, as on a desktop.
        const error_line = page.lines.find(function (line) { return line.startsWith('tapsprint: '); });
        assert.ok(error_line && error_line.includes('bmp/title.bmp'), 'the console has the message');
        await page.screenshot({ path: path.join(os.tmpdir(), 'tapsprint-web-refused.png') });
      });
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  // A hidden tab gets no frames and plays no sound; back again, only two seconds of the pause are
  // worked off (the walk-on trace jumps by 60), and the music plays on.
  async hidden_tab() {
    await with_game(SITE, null, async function (page, browser) {
      await go_to_title(page);
      await page.keyboard.down('Space');
      await page.waitForFunction('window.tapsprint.output.length >= 30', { timeout: LONG });
      await page.keyboard.up('Space');
      await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      const other = await browser.newPage();
      await other.bringToFront();
      await page.waitForFunction('document.hidden', { timeout: LONG });
      await sleep(1000);
      const before = await page.evaluate('[window.tapsprint.frames, window.tapsprint.output.length, ' +
        'window.tapsprint.mixes, window.tapsprint.sound]');
      await sleep(5000);
      const during = await page.evaluate('[window.tapsprint.frames, window.tapsprint.output.length, ' +
        'window.tapsprint.mixes, window.tapsprint.sound]');
      assert.deepStrictEqual(during, before, 'no frames, ticks or sound while hidden');
      assert.strictEqual(before[3], 'paused');
      // The trace's length when the first frame back is shown.
      await page.evaluate(function () {
        const show = Module.page.show;
        Module.page.show = function (pixels, width, height) {
          window.trace_at_first_frame_back = window.tapsprint.output.length;
          Module.page.show = show;
          show(pixels, width, height);
        };
      });
      await page.bringToFront();
      await other.close();
      await page.waitForFunction('window.trace_at_first_frame_back !== undefined', { timeout: LONG });
      const first_after = await page.evaluate('window.trace_at_first_frame_back');
      assert.ok(first_after - before[1] >= 55 && first_after - before[1] <= 65,
        'the first frame back works off two seconds, not ' + (first_after - before[1]) + ' ticks');
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      await page.waitForFunction('window.tapsprint.output.length >= 721', { timeout: LONG });
      expect_walk_on_trace(await trace(page));
    });
  },

  // The zip's index.html at the root of any folder of a web server.
  async zip_in_sub_folder() {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-zip-'));
    try {
      const folder = path.join(root, 'games', 'tap sprint');
      fs.mkdirSync(folder, { recursive: true });
      execFileSync('python3', ['-m', 'zipfile', '-e', ZIP, folder]);
      assert.ok(fs.existsSync(path.join(folder, 'index.html')), 'index.html is at the zip\'s root');
      await with_game(root, { sub_path: 'games/tap%20sprint/' }, async function (page) {
        await wait_for_picture(page, function (rgba) { return differing_pixels(rgba, INTRO) === 0; },
          'the intro picture', 5000);
        await go_to_title(page);
      });
    } finally {
      fs.rmSync(root, { recursive: true, force: true });
    }
  },
};

if (!list_cases(cases))
  for (const [name, body] of Object.entries(cases))
    test(name, { timeout: 900000 }, body);
