// Measures the web page in headless chromium: the site's size raw and compressed, load to first frame
// on a fast link and on a slow one (from a server that compresses with gzip, one with brotli and one
// that does not), the browser's CPU use while the title waits and in the walk-on, ticks and frames a
// second, key-to-picture latency, and the sound worklet's dry runs with the processor throttled four
// times; beside them the floor: the CPU of a page that only asks for every frame, on the same machine.
// Given a second site (an older build), both are measured in the same run, their loads taking turns,
// and each figure is printed for the two side by side.
// usage: NODE_PATH=BUILD/web-node/node_modules node bench/web_bench.js SITE_DIR [OLD_SITE_DIR]
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const sites = { new: path.resolve(process.argv[2] || 'build-web/site') };
if (process.argv[3])
  sites.old = path.resolve(process.argv[3]);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
// The slow link: 1.6 Mbit/s each way, 150 ms latency (as the DevTools protocol emulates it).
const SLOW_LINK = { offline: false, latency: 150, downloadThroughput: 1600000 / 8, uploadThroughput: 1600000 / 8 };
const LOADS = 5;  // loads per link and site, the median reported
// The floor: a page that does nothing but ask for the next frame, every frame.
const FLOOR_PAGE = '<!doctype html><canvas width="640" height="480"></canvas><script>' +
  'function frame() { requestAnimationFrame(frame); } requestAnimationFrame(frame);</script>';

async function page_cpu_percent(browser, page, ms) {
  const pid = browser.process().pid;
  const before = cpu_ticks(pid);
  const started = Date.now();
  await sleep(ms);
  return cpu_percent_since(pid, before, started);
}
const sleep = function (ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); };

// CPU ticks (user and system, 1/100 s) of a process and each of its descendants, by process id.
function cpu_ticks(root_pid) {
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
  const found = new Map();
  for (const [pid, ticks] of times) {
    for (let at = pid; at > 1; at = parents.get(at) || 0) {
      if (at === root_pid) {
        found.set(pid, ticks);
        break;
      }
    }
  }
  return found;
}

// The CPU used since a cpu_ticks reading, in % of one core: what each process still running used
// meanwhile (one started meanwhile counts whole), so that a page closed in between changes nothing.
function cpu_percent_since(root_pid, before, started_ms) {
  let ticks = 0;
  for (const [pid, now] of cpu_ticks(root_pid))
    ticks += now - (before.get(pid) || 0);
  return +(ticks / ((Date.now() - started_ms) / 1000)).toFixed(1);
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

// A static server for a site; with compress ('gzip' or 'br'), it compresses every file but the
// PNGs for a client that takes that encoding, as web game hosts do.
async function serve(site, compress) {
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

// Navigation to the first frame, in a fresh profile (nothing cached, no service worker).
async function first_frame_once(browser, url, link) {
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
    return await page.evaluate('window.tapsprint.first_frame_at');
  } finally {
    await context.close();
  }
}

// The median first frame of each site (urls: name to address), their loads taking turns; one load
// of each first that is not counted, so that the servers have compressed every file.
async function first_frame_ms(browser, urls, link) {
  const times = {};
  for (const name in urls)
    times[name] = [];
  for (let i = -1; i < LOADS; i++) {
    for (const name in urls) {
      const time = await first_frame_once(browser, urls[name], link);
      if (i >= 0)
        times[name].push(time);
    }
  }
  const medians = {};
  for (const name in urls)
    medians[name] = Math.round(median(times[name]));
  return medians;
}

// The site's files: raw, and as a server compresses them (PNGs as they are).
function site_sizes(site) {
  const results = {};
  const wasm = fs.readFileSync(path.join(site, 'tapsprint.wasm'));
  const js = fs.readFileSync(path.join(site, 'tapsprint.js'));
  results.wasm_bytes = wasm.length;
  results.wasm_gzip_bytes = zlib.gzipSync(wasm, { level: 6 }).length;
  results.wasm_brotli_bytes = zlib.brotliCompressSync(wasm).length;
  results.js_bytes = js.length;
  results.js_gzip_bytes = zlib.gzipSync(js, { level: 6 }).length;
  results.js_brotli_bytes = zlib.brotliCompressSync(js).length;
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
  return results;
}

// One site played: first frame on the fast link, the title's CPU and frames, key to picture, the
// walk-on's CPU, ticks and frames, and the sound with the processor throttled.
async function play(browser, url) {
  const results = {};
  const page = await browser.newPage();
  try {
    await page.goto(url);
    await page.waitForFunction('window.tapsprint.frames > 0', { timeout: 120000 });
    results.load_to_first_frame_ms = Math.round(await page.evaluate('window.tapsprint.first_frame_at'));

    // The intro ends by itself after 161 ticks (5.4 s); then the title waits.
    await sleep(8000);
    // On the title: CPU while nothing is pressed, then the latency of Down (the help panel appears).
    const pid = browser.process().pid;
    const cpu_before = cpu_ticks(pid);
    const frames_before = await page.evaluate('window.tapsprint.frames');
    const started = Date.now();
    await sleep(10000);
    const seconds = (Date.now() - started) / 1000;
    results.title_cpu_percent = cpu_percent_since(pid, cpu_before, started);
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
    const walk_cpu = cpu_ticks(pid);
    const walk_started = Date.now();
    const walk = await page.evaluate('[window.tapsprint.output.length, window.tapsprint.frames, performance.now()]');
    await sleep(8000);
    const walk_after = await page.evaluate('[window.tapsprint.output.length, window.tapsprint.frames, performance.now()]');
    const walk_seconds = (walk_after[2] - walk[2]) / 1000;
    results.walk_on_cpu_percent = cpu_percent_since(pid, walk_cpu, walk_started);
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
    await page.close();
  }
  return results;
}

// The floor's CPU, in % of one core, on a page of its own.
async function floor_cpu_percent(browser, url) {
  const floor = await browser.newPage();
  try {
    await floor.goto(url + 'bench-floor.html');
    await sleep(2000);
    return await page_cpu_percent(browser, floor, 10000);
  } finally {
    await floor.close();
  }
}

async function main() {
  const servers = [];
  const urls = { plain: {}, gzip: {}, br: {} };
  for (const name in sites) {
    for (const compress of ['plain', 'gzip', 'br']) {
      const served = await serve(sites[name], compress === 'plain' ? false : compress);
      servers.push(served.server);
      urls[compress][name] = served.url;
    }
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-bench-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.TAPSPRINT_CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    defaultViewport: { width: 800, height: 600 },
  });
  const results = {};
  for (const name in sites)
    results[name] = site_sizes(sites[name]);
  const note = function (figure, values) {
    for (const name in values)
      results[name][figure] = values[name];
  };
  try {
    const both = function (value) {
      const values = {};
      for (const name in sites)
        values[name] = value;
      return values;
    };
    // The floor before and after the sites are played: the machine's other work shows as a change.
    note('floor_cpu_percent', both(await floor_cpu_percent(browser, urls.plain.new)));
    note('first_frame_fast_ms', await first_frame_ms(browser, urls.plain, null));
    note('first_frame_slow_gzip_ms', await first_frame_ms(browser, urls.gzip, SLOW_LINK));
    note('first_frame_slow_brotli_ms', await first_frame_ms(browser, urls.br, SLOW_LINK));
    note('first_frame_slow_plain_ms', await first_frame_ms(browser, urls.plain, SLOW_LINK));
    for (const name in sites)
      Object.assign(results[name], await play(browser, urls.plain[name]));
    note('floor_cpu_percent_after', both(await floor_cpu_percent(browser, urls.plain.new)));
    for (const name in sites) {
      const floor = (results[name].floor_cpu_percent + results[name].floor_cpu_percent_after) / 2;
      results[name].title_cpu_to_floor = floor > 0 ? +(results[name].title_cpu_percent / floor).toFixed(2) : null;
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    for (const server of servers)
      server.close();
  }
  if (!sites.old)
    return console.log(JSON.stringify(results.new, null, 1));
  // Side by side: each figure, the old site's and the new one's.
  const table = {};
  for (const figure in results.new)
    table[figure] = { old: results.old[figure], new: results.new[figure] };
  console.log(JSON.stringify(table, null, 1));
}

main().catch(function (error) { console.error(error); process.exit(1); });
