// Measures the web page in headless chromium: the site's size raw and compressed, load to first frame
// on a fast link and on a slow one (from a server that compresses and one that does not), the
// browser's CPU use while the title waits and in the walk-on, ticks and frames a second,
// key-to-picture latency, and the sound worklet's dry runs with the processor throttled four times;
// beside them the floor: the CPU of a page that only asks for every frame, on the same machine.
// usage: NODE_PATH=BUILD/web-node/node_modules node bench/web_bench.js SITE_DIR
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const site = path.resolve(process.argv[2] || 'build-web/site');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
// The slow link: 1.6 Mbit/s each way, 150 ms latency (as the DevTools protocol emulates it).
const SLOW_LINK = { offline: false, latency: 150, downloadThroughput: 1600000 / 8, uploadThroughput: 1600000 / 8 };
const LOADS = 3;  // loads per link, the median reported
// The floor: a page that does nothing but ask for the next frame, every frame.
const FLOOR_PAGE = '<!doctype html><canvas width="640" height="480"></canvas><script>' +
  'function frame() { requestAnimationFrame(frame); } requestAnimationFrame(frame);</script>';

async function page_cpu_percent(browser, page, ms) {
  const pid = browser.process().pid;
  const before = cpu_seconds(pid);
  const started = Date.now();
  await sleep(ms);
  return Math.round(100 * (cpu_seconds(pid) - before) / ((Date.now() - started) / 1000));
}
const sleep = function (ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); };

// CPU seconds (user and system) of a process and all its descendants.
function cpu_seconds(root_pid) {
  const parents = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry))
      continue;
    try {
      const stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      times.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (gone) { /* ended meanwhile */ }
  }
  let total = 0;
  for (const [pid, ticks] of times) {
    for (let at = pid; at > 1; at = parents.get(at) || 0) {
      if (at === root_pid) {
        total += ticks;
        break;
      }
    }
  }
  return total / 100;
}

function site_files(folder) {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory())
      found.push(...site_files(full));
    else
      found.push(full);
  }
  return found;
}

// A static server for the site; with compress ('gzip' or 'br'), it compresses every file but the
// PNGs for a client that takes that encoding, as web game hosts do.
async function serve(compress) {
  const compressed = new Map();  // each file compressed once, before the browser asks again
  const server = http.createServer(function (request, response) {
    if (request.url === '/bench-floor.html')
      return response.writeHead(200, { 'Content-Type': 'text/html' }).end(FLOOR_PAGE);
    let file = path.join(site, decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    if (file.endsWith('/'))
      file = path.join(file, 'index.html');
    fs.readFile(file, function (error, bytes) {
      if (error)
        return response.writeHead(404).end();
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' };
      if (compress && path.extname(file) !== '.png' &&
          new RegExp('\\b' + compress + '\\b').test(request.headers['accept-encoding'] || '')) {
        headers['Content-Encoding'] = compress;
        if (!compressed.has(file))
          compressed.set(file, compress === 'br' ? zlib.brotliCompressSync(bytes) : zlib.gzipSync(bytes, { level: 6 }));
        bytes = compressed.get(file);
      }
      headers['Content-Length'] = bytes.length;
      response.writeHead(200, headers);
      response.end(bytes);
    });
  });
  await new Promise(function (resolve) { server.listen(0, '127.0.0.1', resolve); });
  return { server: server, url: 'http://127.0.0.1:' + server.address().port + '/' };
}

function median(values) {
  const sorted = values.slice().sort(function (a, b) { return a - b; });
  return sorted[Math.floor(sorted.length / 2)];
}

// Navigation to the first frame, in a fresh profile each time (nothing cached, no service worker).
async function first_frame_ms(browser, url, link) {
  const times = [];
  // One load first that is not counted, so that the server has compressed every file.
  for (let i = -1; i < LOADS; i++) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      const session = await page.createCDPSession();
      await session.send('Network.enable');
      await session.send('Network.setCacheDisabled', { cacheDisabled: true });
      if (link)
        await session.send('Network.emulateNetworkConditions', link);
      await page.goto(url);
      await page.waitForFunction('window.tapsprint.frames > 0', { timeout: 120000, polling: 10 });
      if (i >= 0)
        times.push(await page.evaluate('window.tapsprint.first_frame_at'));
    } finally {
      await context.close();
    }
  }
  return Math.round(median(times));
}

async function main() {
  const plain = await serve(false);
  const compressing = await serve('gzip');
  const brotli = await serve('br');
  const server = plain.server;
  const url = plain.url;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-bench-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.TAPSPRINT_CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    defaultViewport: { width: 800, height: 600 },
  });
  const results = {};
  try {
    const wasm = fs.readFileSync(path.join(site, 'tapsprint.wasm'));
    results.wasm_bytes = wasm.length;
    results.wasm_gzip_bytes = zlib.gzipSync(wasm, { level: 9 }).length;
    results.js_bytes = fs.statSync(path.join(site, 'tapsprint.js')).size;
    let site_bytes = 0;
    let site_gzip_bytes = 0;
    let site_brotli_bytes = 0;
    for (const file of site_files(site)) {
      const bytes = fs.readFileSync(file);
      site_bytes += bytes.length;
      site_gzip_bytes += path.extname(file) === '.png' ? bytes.length : zlib.gzipSync(bytes, { level: 6 }).length;
      site_brotli_bytes += path.extname(file) === '.png' ? bytes.length : zlib.brotliCompressSync(bytes).length;
    }
    results.site_bytes = site_bytes;
    results.site_gzip_bytes = site_gzip_bytes;
    results.site_brotli_bytes = site_brotli_bytes;

    const floor = await browser.newPage();
    await floor.goto(url + 'bench-floor.html');
    await sleep(2000);
    results.floor_cpu_percent = await page_cpu_percent(browser, floor, 10000);
    await floor.close();

    results.first_frame_fast_ms = await first_frame_ms(browser, url, null);
    results.first_frame_slow_compressing_ms = await first_frame_ms(browser, compressing.url, SLOW_LINK);
    results.first_frame_slow_plain_ms = await first_frame_ms(browser, url, SLOW_LINK);
    results.first_frame_slow_brotli_ms = await first_frame_ms(browser, brotli.url, SLOW_LINK);

    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction('window.tapsprint.frames > 0', { timeout: 120000 });
    results.load_to_first_frame_ms = Math.round(await page.evaluate('window.tapsprint.first_frame_at'));

    // The intro ends by itself after 161 ticks (5.4 s); then the title waits.
    await sleep(8000);
    // On the title: CPU while nothing is pressed, then the latency of Down (the help panel appears).
    const pid = browser.process().pid;
    const cpu_before = cpu_seconds(pid);
    const frames_before = await page.evaluate('window.tapsprint.frames');
    const started = Date.now();
    await sleep(10000);
    const seconds = (Date.now() - started) / 1000;
    results.title_cpu_percent = Math.round(100 * (cpu_seconds(pid) - cpu_before) / seconds);
    results.title_frames_per_second = +((await page.evaluate('window.tapsprint.frames') - frames_before) / seconds).toFixed(1);

    const latencies = [];
    for (let i = 0; i < 6; i++) {
      await page.evaluate(function () {
        const canvas = document.getElementById('game');
        const probe = canvas.getContext('2d');
        const before = probe.getImageData(8, 470, 1, 1).data.join();
        const show = Module.page.show;
        window.bench_latency = null;
        // The first picture shown after the key with the probe's pixel changed.
        window.addEventListener('keydown', function pressed() {
          window.removeEventListener('keydown', pressed, true);
          const pressed_at = performance.now();
          Module.page.show = function () {
            show.apply(null, arguments);
            if (probe.getImageData(8, 470, 1, 1).data.join() !== before) {
              window.bench_latency = performance.now() - pressed_at;
              Module.page.show = show;
            }
          };
        }, true);
      });
      await page.keyboard.down('ArrowDown');
      await page.waitForFunction('window.bench_latency !== null', { timeout: 10000 });
      latencies.push(await page.evaluate('window.bench_latency'));
      await sleep(100);
      await page.keyboard.up('ArrowDown');
      await sleep(400);
    }
    latencies.sort(function (a, b) { return a - b; });
    results.key_to_picture_ms_median = Math.round(latencies[Math.floor(latencies.length / 2)]);
    results.key_to_picture_ms_max = Math.round(latencies[latencies.length - 1]);
    // Each Down moves to the other entry: after an even number RUN is selected again; Space starts the walk-on.
    await page.keyboard.down('Space');
    await page.waitForFunction('window.tapsprint.output.length > 30', { timeout: 30000 });
    await page.keyboard.up('Space');
    const walk_cpu = cpu_seconds(pid);
    const walk = await page.evaluate('[window.tapsprint.output.length, window.tapsprint.frames, performance.now()]');
    await sleep(8000);
    const walk_after = await page.evaluate('[window.tapsprint.output.length, window.tapsprint.frames, performance.now()]');
    const walk_seconds = (walk_after[2] - walk[2]) / 1000;
    results.walk_on_cpu_percent = Math.round(100 * (cpu_seconds(pid) - walk_cpu) / walk_seconds);
    results.ticks_per_second = +((walk_after[0] - walk[0]) / walk_seconds).toFixed(2);
    results.frames_per_second = +((walk_after[1] - walk[1]) / walk_seconds).toFixed(1);

    // The rest of the walk-on with the processor four times slower: does the sound run dry?
    results.sound_output = await page.evaluate('window.tapsprint.sound_output ? window.tapsprint.sound_output() : "processor"');
    if (results.sound_output === 'worklet') {
      const session = await page.createCDPSession();
      const dry_before = await page.evaluate('window.tapsprint.sound_dry_runs()');
      await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      const throttled = await page.evaluate('[window.tapsprint.output.length, performance.now()]');
      await sleep(10000);
      const throttled_after = await page.evaluate('[window.tapsprint.output.length, performance.now()]');
      await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      results.throttled_dry_runs = await page.evaluate('window.tapsprint.sound_dry_runs()') - dry_before;
      results.throttled_ticks_per_second = +((throttled_after[0] - throttled[0]) /
        ((throttled_after[1] - throttled[1]) / 1000)).toFixed(2);
      results.sound_state = await page.evaluate('window.tapsprint.sound');
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    server.close();
    compressing.server.close();
    brotli.server.close();
  }
  console.log(JSON.stringify(results, null, 1));
}

main().catch(function (error) { console.error(error); process.exit(1); });
