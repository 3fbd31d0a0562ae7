// The game looping in chromium for minutes on end, its sound recorded from a private PulseAudio
// server (run_soak_test.sh starts it): no frame gap over 100 ms, no stretch of silence in what the
// page played, no dry run of its sound output, the JS heap and the program's memory flat, ticks at
// 30 a second and the sound mixed at the pace of the clock.
// usage: node soak_test.js SECONDS (exit 0 passed, 1 failed); the page is tapped the whole time, so
// that the game goes round title, walk-on, race and result again and again.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { SITE, LONG, puppeteer, serve, sleep } = require('./web_lib');

const CHROMIUM = process.env.TAPSPRINT_CHROMIUM || '/usr/bin/chromium';
const RATE = 22050;            // the recording's rate; 10 ms blocks of it
const BLOCK = RATE / 100;
const SILENT = 0.001;          // a 10 ms block of the music measures far above this, a dropout far below
const SILENCE_BLOCKS = 5;      // 50 ms of silence in a row is a stretch of silence
const FRAME_GAP_MS = 100;
const WALK_ON_TICKS = 721;

// The sink's monitor, in 10 ms blocks: [Date.now() at the block's end, root mean square].
function record(sink) {
  const recorder = spawn('parec', ['--raw', '--format=s16le', '--rate=' + RATE, '--channels=2', '--latency-msec=20',
    '-d', sink + '.monitor'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const blocks = [];
  let pending = Buffer.alloc(0);
  recorder.stdout.on('data', function (bytes) {
    pending = Buffer.concat([pending, bytes]);
    const size = BLOCK * 4;
    while (pending.length >= size) {
      let sum = 0;
      for (let i = 0; i < size; i += 2) {
        const sample = pending.readInt16LE(i) / 32768;
        sum += sample * sample;
      }
      blocks.push([Date.now(), Math.sqrt(sum / (size / 2))]);
      pending = pending.subarray(size);
    }
  });
  return { blocks: blocks, stop: function () { recorder.kill('SIGTERM'); } };
}

// Stretches of silence in blocks from the first sound on: [seconds after it, milliseconds long].
function silences(blocks) {
  const first = blocks.findIndex(function (block) { return block[1] > SILENT; });
  const found = [];
  if (first < 0)
    return null;
  for (let i = first; i < blocks.length; i++) {
    let j = i;
    while (j < blocks.length && blocks[j][1] <= SILENT)
      j++;
    if (j - i >= SILENCE_BLOCKS)
      found.push([((blocks[i][0] - blocks[first][0]) / 1000).toFixed(2), (j - i) * 10]);
    i = j;
  }
  return found;
}

async function soak(seconds) {
  const sink = process.env.TAPSPRINT_PULSE_SINK;
  assert.ok(process.env.PULSE_SERVER && sink, 'no private PulseAudio server: run through run_soak_test.sh');
  const server = await serve(SITE);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tapsprint-soak-'));
  const recording = record(sink);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: profile,
    // The sound must reach the sound server; no player is here to give the first gesture.
    ignoreDefaultArgs: ['--mute-audio'],
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--autoplay-policy=no-user-gesture-required', '--enable-precise-memory-info'],
  });
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', function (error) { problems.push(error.message); });
    page.on('error', function (error) { problems.push('the page crashed: ' + error.message); console.error('page crashed: ' + error.message); });
    // The browser's frames: every gap between two over FRAME_GAP_MS once the game plays (the page's
    // loading, its program compiled and started, is the benchmark's to measure, not a stall of play).
    await page.evaluateOnNewDocument(function (limit) {
      window.soak = { gaps: [], frames: 0, watching: false };
      let last = null;
      function frame(now) {
        if (window.soak.watching && last !== null && now - last > limit && !document.hidden)
          window.soak.gaps.push([Math.round(now / 100) / 10, Math.round(now - last)]);
        last = now;
        window.soak.frames++;
        requestAnimationFrame(frame);
      }
      requestAnimationFrame(frame);
    }, FRAME_GAP_MS);
    await page.goto(server.url);
    await page.waitForFunction('window.tapsprint && window.tapsprint.frames > 0', { timeout: LONG });
    // Space tapped 8 times a second, inside the page, all the time.
    await page.evaluate(function () {
      let down = false;
      setInterval(function () {
        down = !down;
        window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { code: 'Space', key: ' ', bubbles: true }));
      }, 62);
    });
    await page.waitForFunction('window.tapsprint.sound === "running"', { timeout: LONG }).catch(async function () {
      throw new Error('the sound never started: ' + await page.evaluate('JSON.stringify([window.tapsprint.sound, ' +
        'window.tapsprint.sound_output(), window.tapsprint.away, window.tapsprint.state])'));
    });
    await page.evaluate('window.soak.watching = true');
    const started = Date.now();
    const samples = [];   // one a second
    // When each walk-on's first and last lines came, on the page's clock.
    const walk_ons = [];
    while (Date.now() - started < seconds * 1000) {
      const sample = await page.evaluate(function () {
        const game = window.tapsprint;
        return { now: performance.now(), lines: game.output.length, heap: performance.memory.usedJSHeapSize,
          wasm: Module.HEAPU8.length, mixed: game.seconds_mixed(), dry_runs: game.sound_dry_runs(),
          sound: game.sound, state: game.state };
      });
      sample.wall = Date.now();
      samples.push(sample);
      assert.strictEqual(sample.state, 'running', 'the game stopped');
      await sleep(250);
    }
    const end = await page.evaluate('JSON.stringify([window.soak, window.tapsprint.output])');
    const [watch, output] = JSON.parse(end);
    recording.stop();

    // Ticks: each whole walk-on (its lines 1 to 721) at 30 a second.
    for (let i = 1; i < samples.length; i++) {
      const first = Math.floor((samples[i - 1].lines) / WALK_ON_TICKS);
      for (const line of [1, WALK_ON_TICKS])
        for (let n = first; n * WALK_ON_TICKS + line <= samples[i].lines; n++)
          if (n * WALK_ON_TICKS + line > samples[i - 1].lines)
            walk_ons.push([n, line, (samples[i - 1].now + samples[i].now) / 2]);
    }
    const rates = [];
    for (const [n, line, at] of walk_ons)
      if (line === WALK_ON_TICKS) {
        const begun = walk_ons.find(function (other) { return other[0] === n && other[1] === 1; });
        if (begun)
          rates.push(Math.round(10000 * (WALK_ON_TICKS - 1) / ((at - begun[2]) / 1000)) / 10000);
      }
    const first = samples[0];
    const last = samples[samples.length - 1];
    const pace = (last.mixed - first.mixed) / ((last.now - first.now) / 1000);
    const minute = function (from, to) {
      const heap = samples.filter(function (s) { return s.wall - started >= from && s.wall - started < to; })
        .map(function (s) { return s.heap; });
      return Math.min.apply(null, heap);
    };
    const span = last.wall - started;
    const heap_early = minute(30000, 90000);
    const heap_late = minute(span - 60000, span + 1);
    const silent = silences(recording.blocks);
    const report = { seconds: Math.round(span / 1000), frames: watch.frames, frame_gaps: watch.gaps, walk_ons: rates.length,
      ticks_per_second: rates, sound_pace: Math.round(pace * 10000) / 10000, dry_runs: last.dry_runs,
      heap_mb: [heap_early / 1048576, heap_late / 1048576].map(function (mb) { return Math.round(mb * 100) / 100; }),
      wasm_mib: [first.wasm / 1048576, last.wasm / 1048576], recorded_s: recording.blocks.length / 100,
      silences: silent };
    console.log('soak: ' + JSON.stringify(report));

    assert.deepStrictEqual(problems, [], 'page errors');
    assert.ok(output.slice(0, WALK_ON_TICKS).every(function (line, i) { return Number(line) === i + 1; }),
      'the first walk-on traces 1 to 721');
    assert.deepStrictEqual(watch.gaps, [], 'frame gaps over ' + FRAME_GAP_MS + ' ms (at seconds, ms)');
    assert.ok(silent !== null, 'the recording holds no sound at all');
    assert.deepStrictEqual(silent, [], 'stretches of silence in the recording (seconds after the first sound, ms)');
    assert.strictEqual(last.dry_runs, 0, 'the sound output ran dry');
    assert.ok(rates.length >= Math.floor(seconds / 150), 'walk-ons timed: ' + rates.length);
    for (const rate of rates)
      assert.ok(rate > 29.5 && rate < 30.5, 'a walk-on ran at ' + rate + ' ticks a second');
    assert.ok(pace > 0.99 && pace < 1.01, 'the sound was mixed at ' + pace + ' times the clock');
    assert.strictEqual(last.wasm, first.wasm, 'the program\'s memory grew');
    assert.ok(heap_late - heap_early < 1048576, 'the JS heap grew from ' + heap_early + ' to ' + heap_late + ' bytes');
  } finally {
    recording.stop();
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const seconds = Number(process.argv[2] || 300);
soak(seconds).then(function () {
  console.log('passed: the soak of ' + seconds + ' s');
  process.exit(0);
}, function (error) {
  console.error('FAIL: ' + (error.stack || error));
  process.exit(1);
});
