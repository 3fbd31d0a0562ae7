// Tap Sprint's sound output in the browser's audio thread: plays the samples the page sends, from a
// small ring, and counts every time the ring runs dry.
'use strict';

class TapSprintOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.capacity = options.processorOptions.capacity;  // stereo frames
    this.ring = new Float32Array(this.capacity * 2);
    this.read_at = 0;
    this.write_at = 0;
    this.count = 0;          // frames in the ring
    this.played = 0;         // frames taken from the ring since the start
    this.dry_runs = 0;       // calls that found fewer frames than they needed, once sound had come
    this.fed = false;
    this.calls = 0;
    this.stopped = false;
    this.port.onmessage = (event) => {
      if (event.data === 'stop') {
        this.stopped = true;
        return;
      }
      this.take(event.data);
    };
  }

  // Signed 16-bit samples, left then right, into the ring; what does not fit is dropped.
  take(samples) {
    const frames = Math.min(samples.length >> 1, this.capacity - this.count);
    const ring = this.ring;
    let at = this.write_at;
    for (let i = 0; i < frames; i++) {
      ring[2 * at] = samples[2 * i] / 32768;
      ring[2 * at + 1] = samples[2 * i + 1] / 32768;
      at = at + 1 === this.capacity ? 0 : at + 1;
    }
    this.write_at = at;
    this.count += frames;
    this.fed = true;
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const ring = this.ring;
    const frames = Math.min(left.length, this.count);
    let at = this.read_at;
    for (let i = 0; i < frames; i++) {
      left[i] = ring[2 * at];
      right[i] = ring[2 * at + 1];
      at = at + 1 === this.capacity ? 0 : at + 1;
    }
    this.read_at = at;
    this.count -= frames;
    this.played += frames;
    if (frames < left.length) {
      left.fill(0, frames);
      right.fill(0, frames);
      if (this.fed)
        this.dry_runs++;
    }
    // Every eighth call (about 20 ms) the page hears how far the output has got, and mixes more.
    if (++this.calls % 8 === 0 || (this.fed && frames < left.length))
      this.port.postMessage({ played: this.played, dry_runs: this.dry_runs });
    return !this.stopped;
  }
}

registerProcessor('tapsprint-output', TapSprintOutput);
