// The game in a web browser: headless chromium plays the built site as a player would, through
// real key and touch events, and reads the page's canvas, console and sound output; the site as an
// installable app that plays offline.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawn } = require('node:child_process');
// Every helper the cases shared with the other engines' tests, under the names the cases know.
const {
  SITE, HOLD_MS, TAP_MS, LONG, WIDTH, HEIGHT, INTRO, TITLE, puppeteer, list_cases, serve, sleep, hold_key, trace,
  canvas_pixels, game_pixels, bmp_enlarged, wait_for_game_picture, differing_pixels, wait_for_picture, shows_title,
  mostly_black, go_to_title, expect_intro_picture, expect_esc_ends_game, walk_on, sprint_to_result_and_title,
  expect_walk_on_trace, expect_crisp_everywhere, sound_follows_mix,
} = require('./web_lib');
const { play_with_pad, FORBIDDING_HOST, play_where_pads_are_forbidden } = require('./pad_lib');

const ZIP = process.env.TAPSPRINT_WEB_ZIP;         // the built .zip
const CHROMIUM = process.env.TAPSPRINT_CHROMIUM || '/usr/bin/chromium';

async function launch(extra_args) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--window-size=800,600'].concat(extra_args || []),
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

// Opens the game's page and waits for its first frame; the console's lines are kept in page.lines,
// its warnings and errors, and the browser's own (such as deprecations), also in page.complaints.
async function open_game(browser, url, options) {
  const page = await browser.newPage();
  if (options && options.touch)
    await page.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
  page.lines = [];
  page.problems = [];  // console errors and the browser's interventions
  page.complaints = [];  // console warnings and errors, and the browser's own log's
  page.on('console', function (message) {
    page.lines.push(message.text());
    if (message.type() === 'error' || /Intervention|Ignored attempt/.test(message.text()))
      page.problems.push(message.type() + ': ' + message.text());
    if (message.type() === 'warn' || message.type() === 'error')
      page.complaints.push(message.type() + ': ' + message.text());
  });
  if (options && options.preload)
    await page.evaluateOnNewDocument(options.preload);
  if (options && options.no_blur)
    await page.evaluateOnNewDocument(function () {
      window.addEventListener('blur', function (event) { event.stopImmediatePropagation(); }, true);
    });
  page.on('pageerror', function (error) {
    page.lines.push('page error: ' + error.message);
    page.problems.push('page error: ' + error.message);
    page.complaints.push('page error: ' + error.message);
  });
  page.session = await page.createCDPSession();
  page.session.on('Log.entryAdded', function (event) {
    if (event.entry.level === 'warning' || event.entry.level === 'error')
      page.complaints.push(event.entry.source + ' ' + event.entry.level + ': ' + event.entry.text);
  });
  await page.session.send('Log.enable');
  if (options && options.offline)
    await go_offline(page);
  await page.goto(url);
  if (!options || !options.no_frame)
    await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
  return page;
}

// The DevTools protocol's offline emulation, for the page and what it starts.
async function go_offline(page) {
  await page.session.send('Network.enable');
  await page.session.send('Network.emulateNetworkConditions',
    { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
}

// Waits until the site's service worker controls the page and its cache holds every file of the
// site but the worker itself; returns the cache's name.
async function kept_offline(page, site) {
  const expected = site_file_count(site || SITE) - 1;
  await page.waitForFunction(async function (count) {
    if (!navigator.serviceWorker.controller)
      return false;
    const names = (await caches.keys()).filter(function (name) { return name.startsWith('tapsprint-'); });
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length === count;
  }, { timeout: LONG, polling: 200 }, expected);
  return page.evaluate(async function () { return (await caches.keys())[0]; });
}

function site_file_count(folder) {
  let count = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true }))
    count += entry.isDirectory() ? site_file_count(path.join(folder, entry.name)) : 1;
  return count;
}

// A PNG's width and height, from its header.
function png_size(file) {
  const bytes = fs.readFileSync(file);
  assert.strictEqual(bytes.toString('latin1', 1, 4), 'PNG', file + ' is a PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// A picture's own pixels (a 24-bit BMP), as RGB rows from the top.
function bmp_rgb(file) {
  const bytes = fs.readFileSync(file);
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const height = Math.abs(bytes.readInt32LE(22));
  const bottom_up = bytes.readInt32LE(22) > 0;
  const row_bytes = Math.ceil(width * 3 / 4) * 4;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const at = offset + (bottom_up ? height - 1 - y : y) * row_bytes + x * 3;
      const out = (y * width + x) * 3;
      rgb[out] = bytes[at + 2];
      rgb[out + 1] = bytes[at + 1];
      rgb[out + 2] = bytes[at];
    }
  return { width: width, height: height, rgb: rgb };
}

const BACKGROUND = SITE && bmp_rgb(path.join(SITE, 'bmp/background.bmp'));
// Rows of the race picture with nothing but the background (the crowd): below the time, above the runner.
const CROWD_ROWS = [12, 34];

// How far the background has scrolled in the race picture: the runner's distance in whole pixels.
function runner_distance(rgb) {
  let best = -1;
  let best_differing = Infinity;
  for (let offset = 0; offset + 80 <= BACKGROUND.width; offset++) {
    let differing = 0;
    for (let y = CROWD_ROWS[0]; y < CROWD_ROWS[1] && differing < best_differing; y++)
      for (let x = 0; x < 80; x++) {
        const shown = (y * 80 + x) * 3;
        const own = (y * BACKGROUND.width + offset + x) * 3;
        if (rgb[shown] !== BACKGROUND.rgb[own] || rgb[shown + 1] !== BACKGROUND.rgb[own + 1] ||
            rgb[shown + 2] !== BACKGROUND.rgb[own + 2])
          differing++;
      }
    if (differing < best_differing) {
      best_differing = differing;
      best = offset;
    }
  }
  assert.strictEqual(best_differing, 0, 'the race picture shows the background');
  return best;
}

// The runner's distance once it has stood still for a second.
async function distance_when_stopped(page) {
  const until = Date.now() + LONG;
  let last = runner_distance(await game_pixels(page));
  for (;;) {
    await sleep(1000);
    const now = runner_distance(await game_pixels(page));
    if (now === last)
      return now;
    assert.ok(Date.now() < until, 'the runner never stopped');
    last = now;
  }
}

// Events sent inside the page on their own clock, in one call, as fingers, a mouse or keys would;
// resolves when all are sent. Each step starts with its time in milliseconds from the start:
// pointer steps are [ms, 'down', 'up' or 'cancel', pointer id] on the canvas, key steps [ms, 'keydown' or
// 'keyup', code] on the window; once the page expression stop (when given) holds, no more are sent.
async function play_events(page, steps, pointer_type, stop) {
  await page.evaluate(function (steps, pointer_type, stop) {
    const canvas = document.getElementById('game');
    const box = canvas.getBoundingClientRect();
    function dispatch(step) {
      if (!pointer_type) {
        window.dispatchEvent(new KeyboardEvent(step[1], { code: step[2], key: step[2], bubbles: true, cancelable: true }));
        return;
      }
      const down = step[1] === 'down';
      canvas.dispatchEvent(new PointerEvent(step[1] === 'cancel' ? 'pointercancel' : down ? 'pointerdown' : 'pointerup', {
        pointerId: step[2], pointerType: pointer_type, isPrimary: step[2] === steps[0][2], bubbles: true,
        cancelable: true, button: 0, buttons: down ? 1 : 0,
        clientX: box.left + box.width / 2 + step[2] * 10, clientY: box.top + box.height / 2,
      }));
    }
    return new Promise(function (resolve) {
      const started = performance.now();
      let next = 0;
      function send() {
        while (next < steps.length && performance.now() - started >= steps[next][0])
          dispatch(steps[next++]);
        if (stop && eval(stop))
          next = steps.length;
        if (next < steps.length)
          setTimeout(send, Math.max(0, steps[next][0] - (performance.now() - started)));
        else
          resolve();
      }
      send();
    });
  }, steps, pointer_type, stop || null);
}

async function play_pointers(page, steps, pointer_type) {
  await play_events(page, steps, pointer_type || 'touch');
}

// stop: an expression in the page; once it holds, the steps left are not sent.
async function play_keys(page, steps, stop) {
  await play_events(page, steps, null, stop);
}

// COUNT touches at RATE a second: one finger (each lifted before the next) or two thumbs in turn
// (each still down when the other lands).
function touches(count, rate, thumbs) {
  const period = 1000 / rate;
  const steps = [];
  for (let i = 0; i < count; i++) {
    const id = thumbs ? 2 + i % 2 : 2;
    steps.push([i * period, 'down', id], [i * period + (thumbs ? period * 1.5 : period / 2), 'up', id]);
  }
  return steps.sort(function (a, b) { return a[0] - b[0]; });
}

// Waits until the game has been through its walk-on and the race runs.
async function start_race(page, press) {
  await go_to_title(page);
  await walk_on(page, press);
  expect_walk_on_trace(await trace(page));
  assert.strictEqual(await page.evaluate('window.tapsprint.screen'), 'race');
  await sleep(500);
}

function overlapping(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A host's page on its own server (another origin than the game's): the game in a 640x480 iframe
// at the top, text below it long enough to scroll.
// The host keeps what the game's frame posts in window.received; a small frame of its own, #other,
// is another window that may post to the game. after_html: the host's own links after the game (a
// link "Before" comes before it).
async function serve_host(game_url, iframe_attributes, after_html) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-host-'));
  fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><html><head><meta charset="utf-8"><title>Games</title>' +
    '<script>window.received = []; window.addEventListener("message", function (event) {' +
    ' if (event.source === document.getElementById("game").contentWindow) window.received.push(event.data); });</script>' +
    '</head><body style="margin:0">' + (after_html ? '<a id="before" href="#before">Before</a>' : '') +
    '<iframe id="game" src="' + game_url + '" width="640" height="480" ' +
    (iframe_attributes || '') + ' style="border:0;display:block"></iframe>' + (after_html || '') +
    '<iframe id="other" srcdoc="<p>an advert</p>" width="100" height="20" style="border:0;display:block"></iframe>' +
    '<p id="text" style="height:4000px">Other games below.</p></body></html>');
  const server = await serve(folder);
  return { url: server.url, close: function () { server.close(); fs.rmSync(folder, { recursive: true, force: true }); } };
}

// The game in a host's page (serve_host, iframe_attributes added to its iframe) on another origin,
// in chromium: body(page, frame) once the game's frame shows its first picture.
async function with_hosted_game(iframe_attributes, body) {
  await with_browser(SITE, null, async function (browser, game_server) {
    const host = await serve_host(game_server.url, iframe_attributes);
    try {
      const page = await browser.newPage();
      page.lines = [];
      page.on('console', function (message) { page.lines.push(message.text()); });
      await page.goto(host.url);
      assert.notStrictEqual(new URL(host.url).origin, new URL(game_server.url).origin);
      let frame = null;
      await page.waitForFunction('document.getElementById("game").contentWindow !== null', { timeout: LONG });
      const until = Date.now() + LONG;
      while (!(frame = page.frames().find(function (f) { return f.url().startsWith(game_server.url); }))) {
        assert.ok(Date.now() < until, 'the game frame never loaded');
        await sleep(100);
      }
      await frame.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
      await body(page, frame);
    } finally {
      host.close();
    }
  });
}

// A copy of the site in a folder of its own, for cases that change a file.
function site_copy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-site-'));
  fs.cpSync(SITE, folder, { recursive: true });
  return folder;
}

// Serves root (options as serve takes them), launches chromium (options.args added to its command
// line) and hands both to body(browser, server); closes both however body ends, and returns what
// body returns. Without a root, no server (body gets null).
async function with_browser(root, options, body) {
  const server = root ? await serve(root, options) : null;
  try {
    const chromium = await launch(options && options.args);
    try {
      return await body(chromium.browser, server);
    } finally {
      await chromium.close();
    }
  } finally {
    if (server)
      server.close();
  }
}

// Holds back every request of page whose address ends with suffix until the returned function is
// called; every other request goes on at once. asked, when given, collects each request's path.
async function hold_requests(page, suffix, asked) {
  await page.setRequestInterception(true);
  let release = null;
  const held = new Promise(function (resolve) { release = resolve; });
  page.on('request', function (request) {
    if (asked)
      asked.push(new URL(request.url()).pathname.slice(1));
    if (request.url().endsWith(suffix))
      held.then(function () { request.continue(); });
    else
      request.continue();
  });
  return release;
}

// The game's page in chromium, from root served, at its first frame (open_game's options).
async function with_game(root, options, body) {
  await with_browser(root, options, async function (browser, server) {
    const page = await open_game(browser, server.url + ((options && options.sub_path) || ''), options);
    await body(page, browser);
  });
}

const cases = {
  // The intro as the native game shows it: its picture enlarged eight times, pixel for pixel.
  async intro_picture() {
    await with_game(SITE, null, async function (page) {
      await expect_intro_picture(page);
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
      // Nothing the browser or the page complained of in the whole race (no deprecated sound node),
      // but for chromium's advice on this test's own many reads of the canvas.
      const complaints = page.complaints.filter(function (line) { return !/getImageData.*willReadFrequently/.test(line); });
      assert.deepStrictEqual(complaints, []);
      assert.strictEqual(await page.evaluate('window.tapsprint.sound_output()'), 'worklet');
    });
  },

  // Esc on the title ends the game: the sound stops and the page says how to play again.
  async esc_ends_game() {
    await with_game(SITE, null, async function (page) {
      await expect_esc_ends_game(page);
      await page.screenshot({ path: path.join(os.tmpdir(), 'tapsprint-web-ended.png') });
    });
  },

  // On a touch screen: a finger held anywhere is Space; the arrows, shown only on the title, move
  // its selection; a whole race by touch leaves nothing on the console.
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
      const arrows_hidden = function () { return page.evaluate('document.getElementById("arrows").hidden'); };
      await touch();
      await page.waitForFunction('window.tapsprint.screen === "race" && window.tapsprint.output.length > 0',
        { timeout: LONG });
      assert.strictEqual(await arrows_hidden(), true, 'no arrows in the walk-on');
      await page.waitForFunction('window.tapsprint.output.length >= 721', { timeout: LONG });
      expect_walk_on_trace(await trace(page));
      await touch(TAP_MS);
      assert.strictEqual(await arrows_hidden(), true, 'no arrows in the race');
      await sprint_to_result_and_title(page, touch);
      await page.waitForFunction('window.tapsprint.screen === "title"', { timeout: LONG });
      assert.strictEqual(await arrows_hidden(), false, 'the arrows again on the next title');
      assert.deepStrictEqual(page.problems, [], 'nothing on the console but the trace');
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
    await with_browser(SITE, null, async function (browser, server) {
      const page = await browser.newPage();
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
    });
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

  // A hidden tab gets no frames, runs no ticks and plays no sound; back again, the game goes on
  // where it was (no tick owed for the time away: the walk-on trace does not jump), and so does the music.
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
        Module.page.show = function () {
          window.trace_at_first_frame_back = window.tapsprint.output.length;
          Module.page.show = show;
          show.apply(null, arguments);
        };
      });
      await page.bringToFront();
      await other.close();
      await page.waitForFunction('window.trace_at_first_frame_back !== undefined', { timeout: LONG });
      const first_after = await page.evaluate('window.trace_at_first_frame_back');
      assert.ok(first_after - before[1] <= 3,
        'the first frame back works off ' + (first_after - before[1]) + ' ticks: the time away was charged');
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

  // scripts/play-web.sh serves the built site on 127.0.0.1 (the program as application/wasm), says
  // where, on the port asked for, and stops on Ctrl+C. The site is the one web.setup built with the
  // same build-web.sh, so the script's build step is left out here.
  async play_web_script() {
    const script = path.join(__dirname, '..', '..', 'scripts', 'play-web.sh');
    const free_port = function () {
      return new Promise(function (resolve) {
        const probe = http.createServer().listen(0, '127.0.0.1', function () {
          const free = probe.address().port;
          probe.close(function () { resolve(free); });
        });
      });
    };
    // The addresses listening on port, from the kernel's tables ('0100007F' is 127.0.0.1).
    const listening_on = function (port) {
      const found = [];
      for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
        if (!fs.existsSync(table))
          continue;
        for (const line of fs.readFileSync(table, 'utf8').split('\n').slice(1)) {
          const fields = line.trim().split(/\s+/);
          if (fields.length > 3 && fields[3] === '0A' && parseInt(fields[1].split(':')[1], 16) === port)
            found.push(fields[1].split(':')[0]);
        }
      }
      return found;
    };
    // Both spellings of the port; the first is played in a browser.
    for (const [index, form] of [['--port', null], ['--port=', null]].entries()) {
      const port = await free_port();
      const args = form[0] === '--port' ? ['--port', String(port)] : ['--port=' + port];
      const environment = Object.assign({}, process.env, { TAPSPRINT_NO_BUILD: '1' });
      delete environment.DISPLAY;
      delete environment.WAYLAND_DISPLAY;
      const server = spawn('bash', [script, path.dirname(SITE)].concat(args),
        { env: environment, stdio: ['ignore', 'pipe', 'pipe'] });
      let output = '';
      server.stdout.on('data', function (bytes) { output += bytes; });
      server.stderr.on('data', function (bytes) { output += bytes; });
      const ended = new Promise(function (resolve) { server.on('exit', function (code, signal) { resolve([code, signal]); }); });
      try {
        const until = Date.now() + LONG;
        while (!/Tap Sprint is at (\S+)/.test(output)) {
          assert.ok(Date.now() < until && server.exitCode === null, 'play-web.sh ' + args.join(' ') +
            ' never said where: ' + output);
          await sleep(100);
        }
        const url = output.match(/Tap Sprint is at (\S+)/)[1];
        assert.strictEqual(url, 'http://127.0.0.1:' + port + '/', args.join(' '));
        assert.deepStrictEqual(listening_on(port), ['0100007F'], 'it serves on 127.0.0.1 alone, as it says');
        if (index === 0) {
          const chromium = await launch();
          try {
            const page = await open_game(chromium.browser, url);
            const type = await page.evaluate(function () {
              return fetch('tapsprint.wasm').then(function (response) { return response.headers.get('Content-Type'); });
            });
            assert.strictEqual(type, 'application/wasm');
            await go_to_title(page);
          } finally {
            await chromium.close();
          }
        }
        server.kill('SIGINT');
        assert.deepStrictEqual(await ended, [0, null], 'Ctrl+C stops it: ' + output);
        assert.match(output, /Stopped serving/);
      } finally {
        if (server.exitCode === null)
          server.kill('SIGKILL');
      }
    }
  },

  // Two thumbs in turn (each still down when the other lands) move the runner as far as one finger
  // landing at the same moments: every finger that lands is a fresh press. Each touch is applied at
  // the tick of its own time stamp, so a busy machine that bunches the page's timers moves the
  // ticks the touches land on by a tick or so, never their count; a landing that is no fresh press
  // would give nothing (half the distance or less). Ten a second keeps the runner below the pace
  // at which it gains speed without end, where a tick earlier or later would weigh more.
  async two_thumbs() {
    await with_game(SITE, { touch: true }, async function (page) {
      await start_race(page, function () { return play_pointers(page, [[0, 'down', 2], [HOLD_MS, 'up', 2]]); });
      const start = await distance_when_stopped(page);
      await play_pointers(page, touches(30, 10, false));
      const after_finger = await distance_when_stopped(page);
      await play_pointers(page, touches(30, 10, true));
      const after_thumbs = await distance_when_stopped(page);
      const finger = after_finger - start;
      const thumbs = after_thumbs - after_finger;
      assert.ok(finger >= 20, 'one finger moved the runner ' + finger + ' pixels');
      assert.ok(thumbs >= finger * 0.8 && thumbs <= finger * 1.25,
        'two thumbs moved the runner ' + thumbs + ' pixels, one finger ' + finger);
      assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Space")'), false);
    });
  },

  // The same taps give the same race whatever the display's frame rate: four games at once, each
  // with its frame callback driven by a timer at 20, 30, 60 or 144 Hz, each tapped 11 times a second
  // from the sprint's start; the race's time in ticks is the same in each, give or take the few ticks
  // that the page's timers, late by a millisecond or so on a busy machine, may move a tap across (a
  // key change taken once a frame instead costs the 20 Hz page some 70 ticks).
  // Then two thumbs at 14 taps a second at 60 Hz: two ticks after the last, no key event is queued.
  async same_race_at_every_frame_rate() {
    const rates = [20, 30, 60, 144];
    // A browser each, so that every page is shown (a page behind another is hidden, and paused).
    const kept = [];
    const races = await Promise.all(rates.map(function (rate, index) {
      return with_browser(SITE, null, async function (browser, server) {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(function (rate) {
          const period = 1000 / rate;
          const origin = performance.now();
          window.requestAnimationFrame = function (callback) {
            const now = performance.now();
            const next = origin + Math.ceil((now - origin + 0.5) / period) * period;
            setTimeout(function () { callback(performance.now()); }, next - now);
            return 0;
          };
        }, rate);
        await page.goto(server.url);
        await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
        await go_to_title(page);
        await page.evaluate('window.dispatchEvent(new KeyboardEvent("keydown", { code: "Space", key: " " }))');
        await sleep(HOLD_MS);
        await page.evaluate('window.dispatchEvent(new KeyboardEvent("keyup", { code: "Space", key: " " }))');
        await page.waitForFunction('window.tapsprint.race && window.tapsprint.race.state === "started"', { timeout: LONG });
        const steps = [];
        for (let i = 0; i < 11 * 40; i++)
          steps.push([i * 1000 / 11, 'keydown', 'Space'], [i * 1000 / 11 + 1000 / 22, 'keyup', 'Space']);
        await play_keys(page, steps, 'window.tapsprint.race.state === "finished"');
        await page.waitForFunction('window.tapsprint.race.state === "finished"', { timeout: LONG });
        const race = [await page.evaluate('document.hidden'), Math.round(Number(await page.evaluate('window.tapsprint.race.time')) * 60)];
        // Two thumbs at 14 taps a second, at 60 Hz, on the result display.
        if (rate === 60) {
          await play_pointers(page, touches(56, 14, true));
          const last = await page.evaluate('performance.now()');
          await page.waitForFunction('performance.now() > ' + (last + 2000 / 30), { timeout: LONG, polling: 5 });
          const turned = await page.evaluate('window.tapsprint.turns');
          await page.waitForFunction('window.tapsprint.turns >= ' + (turned + 2), { timeout: LONG, polling: 5 });
          kept[index] = await page.evaluate('window.tapsprint.keys_waiting()');
        }
        return race;
      });
    }));
    const ticks = races.map(function (race) { return race[1]; });
    assert.deepStrictEqual(races.map(function (race) { return race[0]; }), [false, false, false, false], 'every page shown');
    assert.ok(Math.max.apply(null, ticks) - Math.min.apply(null, ticks) <= 6,
      'the race at ' + rates.join(', ') + ' frames a second took ' + ticks.join(', ') + ' ticks');
    console.log('# race ticks at ' + rates.join(', ') + ' Hz: ' + ticks.join(', '));
    assert.strictEqual(kept[2], 0, 'key events still queued two ticks after the last of two thumbs\' taps');
  },

  // A lifted finger lets Space go only when no other finger is still down.
  async finger_lifted_while_another_down() {
    await with_game(SITE, { touch: true }, async function (page) {
      await go_to_title(page);
      await play_pointers(page, [[0, 'down', 2], [HOLD_MS, 'down', 3], [2 * HOLD_MS, 'up', 2]]);
      await page.waitForFunction('window.tapsprint.keys_waiting() === 0', { timeout: LONG });
      await sleep(HOLD_MS);
      assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Space")'), true,
        'Space is still down while a finger is');
      await play_pointers(page, [[0, 'up', 3]]);
      await page.waitForFunction('window.tapsprint.keys_waiting() === 0', { timeout: LONG });
      await sleep(HOLD_MS);
      assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Space")'), false);
    });
  },

  // A mouse button is Space: the first press starts the sound and leaves the title, and a race by
  // mouse runs to the result and back to the title.
  async mouse_race() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      assert.strictEqual(await page.evaluate('window.tapsprint.sound'), 'waiting');
      const click = async function (ms) {
        await page.mouse.move(400, 300);
        await page.mouse.down();
        await sleep(ms || HOLD_MS);
        await page.mouse.up();
      };
      await walk_on(page, click);
      expect_walk_on_trace(await trace(page));
      await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      // The right button is not Space.
      await page.mouse.down({ button: 'right' });
      await sleep(HOLD_MS);
      assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Space")'), false);
      await page.mouse.up({ button: 'right' });
      await sprint_to_result_and_title(page, click);
    });
  },

  // The canvas is whole inside the window at a whole scale, and the page's controls lie beside or
  // below it where the window leaves room. Screenshots of each size go to the temporary folder.
  async layout_sizes() {
    const sizes = [
      { width: 1280, height: 800, room: true }, { width: 1920, height: 1080, room: true },
      { width: 1000, height: 700, room: true }, { width: 821, height: 462, room: true },
      { width: 640, height: 480, room: false },
      // A phone (the page loads again as one): the title, with its arrows.
      { width: 390, height: 844, ratio: 3, touch: true, room: true }, { width: 844, height: 390, ratio: 3, touch: true, room: true },
      // A touch screen with room beside the picture for the controls, but for the arrows too only
      // once the controls are made small.
      { width: 645, height: 370, touch: true, room: true },
    ];
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      for (const size of sizes) {
        await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: size.ratio || 1,
          hasTouch: !!size.touch, isMobile: !!size.touch });
        await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
        await go_to_title(page);
        await sleep(300);
        const shown = await page.evaluate(function () {
          const box = function (element) {
            if (element.hidden)
              return null;
            const rect = element.getBoundingClientRect();
            return rect.width > 0 ? { x: rect.x, y: rect.y, width: rect.width, height: rect.height } : null;
          };
          const controls = Array.from(document.querySelectorAll('#controls button, #arrows')).map(box)
            .filter(function (rect) { return rect; });
          return { canvas: box(document.getElementById('game')), controls: controls, ratio: window.devicePixelRatio,
            window: [window.innerWidth, window.innerHeight], layout: window.tapsprint.layout,
            arrows: document.getElementById('arrows').hidden, screen: window.tapsprint.screen,
            coarse: matchMedia('(pointer: coarse)').matches };
        });
        const name = size.width + 'x' + size.height;
        const canvas = shown.canvas;
        assert.ok(canvas.x >= 0 && canvas.y >= 0 && canvas.x + canvas.width <= size.width + 0.01 &&
          canvas.y + canvas.height <= size.height + 0.01, name + ': the canvas is whole inside the window ' +
          JSON.stringify(canvas));
        const scale = canvas.width * shown.ratio / 80;
        assert.ok(Math.abs(scale - Math.round(scale)) < 0.01 && Math.abs(canvas.height * shown.ratio / 60 - scale) < 0.01,
          name + ': a whole scale, not ' + scale);
        assert.ok(Math.round(scale) + 1 > Math.min(size.width * shown.ratio / 80, size.height * shown.ratio / 60),
          name + ': the largest whole scale, not ' + scale);
        if (size.room)
          for (const control of shown.controls)
            assert.ok(!overlapping(control, canvas), name + ': a control ' + JSON.stringify(control) +
              ' lies over the picture ' + JSON.stringify(canvas) + ' (' + shown.layout + ')');
        if (size.touch)
          assert.ok(!shown.arrows && shown.controls.length === 3, name + ': the arrows, full screen and sound show on a touch screen ' + JSON.stringify(shown));
        await page.screenshot({ path: path.join(os.tmpdir(), 'tapsprint-web-' + name + '.png') });
      }
    });
  },

  // Every game pixel is the same whole number of device pixels, with no blend, on phones, laptops
  // and zoomed pages (web_lib's screens), as a screenshot of the window shows it.
  async crisp_pixels() {
    await with_game(SITE, null, async function (page) {
      await expect_crisp_everywhere(page, function (screen) {
        return page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio });
      }, async function () { return Buffer.from(await page.screenshot({ type: 'png' })); });
    });
  },

  // A page the keyboard can use: Tab reaches the buttons; Enter and Space press the focused one and
  // never reach the game; the focus ring shows at full strength; the key labelled M mutes whatever
  // the layout (an AZERTY keyboard's M is where a QWERTY one has ';'); after Esc the focus is on
  // "Play again", which Enter presses. Where the page has no other button shown the game takes Tab.
  async keyboard_use() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      const focused = function () { return page.evaluate('document.activeElement && document.activeElement.id'); };
      const state = function () {
        return page.evaluate('[window.tapsprint.muted, document.getElementById("sound").getAttribute("aria-pressed"), ' +
          'window.tapsprint.screen, window.tapsprint.output.length]');
      };
      assert.strictEqual(await focused(), 'game');
      await page.keyboard.press('Tab');
      assert.strictEqual(await focused(), 'fullscreen', 'Tab from the game reaches the first button');
      await page.keyboard.press('Tab');
      assert.strictEqual(await focused(), 'sound');
      const ring = await page.evaluate(function () {
        const button = document.getElementById('sound');
        let opacity = 1;
        for (let element = button; element; element = element.parentElement)
          opacity *= Number(getComputedStyle(element).opacity);
        const style = getComputedStyle(button);
        return [style.outlineStyle, parseFloat(style.outlineWidth), opacity];
      });
      assert.ok(ring[0] !== 'none' && ring[1] >= 2 && ring[2] === 1, 'a focus ring at full opacity: ' + ring);
      // Enter and Space press the button; the game sees neither (Space would start the walk-on).
      await page.keyboard.down('Enter');
      assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Enter")'), false, 'the game sees no Enter');
      await page.keyboard.up('Enter');
      assert.deepStrictEqual(await state(), [true, 'true', 'title', 0], 'Enter on the sound button mutes');
      await page.keyboard.down('Space');
      await sleep(HOLD_MS);
      assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Space")'), false, 'the game sees no Space');
      await page.keyboard.up('Space');
      await sleep(1000);
      assert.deepStrictEqual(await state(), [false, 'false', 'title', 0], 'Space on the sound button unmutes, no walk-on');
      assert.strictEqual(await focused(), 'sound', 'the focus stays on the button the keyboard pressed');
      // The key labelled M: on AZERTY it is the key QWERTY calls Semicolon; QWERTY's M there types ','.
      const key = async function (code, text, keycode) {
        for (const type of ['keyDown', 'keyUp'])
          await page.session.send('Input.dispatchKeyEvent', { type: type, code: code, key: text,
            text: type === 'keyDown' ? text : undefined, windowsVirtualKeyCode: keycode });
      };
      await key('Semicolon', 'm', 77);
      assert.strictEqual((await state())[0], true, 'the key labelled M mutes');
      await key('KeyM', ',', 188);
      assert.strictEqual((await state())[0], true, 'a key labelled "," does not');
      await key('Semicolon', 'm', 77);
      assert.strictEqual((await state())[0], false);
      // Back to the game, Esc ends it and the focus goes to "Play again"; Enter plays again.
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.strictEqual(await focused(), 'game', 'Shift+Tab goes back to the game');
      await hold_key(page, 'Escape');
      await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
      assert.deepStrictEqual(await page.evaluate('[document.activeElement.id, document.activeElement.textContent]'),
        ['panel-button', 'Play again'], 'after Esc the focus is on Play again');
      assert.deepStrictEqual(await page.evaluate('[document.getElementById("panel").getAttribute("role"), ' +
        'document.getElementById("panel").getAttribute("aria-live")]'), ['alert', 'assertive'], 'the panel is announced');
      await page.keyboard.press('Enter');
      await page.waitForFunction('window.tapsprint && window.tapsprint.state === "running" && window.tapsprint.frames > 0',
        { timeout: LONG });
      // With no other button shown (a host that hides them), Tab stays the game's.
      await page.evaluate(function () {
        for (const id of ['fullscreen', 'sound'])
          document.getElementById(id).hidden = true;
        document.getElementById('game').focus();
      });
      await page.keyboard.down('Tab');
      await page.waitForFunction('window.tapsprint.key_down("Tab")', { timeout: LONG });
      await page.keyboard.up('Tab');
      assert.strictEqual(await focused(), 'game', 'Tab stays in the game where there is nowhere else to go');
    });
  },

  // Inside a host's page Tab goes through the game and on to the host's next link: the game never
  // keeps it.
  async keyboard_leaves_host() {
    const game_server = await serve(SITE);
    const host = await serve_host(game_server.url, '', '<a id="after" href="#after">After</a>');
    const chromium = await launch();
    try {
      const page = await chromium.browser.newPage();
      await page.goto(host.url);
      let frame = null;
      const until = Date.now() + LONG;
      while (!(frame = page.frames().find(function (f) { return f.url().startsWith(game_server.url); }))) {
        assert.ok(Date.now() < until, 'the game frame never loaded');
        await sleep(100);
      }
      await frame.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
      await page.focus('#before');
      const seen = [];
      for (let i = 0; i < 5; i++) {
        await page.keyboard.press('Tab');
        const host_focus = await page.evaluate('document.activeElement.tagName === "IFRAME" ? "IFRAME" : document.activeElement.id');
        seen.push(host_focus === 'IFRAME' ? 'game:' + await frame.evaluate('document.activeElement.id') : host_focus);
        if (host_focus === 'after')
          break;
      }
      assert.deepStrictEqual(seen, ['game:game', 'game:sound', 'after'], 'Tab through the game to the host');
    } finally {
      await chromium.close();
      host.close();
      game_server.close();
    }
  },

  // axe-core (pinned in package-lock.json) finds nothing serious or critical on the title and on
  // the end of the game: among its rules a viewport the player may zoom and landmarks around all.
  async accessibility() {
    const axe_source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
    await with_game(SITE, null, async function (page) {
      const check = async function (where) {
        await page.addScriptTag({ content: axe_source });
        const found = await page.evaluate(async function () {
          const result = await window.axe.run(document);
          return result.violations.map(function (v) { return { id: v.id, impact: v.impact, nodes: v.nodes.length }; });
        });
        const serious = found.filter(function (v) { return v.impact === 'serious' || v.impact === 'critical'; });
        assert.deepStrictEqual(serious, [], where + ': ' + JSON.stringify(found));
        for (const rule of ['meta-viewport', 'region'])
          assert.ok(!found.some(function (v) { return v.id === rule; }), where + ': ' + rule + ' ' + JSON.stringify(found));
      };
      await go_to_title(page);
      await check('the title');
      await hold_key(page, 'Escape');
      await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
      await check('the end');
    });
  },

  // Full screen where the page can have it: the button says what it does, and Esc in full screen
  // only leaves full screen, the game playing on.
  async full_screen_and_esc() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      const label = function () { return page.evaluate('document.getElementById("fullscreen").textContent'); };
      assert.strictEqual(await label(), 'Full screen');
      await page.click('#fullscreen');
      await page.waitForFunction('document.fullscreenElement !== null', { timeout: LONG });
      await page.waitForFunction('document.getElementById("fullscreen").textContent === "Leave full screen"',
        { timeout: LONG });
      await hold_key(page, 'Escape');
      await page.waitForFunction('document.fullscreenElement === null', { timeout: LONG });
      assert.strictEqual(await label(), 'Full screen');
      await sleep(1000);
      assert.strictEqual(await page.evaluate('window.tapsprint.state'), 'running', 'Esc in full screen does not end the game');
      assert.ok(shows_title(await game_pixels(page)), 'the title still shows');
      // The game still reads its keys: Down shows the help, Up the title again.
      await hold_key(page, 'ArrowDown');
      await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help after Down');
      await hold_key(page, 'ArrowUp');
      await wait_for_game_picture(page, shows_title, 'the title after Up');
      // The button takes the page back out of full screen too.
      await page.click('#fullscreen');
      await page.waitForFunction('document.fullscreenElement !== null', { timeout: LONG });
      await page.click('#fullscreen');
      await page.waitForFunction('document.fullscreenElement === null', { timeout: LONG });
      // Outside full screen Esc ends the game as ever.
      await hold_key(page, 'Escape');
      await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
    });
  },

  // Entering full screen lays the page out again: the button's longer label ("Leave full screen")
  // no longer fits beside the picture at its size here, and must not end up over the picture.
  async full_screen_layout() {
    await with_game(SITE, null, async function (page) {
      await page.setViewport({ width: 650, height: 380 });
      await page.waitForFunction('window.innerWidth === 650', { timeout: LONG });
      await go_to_title(page);
      await page.click('#fullscreen');
      await page.waitForFunction('document.getElementById("fullscreen").textContent === "Leave full screen"',
        { timeout: LONG });
      await sleep(300);
      const shown = await page.evaluate(function () {
        const box = function (element) {
          const rect = element.getBoundingClientRect();
          return { x: rect.x, y: rect.y, width: rect.width, height: rect.height };
        };
        return { canvas: box(document.getElementById('game')), controls: box(document.getElementById('controls')),
          layout: window.tapsprint.layout };
      });
      assert.ok(!overlapping(shown.controls, shown.canvas), 'in full screen the controls lie over the picture: ' +
        JSON.stringify(shown));
    });
  },

  // The game in a host's page on another origin, in an iframe without allowfullscreen: no full
  // screen button; keys stay the host's until a click on the game, which gives them to the game and
  // starts the sound; then Space and the arrows never scroll the host; a click on the host gives
  // the keys back, and a key held then is let go for the game.
  async iframe_on_another_origin() {
    await with_hosted_game(null, async function (page, frame) {
      await go_to_title(frame);
      assert.strictEqual(await frame.evaluate('document.getElementById("fullscreen").hidden'), true,
        'no full screen button where the page cannot have it');
      const host_scroll = function () { return page.evaluate('window.scrollY'); };
      // Before a click the keys are the host's.
      await page.keyboard.down('Space');
      await sleep(HOLD_MS);
      assert.strictEqual(await frame.evaluate('window.tapsprint.key_down("Space")'), false, 'the game has no keys yet');
      await page.keyboard.up('Space');
      // The host's own scroll, over before the click.
      await sleep(1000);
      await page.evaluate('window.scrollTo({ top: 0, behavior: "instant" })');
      await page.waitForFunction('window.scrollY === 0', { timeout: LONG });
      // A click on the game gives it the keys and starts the sound.
      await page.mouse.click(320, 240);
      await frame.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      await page.waitForFunction('window.scrollY === 0', { timeout: LONG });
      for (const key of ['ArrowDown', 'ArrowUp', 'Space']) {
        await hold_key(page, key);
        await sleep(HOLD_MS);
        assert.strictEqual(await host_scroll(), 0, key + ' in the game never scrolls the host');
      }
      await frame.waitForFunction('window.tapsprint.screen === "race"', { timeout: LONG });
      await page.keyboard.down('Space');
      await frame.waitForFunction('window.tapsprint.key_down("Space")', { timeout: LONG });
      // A click on the host takes the keys back: Space, held as it happens, is let go for the game.
      await page.mouse.click(320, 700);
      await frame.waitForFunction('!window.tapsprint.key_down("Space")', { timeout: LONG }).catch(function () {
        throw new Error('Space stays down for the game after the host took the keys');
      });
      await page.keyboard.up('Space');
      await hold_key(page, 'Space');
      await page.waitForFunction('window.scrollY > 0', { timeout: LONG });
      assert.strictEqual(await frame.evaluate('window.tapsprint.key_down("Space")'), false);
    });
  },

  // The host's page hears how loading goes, that the game is ready, and when a race starts and
  // finishes with its time; it pauses the game (no ticks, silent, no jump on resume), mutes it
  // without changing the player's own mute, and hides the page's buttons. Messages of another
  // shape, and any message from a window other than the game's parent, change nothing.
  async host_messages() {
    await with_hosted_game(null, async function (page, frame) {
      const received = function () { return page.evaluate('window.received'); };
      const to_game = function (message, from_other) {
        return page.evaluate(function (message, from_other) {
          const game = document.getElementById('game').contentWindow;
          if (from_other)
            document.getElementById('other').contentWindow.eval('parent.frames[0].postMessage(' + JSON.stringify(message) + ', "*")');
          else
            game.postMessage(message, '*');
        }, message, !!from_other);
      };
      const loading = (await received()).filter(function (m) { return m.tapsprint === 'loading'; });
      assert.ok(loading.length >= 2, 'loading progress: ' + JSON.stringify(loading));
      const done = loading[loading.length - 1];
      assert.ok(done.total > 500000 && done.loaded === done.total, 'loading ends at its total: ' + JSON.stringify(done));
      await page.waitForFunction('window.received.some(function (m) { return m.tapsprint === "ready"; })', { timeout: LONG });
      await go_to_title(frame);
      await page.mouse.click(320, 240);
      await frame.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      await hold_key(page, 'Space');
      await frame.waitForFunction('window.tapsprint.output.length >= 30 && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      const lines = function () { return frame.evaluate('window.tapsprint.output.length'); };
      const unchanged = async function (what) {
        const before = [await lines(), await frame.evaluate('JSON.stringify([window.tapsprint.away, window.tapsprint.sound])')];
        await sleep(1500);
        const after = [await lines(), await frame.evaluate('JSON.stringify([window.tapsprint.away, window.tapsprint.sound])')];
        assert.ok(after[0] > before[0] + 20, what + ': the game runs on');
        assert.strictEqual(after[1], before[1], what + ': nothing changed');
        assert.strictEqual(await frame.evaluate('document.body.classList.contains("host-buttons-hidden")'), false, what);
        assert.ok(await frame.evaluate('window.tapsprint.sound_level()') > 0.01, what + ': the music plays');
      };
      // From another window of the host's page, and in shapes the game does not know: ignored.
      for (const message of [{ tapsprint: 'pause' }, { tapsprint: 'mute' }, { tapsprint: 'hide_buttons' }])
        await to_game(message, true);
      await unchanged('messages from another window');
      for (const message of ['pause', null, 7, [], { tapsprint: 5 }, { tapsprint: 'explode' }, { tapsprint: 'toString' },
        { pause: true }, { tapsprint: '__proto__' }])
        await to_game(message);
      await unchanged('malformed messages');
      // Pause: no tick, no sound, until resume; then on from where it was.
      await to_game({ tapsprint: 'pause' });
      await frame.waitForFunction('window.tapsprint.sound === "paused"', { timeout: LONG });
      const paused_at = await lines();
      await sleep(2000);
      assert.strictEqual(await lines(), paused_at, 'no tick while the host has paused the game');
      await frame.waitForFunction('window.tapsprint.sound_level() === 0', { timeout: LONG, polling: 100 });
      assert.deepStrictEqual(await frame.evaluate('window.tapsprint.away'), ['host']);
      // The trace's length when the game's frame loop first turns after the resume: the ticks its
      // first wake-up ran.
      await frame.evaluate(function () {
        const wait = Module.page.waitForFrame;
        Module.page.waitForFrame = function (wake_up) {
          if (window.tapsprint.away.length === 0) {
            window.lines_at_first_frame_back = window.tapsprint.output.length;
            Module.page.waitForFrame = wait;
          }
          wait(wake_up);
        };
      });
      await to_game({ tapsprint: 'resume' });
      await frame.waitForFunction('window.lines_at_first_frame_back !== undefined', { timeout: LONG });
      assert.ok(await frame.evaluate('window.lines_at_first_frame_back') - paused_at <= 3, 'the pause was charged on resume');
      await frame.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      // Mute: silent, the player's own choice kept as it was (and not remembered), until unmute.
      await to_game({ tapsprint: 'mute' });
      await frame.waitForFunction('window.tapsprint.sound_level() === 0', { timeout: LONG, polling: 50 });
      assert.deepStrictEqual(await frame.evaluate('[window.tapsprint.muted, document.getElementById("sound").textContent, ' +
        'localStorage.getItem("tapsprint-muted")]'), [false, 'Sound off', null]);
      await to_game({ tapsprint: 'unmute' });
      await frame.waitForFunction('window.tapsprint.sound_level() > 0.01', { timeout: LONG, polling: 100 });
      // The page's own buttons hidden and shown again.
      const controls_shown = function () {
        return frame.evaluate('getComputedStyle(document.getElementById("controls")).display !== "none"');
      };
      assert.strictEqual(await controls_shown(), true);
      await to_game({ tapsprint: 'hide_buttons' });
      await frame.waitForFunction('getComputedStyle(document.getElementById("controls")).display === "none"', { timeout: LONG });
      await to_game({ tapsprint: 'show_buttons' });
      await frame.waitForFunction('getComputedStyle(document.getElementById("controls")).display !== "none"', { timeout: LONG });
      // The race: started after the walk-on, finished with the time the result shows.
      await frame.waitForFunction('window.tapsprint.race && window.tapsprint.race.state === "started"', { timeout: LONG });
      const started = (await received()).filter(function (m) { return m.tapsprint === 'race_started'; });
      assert.strictEqual(started.length, 1, 'one race started: ' + JSON.stringify(started));
      const steps = [];
      for (let i = 0; i < 400; i++)
        steps.push([i * 80, 'keydown', 'Space'], [i * 80 + 40, 'keyup', 'Space']);
      await play_keys(frame, steps, 'window.tapsprint.race.state === "finished"');
      await frame.waitForFunction('window.tapsprint.race.state === "finished"', { timeout: LONG });
      const time = await frame.evaluate('window.tapsprint.race.time');
      assert.match(time, /^\d+(\.\d+)?$/);
      await page.waitForFunction('window.received.some(function (m) { return m.tapsprint === "race_finished"; })', { timeout: LONG });
      const finished = (await received()).filter(function (m) { return m.tapsprint === 'race_finished'; });
      assert.deepStrictEqual(finished, [{ tapsprint: 'race_finished', time: time }]);
      await frame.evaluate('document.getElementById("game").focus()');
    });
  },

  // A page out of view inside its host's page (scrolled away) runs no ticks and plays no sound;
  // in view again, it goes on where it was.
  async out_of_view_in_host() {
    await with_hosted_game(null, async function (page, frame) {
      await go_to_title(frame);
      await page.mouse.click(320, 240);
      await frame.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      await hold_key(page, 'Space');
      await frame.waitForFunction('window.tapsprint.output.length >= 30 && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      const scrolled = Date.now();
      await page.evaluate('window.scrollTo({ top: 2000, behavior: "instant" })');
      await frame.waitForFunction('window.tapsprint.sound === "paused"', { timeout: LONG, polling: 50 });
      console.log('# silent ' + (Date.now() - scrolled) + ' ms after the host scrolled the game out of view');
      assert.deepStrictEqual(await frame.evaluate('window.tapsprint.away'), ['out_of_view']);
      const away_at = await frame.evaluate('window.tapsprint.output.length');
      await sleep(2000);
      assert.strictEqual(await frame.evaluate('window.tapsprint.output.length'), away_at, 'no tick out of view');
      await page.evaluate('window.scrollTo({ top: 0, behavior: "instant" })');
      await frame.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.output.length > ' + away_at,
        { timeout: LONG });
      const back = await frame.evaluate('window.tapsprint.output.length');
      assert.ok(back - away_at <= 3, 'the time out of view was charged: ' + (back - away_at) + ' ticks at once');
    });
  },

  // Chromium's page lifecycle: a frozen page runs nothing and, woken, is charged nothing for the time.
  async frozen_page() {
    await with_game(SITE, null, async function (page, browser) {
      await go_to_title(page);
      await hold_key(page, 'Space');
      await page.waitForFunction('window.tapsprint.output.length >= 30 && window.tapsprint.sound === "running"',
        { timeout: LONG });
      await page.evaluate(function () {
        document.addEventListener('freeze', function () { window.lines_at_freeze = window.tapsprint.output.length; });
        document.addEventListener('resume', function () {
          window.lines_at_resume = window.tapsprint.output.length;
          window.sound_at_resume = window.tapsprint.sound;
          const show = Module.page.show;
          Module.page.show = function () {
            window.lines_at_first_frame_back = window.tapsprint.output.length;
            Module.page.show = show;
            show.apply(null, arguments);
          };
        });
      });
      await page.session.send('Page.setWebLifecycleState', { state: 'frozen' });
      await sleep(3000);
      await page.session.send('Page.setWebLifecycleState', { state: 'active' });
      // Woken, the headless page stays hidden until it is brought to the front again.
      const other = await browser.newPage();
      await other.bringToFront();
      await page.bringToFront();
      await other.close();
      await page.waitForFunction('window.lines_at_first_frame_back !== undefined', { timeout: LONG });
      const seen = await page.evaluate('[window.lines_at_freeze, window.lines_at_resume, window.lines_at_first_frame_back]');
      assert.strictEqual(seen[1], seen[0], 'no tick while frozen');
      assert.ok(seen[2] - seen[0] <= 3, 'the time frozen was charged: ' + (seen[2] - seen[0]) + ' ticks at once');
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.away.length === 0', { timeout: LONG });
    });
  },

  // A sound context suspended from outside (a phone call, a locked screen): the page no longer says
  // "running", and the next touch starts the sound again.
  async sound_suspended_from_outside() {
    // The page's sound contexts, kept where the test can reach them, as the system can.
    const preload = function () {
      const Original = window.AudioContext;
      window.contexts_made = [];
      window.AudioContext = class extends Original {
        constructor(...options) {
          super(...options);
          window.contexts_made.push(this);
        }
      };
    };
    await with_game(SITE, { touch: true, preload: preload }, async function (page) {
      await go_to_title(page);
      await hold_key(page, 'ArrowDown');
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      await page.evaluate('window.contexts_made[window.contexts_made.length - 1].suspend()');
      await page.waitForFunction('window.tapsprint.sound === "interrupted"', { timeout: LONG });
      await page.touchscreen.touchStart(400, 300);
      await sleep(HOLD_MS);
      await page.touchscreen.touchEnd();
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
    });
  },

  // A touch the system takes over (pointercancel) lets Space go; so does the page losing the
  // focus with a finger down, and that finger, lifted elsewhere, is not counted afterwards: the
  // next tap ends with Space up.
  async touches_cancelled_or_lost() {
    await with_game(SITE, { touch: true }, async function (page) {
      await go_to_title(page);
      const space_after = async function (steps, what) {
        await play_pointers(page, steps);
        await page.waitForFunction('window.tapsprint.keys_waiting() === 0', { timeout: LONG });
        const turns = await page.evaluate('window.tapsprint.turns');
        await page.waitForFunction('window.tapsprint.turns >= ' + (turns + 4), { timeout: LONG });
        assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Space")'), false, what);
      };
      await space_after([[0, 'down', 2], [HOLD_MS, 'cancel', 2]], 'Space is up after a cancelled touch');
      await play_pointers(page, [[0, 'down', 3]]);
      await page.evaluate('window.dispatchEvent(new FocusEvent("blur"))');
      await space_after([[HOLD_MS, 'down', 4], [2 * HOLD_MS, 'up', 4]],
        'Space is up after a tap that followed a finger down when the focus went');
    });
  },

  // The key events' queue goes round many times with events waiting in it: after each burst of
  // five taps on a key the game ignores (a key of its own for each burst, so that an event the
  // queue gave twice or lost shows), every key is up again: no phantom press, no lost release.
  async key_queue_wraps() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      const stuck = await page.evaluate(function () {
        const keys = ['KeyA', 'KeyS', 'KeyD', 'KeyG', 'KeyH', 'KeyJ', 'KeyK'];
        let sent = 0;
        const stuck = [];
        // One lone release first: each press then takes an odd place in the queue, and a press and
        // its release fall on both sides of the place where the queue goes round.
        window.dispatchEvent(new KeyboardEvent('keyup', { code: 'KeyF', key: 'f' }));
        const send = function () {
          const code = keys[Math.floor(sent / 10) % keys.length];
          window.dispatchEvent(new KeyboardEvent(sent % 2 === 0 ? 'keydown' : 'keyup', { code: code, key: code }));
          sent++;
        };
        return new Promise(function (resolve) {
          const burst = function () {
            for (let i = 0; i < 10; i++)
              send();
            const drained = function () {
              if (window.tapsprint.keys_waiting() > 0) {
                setTimeout(drained, 20);
                return;
              }
              for (const code of keys)
                if (window.tapsprint.key_down(code))
                  stuck.push(code + ' after ' + sent + ' events');
              if (sent < 700)
                burst();
              else
                resolve(stuck);
            };
            setTimeout(drained, 100);
          };
          burst();
        });
      });
      assert.deepStrictEqual(stuck, [], 'keys left down after their bursts of taps');
      await hold_key(page, 'ArrowDown');
      await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help panel after the bursts');
    });
  },

  // The mute is remembered across a reload, and applied: the page starts silent and says so.
  async mute_across_reload() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await hold_key(page, 'ArrowDown');
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      await hold_key(page, 'KeyM');
      await page.waitForFunction('window.tapsprint.sound_level() === 0', { timeout: LONG, polling: 50 });
      await page.reload();
      await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
      await go_to_title(page);
      await hold_key(page, 'ArrowDown');
      await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      const mixes = await page.evaluate('window.tapsprint.mixes');
      await sleep(1000);
      const after = await page.evaluate('[window.tapsprint.muted, document.getElementById("sound").textContent, ' +
        'window.tapsprint.sound_level(), window.tapsprint.mixes]');
      assert.deepStrictEqual(after.slice(0, 3), [true, 'Sound on', 0], 'muted after the reload: [muted, button, level]');
      assert.ok(after[3] > mixes, 'the music plays on underneath');
      await page.click('#sound');
      await page.waitForFunction('window.tapsprint.sound_level() > 0.01', { timeout: LONG, polling: 100 });
    });
  },

  // A press and its release that arrive together, between two ticks, still count as a press.
  async press_shorter_than_tick() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await play_keys(page, [[0, 'keydown', 'ArrowDown'], [0, 'keyup', 'ArrowDown']]);
      await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help panel');
    });
  },

  // Far more key events than the port's queue holds at once, over a walk-on: afterwards a tap is
  // still a tap, nothing old comes back and no key stays down.
  async many_key_events() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await hold_key(page, 'Space');
      const steps = [];
      for (let i = 0; i < 200; i++)
        steps.push([i * 80, 'keydown', 'ArrowUp'], [i * 80 + 40, 'keyup', 'ArrowUp']);
      await play_keys(page, steps);
      await page.waitForFunction('window.tapsprint.keys_waiting() === 0', { timeout: LONG });
      await page.waitForFunction('window.tapsprint.output.length >= 721', { timeout: LONG });
      await sleep(500);
      const start = await distance_when_stopped(page);
      assert.strictEqual(start, 0, 'the runner has not moved without Space');
      const taps = [];
      for (let i = 0; i < 20; i++)
        taps.push([i * 80, 'keydown', 'Space'], [i * 80 + 40, 'keyup', 'Space']);
      await play_keys(page, taps);
      const moved = await distance_when_stopped(page);
      assert.ok(moved > 0, 'twenty taps moved the runner');
      await sleep(2000);
      assert.strictEqual(runner_distance(await game_pixels(page)), moved, 'no old tap comes back');
      for (const key of ['Space', 'ArrowUp'])
        assert.strictEqual(await page.evaluate('window.tapsprint.key_down("' + key + '")'), false, key + ' is up');
    });
  },

  // A page hidden for an hour: the game takes at most its two seconds of backlog and plays on.
  async hour_away() {
    await with_browser(SITE, null, async function (browser, server) {
      const page = await browser.newPage();
      page.lines = [];
      page.on('pageerror', function (error) { page.lines.push('page error: ' + error.message); });
      // The page's clock, moved on by the test.
      await page.evaluateOnNewDocument(function () {
        const now = performance.now.bind(performance);
        window.clock_ahead = 0;
        performance.now = function () { return now() + window.clock_ahead; };
      });
      await page.goto(server.url);
      await page.waitForFunction('window.tapsprint.frames > 0', { timeout: LONG });
      await go_to_title(page);
      await page.keyboard.down('Space');
      await page.waitForFunction('window.tapsprint.output.length >= 30', { timeout: LONG });
      await page.keyboard.up('Space');
      // The trace's length before the hour and at the first frame after it.
      const lengths = await page.evaluate(function () {
        return new Promise(function (resolve) {
          const before = window.tapsprint.output.length;
          window.clock_ahead = 3600 * 1000;
          const show = Module.page.show;
          Module.page.show = function (pixels, width, height) {
            Module.page.show = show;
            show(pixels, width, height);
            resolve([before, window.tapsprint.output.length]);
          };
        });
      });
      const worked_off = lengths[1] - lengths[0];
      assert.ok(worked_off >= 55 && worked_off <= 65, 'an hour is worked off as two seconds, not ' + worked_off + ' ticks');
      const wall = Date.now();
      await sleep(2000);
      const after = await page.evaluate('window.tapsprint.output.length') - lengths[1];
      const expected = (Date.now() - wall) * 30 / 1000;
      assert.ok(after >= expected * 0.5 && after <= expected * 1.5 + 10,
        'then the game runs at 30 ticks a second: ' + after + ' ticks in ' + (Date.now() - wall) + ' ms');
      // Every tick of the walk-on so far, one after the other.
      const lines = await trace(page);
      assert.deepStrictEqual(lines, Array.from({ length: lines.length }, function (_, i) { return i + 1; }));
      assert.deepStrictEqual(page.lines, []);
    });
  },

  // A key held when the page is hidden is let go for the game, as the player's finger leaves it
  // there, even where the window is not told it lost the focus (as a phone's browser may do when
  // another app comes to the front): here the page never hears of its window's blur.
  async hidden_page_releases_keys() {
    await with_game(SITE, { no_blur: true }, async function (page, browser) {
      await go_to_title(page);
      await page.keyboard.down('Space');
      await page.waitForFunction('window.tapsprint.output.length >= 30 && window.tapsprint.key_down("Space")',
        { timeout: LONG });
      const other = await browser.newPage();
      await other.bringToFront();
      await page.waitForFunction('document.hidden', { timeout: LONG });
      assert.ok(await page.evaluate('window.tapsprint.keys_waiting()') >= 1, 'the release waits for the game');
      await page.bringToFront();
      await other.close();
      await page.waitForFunction('!document.hidden', { timeout: LONG });
      await page.waitForFunction('window.tapsprint.keys_waiting() === 0', { timeout: LONG });
      assert.strictEqual(await page.evaluate('window.tapsprint.key_down("Space")'), false);
      await page.keyboard.up('Space');
    });
  },

  // A key pressed before the game's first frame (before its sound opens) starts the sound once it opens.
  async key_before_first_frame() {
    await with_browser(SITE, null, async function (browser, server) {
      const page = await browser.newPage();
      const let_program_in = await hold_requests(page, 'tapsprint.wasm');
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction('window.tapsprint !== undefined', { timeout: LONG });
      await hold_key(page, 'ArrowDown');
      assert.strictEqual(await page.evaluate('window.tapsprint.frames'), 0, 'the key came before the first frame');
      let_program_in();
      await page.waitForFunction('window.tapsprint.frames > 0', { timeout: LONG });
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
    });
  },

  // The sound leaving the page is the music at its own pace: as many seconds mixed as have passed,
  // and at a level no full-scale offset reaches.
  async sound_pace_and_level() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await hold_key(page, 'ArrowDown');
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      const levels = await page.evaluate(function () {
        return new Promise(function (resolve) {
          const started = [performance.now(), window.tapsprint.seconds_mixed()];
          const levels = [];
          const timer = setInterval(function () {
            levels.push(window.tapsprint.sound_level());
            if (levels.length === 40) {
              clearInterval(timer);
              resolve({ levels: levels, wall: (performance.now() - started[0]) / 1000,
                mixed: window.tapsprint.seconds_mixed() - started[1] });
            }
          }, 100);
        });
      });
      const loudest = Math.max.apply(null, levels.levels);
      assert.ok(loudest > 0.01 && loudest < 0.6, 'the music plays at a level of ' + loudest);
      // A busy machine may mix a little late; half the pace is a fault.
      assert.ok(levels.mixed >= levels.wall * 0.7 && levels.mixed <= levels.wall * 1.4,
        levels.mixed + ' s of sound mixed in ' + levels.wall + ' s');
    });
  },

  // Chromium's install check finds nothing missing; the manifest names the game, opens index.html
  // full screen and landscape, and its icons are PNGs of the sizes it says; the favicon is a picture.
  async installable() {
    await with_game(SITE, null, async function (page) {
      await kept_offline(page);
      const check = await page.session.send('Page.getInstallabilityErrors');
      assert.deepStrictEqual(check.installabilityErrors, []);
      const manifest = JSON.parse(fs.readFileSync(path.join(SITE, 'manifest.webmanifest'), 'utf8'));
      assert.deepStrictEqual([manifest.name, manifest.short_name, manifest.start_url, manifest.display,
        manifest.orientation], ['Tap Sprint', 'Tap Sprint', 'index.html', 'fullscreen', 'landscape']);
      assert.ok(manifest.theme_color && manifest.background_color && manifest.description);
      const plain = manifest.icons.filter(function (icon) { return icon.purpose !== 'maskable'; });
      const sizes = plain.map(function (icon) { return icon.sizes; }).sort();
      assert.deepStrictEqual(sizes, ['192x192', '512x512'], 'the sizes phones ask for');
      const maskable = manifest.icons.filter(function (icon) { return icon.purpose === 'maskable'; });
      assert.deepStrictEqual(maskable.map(function (icon) { return icon.sizes; }), ['512x512'], 'a maskable icon');
      const links = await page.evaluate(function () {
        return Array.from(document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]'),
          function (link) { return { src: link.getAttribute('href'), sizes: link.getAttribute('sizes') || '180x180' }; });
      });
      assert.ok(links.length >= 2, 'a favicon and a touch icon');
      for (const icon of manifest.icons.concat(links)) {
        assert.ok(!icon.src.startsWith('data:'), icon.src + ' is a file');
        assert.deepStrictEqual(png_size(path.join(SITE, icon.src)).join('x'), icon.sizes, icon.src);
      }
      // The game's icon: the same runner on the same track at every size (a pixel of each of the 14x14
      // inner cells of its 16-cell grid); the maskable one has the grid in its middle 80 % (16 of 20
      // cells, 2 on each side) and is opaque to its corners.
      const seen = await page.evaluate(async function (plain_sources, maskable_source) {
        async function look(source, cells_across, margin) {
          const picture = await createImageBitmap(await (await fetch(source)).blob());
          const canvas = new OffscreenCanvas(picture.width, picture.height);
          const drawing = canvas.getContext('2d');
          drawing.drawImage(picture, 0, 0);
          const cell = picture.width / cells_across;
          const cells = [];
          for (let y = 1; y < 15; y++)
            for (let x = 1; x < 15; x++)
              cells.push(Array.from(drawing.getImageData(Math.floor((x + margin + 0.5) * cell),
                Math.floor((y + margin + 0.5) * cell), 1, 1).data).join());
          const corners = [[0, 0], [picture.width - 1, 0], [0, picture.height - 1], [picture.width - 1, picture.height - 1]]
            .map(function (at) { return drawing.getImageData(at[0], at[1], 1, 1).data[3]; });
          return { cells: cells.join(' '), corners: corners };
        }
        const plain = [];
        for (const source of plain_sources)
          plain.push((await look(source, 16, 0)).cells);
        return { plain: plain, masked: await look(maskable_source, 20, 2) };
      }, plain.map(function (icon) { return icon.src; }).concat(['icons/tapsprint-32.png']), maskable[0].src);
      const icons = seen.plain;
      const masked = seen.masked;
      assert.strictEqual(new Set(icons).size, 1, 'every icon shows the same picture');
      assert.deepStrictEqual(masked.corners, [255, 255, 255, 255], 'the maskable icon is opaque to its corners');
      assert.strictEqual(masked.cells, icons[0], 'the maskable icon shows the same picture in its middle');
    });
  },

  // Each copy of the game on a host is an app of its own: the app's id and scope are the page's
  // own folder (here a sub-folder), not one name for the whole host.
  async app_id_from_folder() {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-host-'));
    fs.mkdirSync(path.join(root, 'games'));
    fs.symlinkSync(SITE, path.join(root, 'games', 'sprint'));
    try {
      await with_game(root, { sub_path: 'games/sprint/' }, async function (page) {
        const folder = new URL('/games/sprint/', page.url()).href;
        const app = await page.session.send('Page.getAppId');
        assert.ok(app.appId && app.appId.startsWith(folder), 'the app\'s id ' + app.appId + ' is inside ' + folder);
        const manifest = await page.session.send('Page.getAppManifest');
        assert.deepStrictEqual(manifest.errors, []);
        const data = JSON.parse(manifest.data);
        assert.strictEqual(new URL(data.scope, manifest.url).href, folder, 'the app\'s scope is the page\'s folder');
      });
    } finally {
      fs.rmSync(root, { recursive: true, force: true });
    }
  },

  // A mute in one tab of the game mutes its other open tabs, and the sound comes back in all alike.
  async mute_across_tabs() {
    await with_game(SITE, null, async function (first, browser) {
      const second = await browser.newPage();
      await second.goto(first.url());
      await second.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
      const state = function (page) {
        return page.evaluate('[window.tapsprint.muted, document.getElementById("sound").textContent]');
      };
      await first.bringToFront();
      await hold_key(first, 'KeyM');
      await second.waitForFunction('window.tapsprint.muted === true', { timeout: LONG });
      assert.deepStrictEqual(await state(second), [true, 'Sound on'], 'the other tab is muted too');
      await second.bringToFront();
      await second.click('#sound');
      await first.waitForFunction('window.tapsprint.muted === false', { timeout: LONG });
      assert.deepStrictEqual(await state(first), [false, 'Sound off'], 'and unmuted alike');
    });
  },

  // After one visit the network goes (the server closed, the browser offline): a reload still plays
  // the intro pixel for pixel, the walk-on trace and a whole race.
  async offline_after_first_visit() {
    await with_browser(SITE, null, async function (browser, server) {
      const page = await open_game(browser, server.url);
      await kept_offline(page);
      server.close();
      await go_offline(page);
      await page.reload();
      await page.waitForFunction('window.tapsprint.frames > 0', { timeout: LONG });
      await wait_for_picture(page, function (rgba) { return differing_pixels(rgba, INTRO) === 0; },
        'the intro picture offline', 5000);
      await go_to_title(page);
      await walk_on(page, function () { return hold_key(page, 'Space'); });
      expect_walk_on_trace(await trace(page));
      await sprint_to_result_and_title(page, function (ms) { return hold_key(page, 'Space', ms); });
    });
  },

  // A first visit fetches each file of the site once: the service worker keeps what the page has
  // just fetched rather than asking the server again (a host without validators sends it all twice
  // otherwise), and asks only for what the page never needed.
  async first_visit_fetches_once() {
    const log = [];
    const server = await serve(SITE, { log: log });
    const chromium = await launch();
    try {
      const page = await open_game(chromium.browser, server.url);
      await kept_offline(page);
      const twice = log.filter(function (name, i) { return log.indexOf(name) !== i; });
      assert.deepStrictEqual(twice, [], 'files fetched twice on the first visit: ' + log.join(' '));
      assert.ok(!(log.includes('/') && log.includes('/index.html')), 'the page fetched once: ' + log.join(' '));
      assert.ok(log.includes('/tapsprint.wasm') && log.includes('/licences/TapSprint.txt'), log.join(' '));
      // Offline, a shared link or the home screen's address with a query still plays.
      server.close();
      await go_offline(page);
      await page.goto(server.url + 'index.html?from=home');
      await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
    } finally {
      await chromium.close();
      server.close();
    }
  },

  // A new build at the same address: the next visit with a network keeps it in a cache of its own
  // name and deletes the old one; offline after that, the new build's intro is the one shown.
  async new_build_replaces_cache() {
    const folder = site_copy();
    // A host that lets the browser keep every file for an hour: the new build's cache must not be
    // filled from the browser's copies of the old one.
    try {
      await with_browser(folder, { headers: { 'Cache-Control': 'max-age=3600' } }, async function (browser, server) {
        const first = await open_game(browser, server.url);
        const old_cache = await kept_offline(first, folder);
        await first.close();
        // The new build: its intro picture's colours turned, the site's list and cache name made again.
        const intro_file = path.join(folder, 'bmp/intro.bmp');
        const intro = fs.readFileSync(intro_file);
        for (let at = intro.readUInt32LE(10); at < intro.length; at++)
          intro[at] = 255 - intro[at];
        fs.writeFileSync(intro_file, intro);
        // The build's values as the first build wrote them into site-files.js.
        const site_text = fs.readFileSync(path.join(folder, 'site-files.js'), 'utf8');
        const version = /version: '([^']+)'/.exec(site_text)[1];
        const data_files = /data_files: \[([^\]]*)\]/.exec(site_text)[1].replace(/['\s]/g, '');
        const picture = /picture: \{ width: (\d+), height: (\d+), scale: (\d+) \}/.exec(site_text);
        const source = path.join(__dirname, '..', '..');
        execFileSync('cmake', ['-DSITE=' + folder, '-DVERSION=' + version,
          '-DWORKER=' + path.join(source, 'src/platform/web/page/sw.js.in'), '-DDATA_FILES=' + data_files,
          '-DBUFFER_WIDTH=' + picture[1], '-DBUFFER_HEIGHT=' + picture[2], '-DDISPLAY_SCALE=' + picture[3],
          '-P', path.join(source, 'cmake/web/site_files.cmake')]);
        const second = await open_game(browser, server.url);
        await second.waitForFunction(async function (old) {
          const names = await caches.keys();
          return names.length === 1 && names[0] !== old && (await (await caches.open(names[0])).keys()).length > 10;
        }, { timeout: LONG, polling: 200 }, old_cache);
        const new_cache = await second.evaluate(async function () { return (await caches.keys())[0]; });
        assert.match(new_cache, new RegExp('^tapsprint-' + version.replace(/\./g, '\\.') + '-[0-9a-f]{16}$'));
        await second.waitForFunction('document.getElementById("note").textContent === "A new version is ready: reload"',
          { timeout: LONG });
        await second.close();
        server.close();
        const third = await open_game(browser, server.url, { offline: true });
        const new_intro = bmp_enlarged(intro_file);
        await wait_for_picture(third, function (rgba) { return differing_pixels(rgba, new_intro) === 0; },
          'the new build\'s intro offline', 5000);
      });
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  // Where no service worker can run, the game plays as before: from a host whose policy forbids
  // workers, and from a folder on disk (chromium reads a page's folder when told it may).
  async plays_without_service_worker() {
    const ways = [
      { what: 'a host that forbids workers', headers: { 'Content-Security-Policy': "worker-src 'none'" } },
      { what: 'a folder on disk', file: true, args: ['--allow-file-access-from-files'] },
    ];
    for (const way of ways) {
      await with_browser(SITE, way, async function (browser, server) {
        const url = way.file ? 'file://' + path.join(SITE, 'index.html') : server.url;
        const page = await open_game(browser, url);
        await go_to_title(page);
        await page.keyboard.down('Space');
        await page.waitForFunction('window.tapsprint.output.length >= 30', { timeout: LONG });
        await page.keyboard.up('Space');
        const kept = await page.evaluate(async function () {
          // A page from disk may not even ask.
          const registrations = await navigator.serviceWorker.getRegistrations().catch(function () { return []; });
          return [window.tapsprint.offline, registrations.length];
        });
        assert.deepStrictEqual(kept, ['unavailable', 0], way.what);
        assert.deepStrictEqual((await trace(page)).slice(0, 30), Array.from({ length: 30 }, function (_, i) { return i + 1; }),
          'the walk-on begins ' + way.what);
      });
    }
  },

  // A data file the server refuses: the game's own message names it as missing, and it stops.
  async refused_data_file() {
    await with_game(SITE, { no_frame: true, refuse: ['bmp/background.bmp'] }, async function (page) {
      await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
      const shown = await page.evaluate(function () {
        return [window.tapsprint.exit_status, document.getElementById('panel').hidden,
          document.getElementById('panel-text').textContent];
      });
      assert.deepStrictEqual(shown.slice(0, 2), [1, false]);
      assert.match(shown[2], /^Tap Sprint cannot start\.\n\n.*bmp\/background\.bmp is missing/s);
    });
  },

  // A script of the page, or the program's glue, that cannot be had: the loading stops with a
  // sentence naming it, which stays (the program is not started half-way). A missing music file:
  // the game plays on in silence and the page says "music off" as the game words it.
  async missing_files() {
    const scripts = Array.from(fs.readFileSync(path.join(SITE, 'index.html'), 'utf8').matchAll(/<script src="([^"]+)"/g),
      function (m) { return m[1]; }).filter(function (name) { return name !== 'site-files.js'; });
    assert.ok(scripts.includes('tapsprint.js') && scripts.length >= 3, 'the page\'s scripts: ' + scripts);
    const problems = [];
    for (const script of scripts)
      await with_game(SITE, { no_frame: true, refuse: [script] }, async function (page) {
        const expected = 'Tap Sprint cannot start: ' + script + ' could not be loaded.\nCheck the connection, then reload the page.';
        const shown = function () {
          return page.evaluate('[document.getElementById("loading").hidden, document.getElementById("loading").innerText, ' +
            'window.tapsprint ? window.tapsprint.frames : null]');
        };
        await page.waitForFunction('document.readyState === "complete"', { timeout: LONG });
        await sleep(1500);
        const seen = await shown();
        if (seen[0] || seen[1] !== expected || seen[2])
          problems.push(script + ': ' + JSON.stringify(seen));
      });
    assert.deepStrictEqual(problems, [], 'each missing script named on the page');
    await with_game(SITE, { refuse: ['xm/bgmusic.xm'] }, async function (page) {
      await go_to_title(page);
      await page.waitForFunction('!document.getElementById("note").hidden', { timeout: LONG });
      const note = await page.evaluate('document.getElementById("note").textContent');
      assert.match(note, /^Music off: xm\/bgmusic\.xm /, 'the page says the music is off');
      await hold_key(page, 'ArrowDown');
      await wait_for_game_picture(page, function (rgb) { return !shows_title(rgb); }, 'the help panel, the game playing on');
    });
  },

  // The program and the data files are all asked for at once, by the page itself (here without the
  // page's preload links, as in a browser that has none): while the program is held back, every
  // data file is already asked for.
  async fetches_at_once() {
    const folder = site_copy();
    const index = path.join(folder, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace(/<link rel="preload"[^>]*>\n?/g, ''));
    const server = await serve(folder);
    const chromium = await launch();
    try {
      const page = await chromium.browser.newPage();
      const asked = [];
      const release = await hold_requests(page, '/tapsprint.wasm', asked);
      page.goto(server.url).catch(function () {});
      const data = ['bmp/intro.bmp', 'bmp/title.bmp', 'bmp/background.bmp', 'bmp/spritesheet.bmp', 'xm/bgmusic.xm'];
      const until = Date.now() + LONG;
      while (!asked.includes('tapsprint.wasm') || !data.every(function (name) { return asked.includes(name); })) {
        assert.ok(Date.now() < until, 'with the program held back, the page asked only for ' + asked.join(' '));
        await sleep(100);
      }
      release();
      await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
    } finally {
      await chromium.close();
      server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  // The loading screen is laid out as the game will be: with the page's other scripts (all but the
  // layout's, joined by the build) held back as on a slow link, the canvas and the buttons are where
  // they stay once the game runs; the
  // bar counts the scripts as well as the program and data, never goes back, and ends at 100 %.
  async loading_screen() {
    const server = await serve(SITE);
    const chromium = await launch();
    try {
      const page = await chromium.browser.newPage();
      await page.evaluateOnNewDocument(function () {
        window.percentages_seen = [];
        new MutationObserver(function () {
          const seen = /(\d+) %/.exec(document.getElementById('loading').textContent);
          if (seen)
            window.percentages_seen.push(Number(seen[1]));
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      const release = await hold_requests(page, '/page-scripts.js');
      page.goto(server.url).catch(function () {});
      await page.waitForFunction('document.getElementById("sound") !== null && document.body.className !== ""',
        { timeout: LONG });
      await sleep(500);
      const where = function () {
        return page.evaluate(function () {
          const box = function (id) {
            const rect = document.getElementById(id).getBoundingClientRect();
            return [rect.x, rect.y, rect.width, rect.height].map(Math.round);
          };
          return { canvas: box('game'), sound: box('sound') };
        });
      };
      const loading = await where();
      release();
      await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
      assert.deepStrictEqual(loading, await where(), 'the loading screen laid out as the game is');
      const counted = await page.evaluate('[window.tapsprint.loaded_bytes, window.tapsprint.total_bytes, window.percentages_seen]');
      const sizes = {};
      for (const name of ['tapsprint.js', 'page-scripts.js', 'layout.js', 'tapsprint.wasm', 'bmp/intro.bmp'])
        sizes[name] = fs.statSync(path.join(SITE, name)).size;
      assert.ok(counted[1] > sizes['tapsprint.js'] + sizes['page-scripts.js'] + sizes['layout.js'] +
        sizes['tapsprint.wasm'] + sizes['bmp/intro.bmp'], 'the bar counts the scripts too: ' + counted.slice(0, 2));
      assert.strictEqual(counted[0], counted[1], 'everything counted has come');
      const seen = counted[2];
      assert.ok(seen.length > 0 && seen[seen.length - 1] === 100, 'the bar ends at 100 %: ' + seen);
      assert.ok(seen.every(function (value, i) { return i === 0 || value >= seen[i - 1]; }), 'never back: ' + seen);
    } finally {
      await chromium.close();
      server.close();
    }
  },

  // A canvas the browser drops and gives back blank (contextlost, contextrestored) on a still
  // screen, where the game draws nothing new: the page puts the picture back by itself.
  async canvas_restored() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await sleep(500);
      const frames = await page.evaluate(function () {
        const canvas = document.getElementById('game');
        canvas.dispatchEvent(new Event('contextlost'));
        canvas.getContext('2d').reset();
        canvas.dispatchEvent(new Event('contextrestored'));
        return window.tapsprint.frames;
      });
      await wait_for_game_picture(page, shows_title, 'the title again on the restored canvas');
      assert.ok(await page.evaluate('window.tapsprint.frames') >= frames);
    });
  },

  // A still picture is put on the canvas once; when it changes after a long still time (the title's
  // selection moving), the change is on the canvas by the end of the same display refresh. At
  // every yield of the game the canvas shows exactly what Allegro's screen holds.
  async frame_after_still() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await page.evaluate(function () {
        const screen = tapsprint_parts.contract.program.display_screen();
        const drawing = document.getElementById('game').getContext('2d');
        const wait = Module.page.waitForFrame;
        window.frame_check = { yields: 0, differing: 0 };
        Module.page.waitForFrame = function (wake_up) {
          const shown = drawing.getImageData(0, 0, 640, 480).data;
          const held = Module.HEAPU8.subarray(screen, screen + 640 * 480 * 4);
          for (let i = 0; i < shown.length; i += 4)
            if (shown[i] !== held[i] || shown[i + 1] !== held[i + 1] || shown[i + 2] !== held[i + 2]) {
              window.frame_check.differing++;
              break;
            }
          window.frame_check.yields++;
          wait(wake_up);
        };
      });
      const still = await page.evaluate('[window.tapsprint.frames, window.frame_check.yields]');
      await sleep(3000);
      const after_still = await page.evaluate('[window.tapsprint.frames, window.frame_check.yields]');
      assert.strictEqual(after_still[0], still[0], 'a still picture is not put on the canvas again');
      assert.ok(after_still[1] - still[1] > 30, 'the game ran its frames meanwhile');
      for (const key of ['ArrowDown', 'ArrowUp']) {
        await hold_key(page, key);
        await wait_for_game_picture(page, key === 'ArrowDown' ? function (rgb) { return !shows_title(rgb); } : shows_title,
          key === 'ArrowDown' ? 'the help panel' : 'the title again');
        await sleep(1000);
      }
      const check = await page.evaluate('window.frame_check');
      assert.strictEqual(check.differing, 0, 'of ' + check.yields + ' frames, ' + check.differing +
        ' left the canvas behind the screen');
      assert.ok(await page.evaluate('window.tapsprint.frames') - after_still[0] >= 2, 'both changes were shown');
    });
  },

  // What leaves the page is what was mixed, in order and without a gap, through the AudioWorklet
  // and through the fallback ScriptProcessorNode, with the page's thread now and then held up.
  async sound_follows_mix() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await hold_key(page, 'ArrowDown');
      await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG });
      for (const processor of [false, true])
        await sound_follows_mix(page, { processor: processor });
    });
  },

  // The M key and the sound button each silence what leaves the page, while the music plays on
  // underneath, and bring it back.
  // The game played with a pad, from the intro to Back (in full screen Back only leaves it).
  async pad_race() {
    await with_game(SITE, null, async function (page) {
      await play_with_pad(page, async function () {
        await page.click('#fullscreen');
        await page.waitForFunction('document.fullscreenElement !== null', { timeout: LONG });
        return true;
      });
      assert.deepStrictEqual(page.problems, [], 'the page said nothing wrong');
    });
  },

  // A host that forbids pads: the keys play on and the console stays quiet.
  async pad_forbidden_by_host() {
    await with_game(SITE, FORBIDDING_HOST, async function (page) {
      assert.strictEqual(await play_where_pads_are_forbidden(page), true, 'chromium forbids pads as the host asks');
      assert.deepStrictEqual(page.problems, [], 'the page said nothing wrong');
    });
  },

  async mute_by_key_and_button() {
    await with_game(SITE, null, async function (page) {
      await go_to_title(page);
      await hold_key(page, 'ArrowDown');
      await page.waitForFunction('window.tapsprint.sound === "running" && window.tapsprint.sound_level() > 0.01',
        { timeout: LONG, polling: 100 });
      const ways = [
        { what: 'the M key', press: function () { return hold_key(page, 'KeyM'); } },
        { what: 'the button', press: function () { return page.click('#sound'); } },
      ];
      for (const way of ways) {
        await way.press();
        await page.waitForFunction('window.tapsprint.sound_level() === 0', { timeout: LONG, polling: 50 });
        const muted = await page.evaluate('[window.tapsprint.muted, window.tapsprint.mixes, ' +
          'document.getElementById("sound").textContent]');
        assert.deepStrictEqual([muted[0], muted[2]], [true, 'Sound on'], way.what + ': the button now brings the sound back');
        await sleep(1000);
        const later = await page.evaluate('[window.tapsprint.mixes, window.tapsprint.sound_level()]');
        assert.ok(later[0] > muted[1], 'the music plays on under ' + way.what);
        assert.strictEqual(later[1], 0, way.what + ' keeps it silent');
        await way.press();
        await page.waitForFunction('window.tapsprint.sound_level() > 0.01', { timeout: LONG, polling: 100 });
        assert.deepStrictEqual(await page.evaluate('[window.tapsprint.muted, document.getElementById("sound").textContent]'),
          [false, 'Sound off'], way.what + ': the button now silences it');
      }
      await page.screenshot({ path: path.join(os.tmpdir(), 'tapsprint-web-sound-button.png') });
    });
  },
};

if (!list_cases(cases))
  for (const [name, body] of Object.entries(cases))
    test(name, { timeout: 900000 }, body);
