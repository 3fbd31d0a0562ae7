// What every browser test of the game shares, whatever the engine: a static server for the site, the
// game's pictures as the canvas must show them, and the walk-on and race driven through a page.
// A page here is anything with evaluate(function or expression), waitForFunction(expression, options)
// and keyboard.down/up(key name): a puppeteer page, or the WebDriver page of webdriver.js.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const SITE = process.env.TAPSPRINT_WEB_SITE;       // the built site/ folder
const HOLD_MS = 150;       // a key press: longer than a tick (33 ms), even on a busy machine
const TAP_MS = 40;         // a quick tap while sprinting, and the pause after it: each still longer than a tick
const LONG = Number(process.env.TAPSPRINT_WEB_TIMEOUT_MS || 120000);  // generous time-outs: the machine may be busy
const WIDTH = 640;
const HEIGHT = 480;

// puppeteer-core, loaded on first use: listing the cases needs no browser driver installed.
const puppeteer = new Proxy({}, { get: function (_, name) { return require('puppeteer-core')[name]; } });

// With --list on the command line, prints the names of a test file's cases, one a line, and says so.
function list_cases(cases) {
  if (!process.argv.includes('--list'))
    return false;
  process.stdout.write(Object.keys(cases).join('\n') + '\n');
  return true;
}

// --- A static web server on 127.0.0.1, on a port the system picks ---
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// options.refuse: paths (inside the site) answered 403; options.headers: sent with every answer;
// options.log: an array that gets the path of every request.
async function serve(root, options) {
  const refused = new Set((options && options.refuse) || []);
  const extra_headers = (options && options.headers) || {};
  const log = options && options.log;
  const sockets = new Set();
  const server = http.createServer(function (request, response) {
    const url_path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (log)
      log.push(url_path);
    if (refused.has(url_path.replace(/^\//, ''))) {
      response.writeHead(403).end();
      return;
    }
    let file = path.join(root, url_path);
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    if (url_path.endsWith('/'))
      file = path.join(file, 'index.html');
    fs.readFile(file, function (error, bytes) {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, Object.assign({ 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' },
        extra_headers));
      response.end(bytes);
    });
  });
  server.on('connection', function (socket) {
    sockets.add(socket);
    socket.on('close', function () { sockets.delete(socket); });
  });
  await new Promise(function (resolve) { server.listen(0, '127.0.0.1', resolve); });
  return {
    url: 'http://127.0.0.1:' + server.address().port + '/',
    // Closes the server and every connection to it: the network is gone.
    close: function () {
      server.close();
      for (const socket of sockets)
        socket.destroy();
    },
  };
}

async function sleep(ms) {
  await new Promise(function (resolve) { setTimeout(resolve, ms); });
}

// Polls evaluate(expression) every options.polling ms (100 unless given) until it is true, at most
// options.timeout ms, as a puppeteer page's waitForFunction does.
async function poll_until(evaluate, expression, options) {
  const until = Date.now() + options.timeout;
  while (!(await evaluate(expression))) {
    if (Date.now() > until)
      throw new Error('waiting for ' + expression + ' timed out after ' + options.timeout + ' ms');
    await sleep(options.polling || 100);
  }
}

async function hold_key(page, key, ms) {
  await page.keyboard.down(key);
  await sleep(ms || HOLD_MS);
  await page.keyboard.up(key);
}

// The trace the game wrote, as numbers.
async function trace(page) {
  return page.evaluate('window.tapsprint.output.map(Number)');
}

async function canvas_pixels(page) {
  const data = await page.evaluate(function () {
    const canvas = document.getElementById('game');
    const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return [canvas.width, canvas.height, btoa(text)];
  });
  return { width: data[0], height: data[1], rgba: Buffer.from(data[2], 'base64') };
}

// The game's 80x60 pixels as the canvas shows them (the centre of each 8x8 block), as RGB.
async function game_pixels(page) {
  return page.evaluate(function () {
    const bytes = document.getElementById('game').getContext('2d').getImageData(0, 0, 640, 480).data;
    const rgb = [];
    for (let y = 4; y < 480; y += 8)
      for (let x = 4; x < 640; x += 8) {
        const at = (y * 640 + x) * 4;
        rgb.push(bytes[at], bytes[at + 1], bytes[at + 2]);
      }
    return rgb;
  });
}

// A 24-bit BMP (as the game's pictures are) enlarged eight times, as RGBA.
function bmp_enlarged(file) {
  const bytes = fs.readFileSync(file);
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  assert.strictEqual(bytes.readUInt16LE(28), 24, file + ' is a 24-bit picture');
  const row_bytes = Math.ceil(width * 3 / 4) * 4;
  const rgba = Buffer.alloc(width * 8 * Math.abs(height) * 8 * 4);
  for (let y = 0; y < Math.abs(height) * 8; y++) {
    const source_row = height > 0 ? Math.abs(height) - 1 - Math.floor(y / 8) : Math.floor(y / 8);
    for (let x = 0; x < width * 8; x++) {
      const at = offset + source_row * row_bytes + Math.floor(x / 8) * 3;
      const out = (y * width * 8 + x) * 4;
      rgba[out] = bytes[at + 2];
      rgba[out + 1] = bytes[at + 1];
      rgba[out + 2] = bytes[at];
      rgba[out + 3] = 255;
    }
  }
  return rgba;
}

async function wait_for_game_picture(page, accept, what) {
  const until = Date.now() + LONG;
  while (!accept(await game_pixels(page))) {
    assert.ok(Date.now() < until, 'the page never showed ' + what);
    await sleep(100);
  }
}

function differing_pixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2])
      count++;
  return count;
}

// Waits until the canvas shows a picture for which accept(pixels) holds; returns those pixels.
async function wait_for_picture(page, accept, what, timeout) {
  const until = Date.now() + (timeout || LONG);
  let last = null;
  while (Date.now() < until) {
    last = await canvas_pixels(page);
    if (accept(last.rgba))
      return last;
    await sleep(100);
  }
  throw new Error('the page never showed ' + what);
}

// The title picture, but for the selection marker beside the entries (game pixels, RGB).
function shows_title(rgb) {
  let differing = 0;
  for (let i = 0; i < 80 * 60; i++) {
    const at = ((Math.floor(i / 80) * 8 + 4) * WIDTH + (i % 80) * 8 + 4) * 4;
    if (rgb[3 * i] !== TITLE[at] || rgb[3 * i + 1] !== TITLE[at + 1] || rgb[3 * i + 2] !== TITLE[at + 2])
      differing++;
  }
  return differing < 80 * 60 / 50;
}

// The result display after its first six seconds: black but for the time and the runner.
function mostly_black(rgb) {
  let black = 0;
  for (let i = 0; i < rgb.length; i += 3)
    if (rgb[i] === 0 && rgb[i + 1] === 0 && rgb[i + 2] === 0)
      black++;
  return black > 80 * 60 * 0.8;
}

const INTRO = SITE && bmp_enlarged(path.join(SITE, 'bmp/intro.bmp'));
const TITLE = SITE && bmp_enlarged(path.join(SITE, 'bmp/title.bmp'));

// The title, once the intro has ended by itself (after 161 ticks): a picture that stays.
// The title's first picture comes before its first tick, and the title takes Space only once one of
// its ticks has seen Space up; so, as a player's eye does, this waits a moment longer: until the
// timer has surely counted ticks (100 ms) and the game's frame loop has since turned twice, which
// runs them.
async function go_to_title(page) {
  await wait_for_game_picture(page, shows_title, 'the title');
  const seen = await page.evaluate('[window.tapsprint.turns, performance.now()]');
  await page.waitForFunction('window.tapsprint.turns >= ' + (seen[0] + 2) + ' && performance.now() >= ' +
    (seen[1] + 100), { timeout: LONG });
  const later = await page.evaluate('window.tapsprint.turns');
  await page.waitForFunction('window.tapsprint.turns >= ' + (later + 2), { timeout: LONG });
}

async function walk_on(page, press) {
  await press();
  await page.waitForFunction('window.tapsprint.output.length >= 721', { timeout: LONG }).catch(async function () {
    const state = await page.evaluate('JSON.stringify([window.tapsprint.screen, window.tapsprint.output.length, ' +
      'window.tapsprint.key_down && window.tapsprint.key_down("Space"), window.tapsprint.keys_waiting && ' +
      'window.tapsprint.keys_waiting(), window.tapsprint.frames])');
    throw new Error('the walk-on never ended: [screen, trace lines, Space down, keys waiting, frames] ' + state);
  });
}

// Taps quickly (each press and each release still longer than a tick) in bursts until the picture
// stands still (while running, the time on it changes every tick; the result's time is frozen),
// waits without a tap until the result display turns black but for the time and the runner, and
// stays so; then Space again for the title. burst(count, ms), when given, sends count such taps at
// once (one call to the browser instead of two a tap).
async function sprint_to_result_and_title(page, tap, burst) {
  const until = Date.now() + 4 * LONG;  // a whole race by taps, on a busy machine
  for (;;) {
    if (burst)
      await burst(10, TAP_MS);
    else
      for (let taps = 0; taps < 10; taps++) {
        await tap(TAP_MS);
        await sleep(TAP_MS);
      }
    const first = await game_pixels(page);
    await sleep(300);
    if (JSON.stringify(first) === JSON.stringify(await game_pixels(page)))
      break;
    assert.ok(Date.now() < until, 'the race never ended');
  }
  await wait_for_game_picture(page, mostly_black, 'the result display');
  await sleep(1000);
  assert.ok(mostly_black(await game_pixels(page)), 'the result display stays');
  const title_until = Date.now() + LONG;
  while (!shows_title(await game_pixels(page))) {
    assert.ok(Date.now() < title_until, 'the title never came after the result');
    await tap(HOLD_MS);
    await sleep(300);
  }
}

function expect_walk_on_trace(lines) {
  const expected = Array.from({ length: 721 }, function (_, i) { return i + 1; });
  assert.deepStrictEqual(lines.slice(0, 721), expected);
}

// The intro, enlarged eight times, pixel for pixel on a 640x480 canvas; says how far it is off.
async function expect_intro_picture(page) {
  const shown = await wait_for_picture(page, function (rgba) { return differing_pixels(rgba, INTRO) === 0; },
    'the intro picture', 5000).catch(async function (error) {
    const last = await canvas_pixels(page);
    throw new Error(error.message + ': ' + differing_pixels(last.rgba, INTRO) + ' pixels differ, canvas ' +
      last.width + 'x' + last.height);
  });
  assert.strictEqual(shown.width, WIDTH);
  assert.strictEqual(shown.height, HEIGHT);
}

// Esc on the title ends the game: status 0, the sound closed, and the page says how to play again.
async function expect_esc_ends_game(page) {
  await go_to_title(page);
  await hold_key(page, 'Escape');
  await page.waitForFunction('window.tapsprint.state === "ended"', { timeout: LONG });
  const ended = await page.evaluate(function () {
    return [window.tapsprint.exit_status, window.tapsprint.sound,
      document.getElementById('panel').hidden, document.getElementById('panel-text').textContent];
  });
  assert.deepStrictEqual(ended.slice(0, 3), [0, 'closed', false]);
  assert.match(ended[3], /The game has ended\.\nReload the page to play again\./);
}

// --- Crisp pixels: the canvas on the screen, in device pixels ---
// A PNG's pixels (8-bit RGB or RGBA, as browsers' screenshots are), as { width, height, rgba }.
function png_pixels(bytes) {
  const zlib = require('node:zlib');
  assert.strictEqual(bytes.toString('latin1', 1, 4), 'PNG', 'a PNG');
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.strictEqual(body[8], 8, 'an 8-bit PNG');
      assert.strictEqual(body[12], 0, 'a PNG not interlaced');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, 'an RGB or RGBA PNG, not colour type ' + body[9]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      rows[y * stride + x] = value & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba[4 * i] = rows[channels * i];
    rgba[4 * i + 1] = rows[channels * i + 1];
    rgba[4 * i + 2] = rows[channels * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width: width, height: height, rgba: rgba };
}

// Where the canvas lies on the screen, in device pixels, and the ratio.
async function canvas_on_screen(page) {
  return page.evaluate(function () {
    const box = document.getElementById('game').getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return { x: box.x * ratio, y: box.y * ratio, width: box.width * ratio, height: box.height * ratio, ratio: ratio };
  });
}

// The screenshot (a PNG of the page's window in device pixels) shows every game pixel as the same
// whole number of device pixels, each exactly the game pixel's colour: the canvas starts on a device
// pixel, is a whole multiple of 80x60 of them, and no device pixel inside it blends two game pixels.
// shown is canvas_on_screen's answer, rgb the game's pixels (game_pixels) while the shot was taken.
// Returns a sentence saying what is wrong, or null.
function crisp_fault(screenshot, shown, rgb) {
  const near = function (value) { return Math.abs(value - Math.round(value)) < 0.02; };
  if (!near(shown.x) || !near(shown.y))
    return 'the canvas starts between device pixels, at ' + shown.x.toFixed(3) + ', ' + shown.y.toFixed(3);
  const scale = shown.width / 80;
  if (!near(scale) || Math.abs(shown.height / 60 - scale) > 0.02)
    return 'the canvas is ' + shown.width.toFixed(3) + 'x' + shown.height.toFixed(3) +
      ' device pixels, not a whole multiple of 80x60';
  const block = Math.round(scale);
  const left = Math.round(shown.x);
  const top = Math.round(shown.y);
  if (left + 80 * block > screenshot.width || top + 60 * block > screenshot.height)
    return 'the canvas runs off the screenshot (' + screenshot.width + 'x' + screenshot.height + ')';
  let wrong = 0;
  let first = null;
  for (let y = 0; y < 60 * block; y++)
    for (let x = 0; x < 80 * block; x++) {
      const game_at = 3 * (Math.floor(y / block) * 80 + Math.floor(x / block));
      const at = 4 * ((top + y) * screenshot.width + left + x);
      if (screenshot.rgba[at] !== rgb[game_at] || screenshot.rgba[at + 1] !== rgb[game_at + 1] ||
          screenshot.rgba[at + 2] !== rgb[game_at + 2]) {
        wrong++;
        if (first === null)
          first = 'device pixel ' + (left + x) + ', ' + (top + y) + ' (game pixel ' + Math.floor(x / block) + ', ' +
            Math.floor(y / block) + ') is ' + Array.from(screenshot.rgba.subarray(at, at + 3)) + ' not ' +
            rgb.slice(game_at, game_at + 3);
      }
    }
  return wrong === 0 ? null : wrong + ' device pixels are not their game pixel\'s colour, as ' + first;
}

// Sizes and device pixel ratios of phones, laptops and page zooms of 90 to 200 % (a zoom is the
// window's size in CSS pixels divided by it, and the ratio multiplied by it). Each differs in size
// from the one before, as a window moved to another screen does.
const CRISP_SCREENS = [
  [1366, 768, 1], [1280, 800, 2], [1366, 768, 1.25], [412, 915, 2.625], [1366, 768, 1.5], [915, 412, 2.625],
  [390, 844, 3], [844, 390, 3], [360, 800, 3],
  [1422, 889, 0.9], [1164, 727, 1.1], [1024, 640, 1.25], [731, 457, 1.75], [640, 400, 2], [1200, 750, 1.6],
].map(function (entry) { return { width: entry[0], height: entry[1], ratio: entry[2] }; });

// At every screen above the title is crisp: set_screen(screen) sets the window's size and ratio,
// screenshot() returns a PNG of the window in device pixels. Collects every fault, then fails.
async function expect_crisp_everywhere(page, set_screen, screenshot) {
  await go_to_title(page);
  const faults = [];
  for (const screen of CRISP_SCREENS) {
    await set_screen(screen);
    const name = screen.width + 'x' + screen.height + ' at ' + screen.ratio;
    await page.waitForFunction('Math.abs(window.devicePixelRatio - ' + screen.ratio + ') < 0.001 && ' +
      'window.innerWidth === ' + screen.width, { timeout: LONG });
    await sleep(200);
    let fault = 'the picture never stood still';
    for (let attempt = 0; attempt < 5; attempt++) {
      const before = await game_pixels(page);
      const shown = await canvas_on_screen(page);
      const shot = png_pixels(await screenshot());
      const after = await game_pixels(page);
      if (JSON.stringify(before) !== JSON.stringify(after))
        continue;
      fault = crisp_fault(shot, shown, before);
      break;
    }
    if (fault)
      faults.push(name + ': ' + fault);
  }
  assert.deepStrictEqual(faults, [], 'every game pixel the same whole number of device pixels');
}

// What leaves the page is what was mixed, sample for sample, in order: the page's sound output is
// closed and opened again (the player's key has already let the page make sound) with a mixer of a
// known signal (sample n is n modulo 65536, offset to signed 16 bits, in both channels), and for
// about six seconds the samples leaving the page (the output's last 2048) are read every 40 ms and
// must each follow the one before; meanwhile (for the AudioWorklet) the page's thread is held up
// four times for 60 ms, as a busy page would be, which the output's lead must cover. options.processor: the fallback (the
// page's ScriptProcessorNode) instead of the AudioWorklet. Returns what was seen; its kind is
// 'not started' where the browser would not start the new output within five seconds.
async function sound_follows_mix(page, options) {
  // The fallback runs on the page's own thread, where a machine busy with other work can make it
  // late: a broken window there is tried again, twice at most, as the desktop's audio tests try a
  // recording full of dropouts again; a fault of the page's own breaks every try.
  const processor = !!(options && options.processor);
  let seen = null;
  for (let attempt = 1; attempt <= (processor ? 3 : 1); attempt++) {
    seen = await measure_sound_against_mix(page, processor);
    if (seen.kind === 'not started' || (seen.breaks === 0 && seen.dry_runs === 0))
      break;
    if (processor && attempt < 3)
      console.log('the fallback broke ' + seen.breaks + ' of ' + seen.windows + ' windows (' + seen.first_break +
        '): trying again');
  }
  if (seen.kind === 'not started')
    return seen;
  assert.strictEqual(seen.kind, processor ? 'processor' : 'worklet', 'the output ran');
  assert.ok(seen.windows > 100, 'windows of the output read: ' + JSON.stringify(seen));
  assert.deepStrictEqual([seen.breaks, seen.first_break, seen.dry_runs], [0, null, 0],
    'what left the page against what was mixed (windows broken, the first break, dry runs) of ' +
    seen.windows + ' windows read, through the ' + seen.kind);
  return seen;
}

// One measurement for sound_follows_mix: what the page's output gave against the known signal.
async function measure_sound_against_mix(page, processor) {
  return page.evaluate(function (processor) {
    const sound = window.tapsprint_parts.sound;
    const worklet_node = window.AudioWorkletNode;
    sound.close();
    if (processor)
      delete window.AudioWorkletNode;
    let n = 0;
    const buffer = new Int16Array(2048);
    sound.open(1024, function () {
      for (let i = 0; i < 1024; i++) {
        buffer[2 * i] = buffer[2 * i + 1] = ((n++) & 0xffff) - 32768;
      }
      return buffer;
    }, function () {}, function () {});
    if (processor)
      window.AudioWorkletNode = worklet_node;
    // A browser that will not start a context without a gesture of its own leaves it suspended.
    const not_started = new Promise(function (resolve) { setTimeout(resolve, 5000, 'not started'); });
    return Promise.race([sound.resume(), not_started]).then(function (started) {
      if (started === 'not started')
        return { kind: 'not started' };
      return new Promise(function (resolve) {
        const result = { kind: null, windows: 0, breaks: 0, first_break: null, dry_runs: 0, mixed: 0 };
        let reads = 0;
        // Once the signal fills a whole window, the output's first silence is past: from then on every
        // window and every dry run counts. The fallback, which Firefox starts with a stumble of its
        // first buffers, is counted from its tenth whole window in a row.
        const settle = processor ? 10 : 1;
        let dry_runs_before = null;
        let whole_windows = 0;
        const timer = setInterval(function () {
          reads++;
          // The fallback runs on the page's thread, which a hold-up stops by nature.
          if (reads % 25 === 0 && reads <= 100 && !processor) {
            const until = performance.now() + 60;
            while (performance.now() < until) { /* the page's thread held up */ }
          }
          const samples = sound.samples_out();
          result.kind = sound.kind();
          let break_at = null;
          for (let i = 1; i < samples.length && break_at === null; i++) {
            const before = Math.round(samples[i - 1] * 32768) + 32768;
            const now = Math.round(samples[i] * 32768) + 32768;
            if (((now - before) & 0xffff) !== 1)
              break_at = 'at ' + i + ' of ' + samples.length + ': ' + before + ' then ' + now;
          }
          if (dry_runs_before === null) {
            whole_windows = break_at === null && samples.length > 0 ? whole_windows + 1 : 0;
            if (whole_windows === settle)
              dry_runs_before = sound.dry_runs();
          } else {
            result.windows++;
            if (break_at !== null) {
              result.breaks++;
              result.first_break = result.first_break || break_at;
            }
          }
          if (reads === 150) {
            clearInterval(timer);
            result.dry_runs = sound.dry_runs() - (dry_runs_before || 0);
            result.mixed = n;
            resolve(result);
          }
        }, 40);
      });
    });
  }, processor);
}

module.exports = {
  SITE, HOLD_MS, TAP_MS, LONG, WIDTH, HEIGHT, INTRO, TITLE, puppeteer, list_cases, serve, sleep, poll_until,
  hold_key, trace, canvas_pixels, game_pixels, bmp_enlarged, wait_for_game_picture, differing_pixels,
  wait_for_picture, shows_title, mostly_black, go_to_title, expect_intro_picture, expect_esc_ends_game,
  walk_on,
  sprint_to_result_and_title,
  expect_walk_on_trace,
  png_pixels, crisp_fault, expect_crisp_everywhere, sound_follows_mix,
};
