// Tap Sprint's sound output: the game's mixer, run on the page's thread, feeds an AudioWorklet through
// a small ring (a ScriptProcessorNode only where the browser has no worklets); a mute, and the loudness.
// takes nothing; gives sound
'use strict';

(function (parts) {
  const LEAD_SECONDS = 0.15;   // how much mixed sound the page keeps ahead of the output
  const MUTED_KEY = 'tapsprint-muted';
  const MUSIC_RATE = 22050;    // the music's own rate is 22000 Hz; 22050 is a rate every browser takes

  let output = null;           // { context, node, gain, analyser, kind, frames, pull, sent, played, dry_runs }
  let muted = false;
  try { muted = window.localStorage.getItem(MUTED_KEY) === '1'; } catch (no_storage) { /* a private page */ }

  // Only music plays, made at 22 kHz: the output runs at that rate (the browser converts it for the
  // device), so the game's mixer has half the samples of 44.1 or 48 kHz to make, and a long device
  // buffer wakes the audio thread less often; both spare the battery.
  function new_context(AudioContextType) {
    try {
      return new AudioContextType({ latencyHint: 'playback', sampleRate: MUSIC_RATE });
    } catch (unsupported) {
      return new AudioContextType();
    }
  }

  // Opens the output; pull() mixes the next frames and returns them (signed 16-bit, left then right),
  // on_mix() is told of each. Returns the output's rate; throws where the page has no Web Audio.
  function open(frames, pull, on_mix) {
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType)
      throw new Error('this browser has no Web Audio');
    const context = new_context(AudioContextType);
    const gain = context.createGain();
    gain.gain.value = muted ? 0 : 1;
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    gain.connect(analyser);
    analyser.connect(context.destination);
    const opened = { context: context, node: null, gain: gain, analyser: analyser, kind: 'starting', frames: frames,
      pull: function () { on_mix(); return pull(); }, sent: 0, played: 0, dry_runs: 0 };
    output = opened;
    if (context.audioWorklet && window.AudioWorkletNode) {
      context.audioWorklet.addModule('sound-worklet.js').then(function () {
        if (output === opened)
          start_worklet(opened);
      }).catch(function () {
        if (output === opened)
          start_processor(opened);
      });
    } else {
      start_processor(opened);
    }
    return context.sampleRate;
  }

  function start_worklet(opened) {
    const lead = Math.ceil(LEAD_SECONDS * opened.context.sampleRate);
    const node = new AudioWorkletNode(opened.context, 'tapsprint-output', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: { capacity: 2 * lead + 2 * opened.frames },
    });
    opened.node = node;
    opened.kind = 'worklet';
    opened.lead = lead;
    node.port.onmessage = function (event) {
      opened.played = event.data.played;
      opened.dry_runs = event.data.dry_runs;
      top_up(opened);
    };
    node.connect(opened.gain);
    top_up(opened);
  }

  // Mixes until the worklet has its lead: what it has played is what it said last.
  function top_up(opened) {
    if (output !== opened || opened.kind !== 'worklet')
      return;
    while (opened.sent - opened.played < opened.lead) {
      const samples = opened.pull().slice();
      opened.node.port.postMessage(samples, [samples.buffer]);
      opened.sent += opened.frames;
    }
  }

  // The fallback: the browser's main thread asks for each buffer as it plays.
  function start_processor(opened) {
    const frames = opened.frames;
    const node = opened.context.createScriptProcessor(frames * 2, 0, 2);
    node.onaudioprocess = function (event) {
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      for (let at = 0; at < left.length; at += frames) {
        const samples = opened.pull();
        for (let i = 0; i < frames; i++) {
          left[at + i] = samples[2 * i] / 32768;
          right[at + i] = samples[2 * i + 1] / 32768;
        }
      }
    };
    opened.node = node;
    opened.kind = 'processor';
    node.connect(opened.gain);
  }

  function close() {
    if (!output)
      return;
    const closing = output;
    output = null;
    if (closing.node) {
      if (closing.kind === 'worklet') {
        closing.node.port.onmessage = null;
        closing.node.port.postMessage('stop');
      } else {
        closing.node.onaudioprocess = null;
      }
      closing.node.disconnect();
    }
    closing.gain.disconnect();
    closing.analyser.disconnect();
    closing.context.close().catch(function () {});
  }

  function resume() {
    return output ? output.context.resume() : Promise.reject(new Error('no sound'));
  }

  function suspend() {
    if (output)
      output.context.suspend().catch(function () {});
  }

  // Silences the output or brings it back; the game's music plays on underneath. Remembered.
  function set_muted(value) {
    muted = !!value;
    try { window.localStorage.setItem(MUTED_KEY, muted ? '1' : '0'); } catch (no_storage) { /* not kept */ }
    if (output)
      output.gain.gain.value = muted ? 0 : 1;
  }

  // The loudness now leaving the page, as a root mean square of the last 2048 samples (0 when silent).
  function level() {
    if (!output)
      return 0;
    const samples = new Float32Array(output.analyser.fftSize);
    output.analyser.getFloatTimeDomainData(samples);
    let sum = 0;
    for (let i = 0; i < samples.length; i++)
      sum += samples[i] * samples[i];
    return Math.sqrt(sum / samples.length);
  }

  parts.sound = Object.freeze({
    open: open,
    close: close,
    resume: resume,
    suspend: suspend,
    set_muted: set_muted,
    is_muted: function () { return muted; },
    is_open: function () { return output !== null; },
    level: level,
    // How the output runs: none, starting, worklet or processor; and the worklet's dry runs.
    kind: function () { return output ? output.kind : 'none'; },
    dry_runs: function () { return output ? output.dry_runs : 0; },
  });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
