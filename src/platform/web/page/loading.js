// Tap Sprint's loading: fetches the program and the data files all at once, counts what has arrived,
// and draws how far it has got on the canvas as a bar of the game's own big pixels.
'use strict';

window.tapsprint_loading = (function () {
  const BLOCK = window.tapsprint_site.picture.scale;  // one game pixel on the canvas (site-files.js)
  const SKY = 'rgb(20,28,72)';          // the title's colours
  const FRAME = 'rgb(250,250,250)';
  const GROOVE = 'rgb(8,10,30)';
  const FILL = 'rgb(226,44,56)';
  const BAR_LEFT = 15;                  // in game pixels: the inside of the bar
  const BAR_TOP = 28;
  const BAR_WIDTH = 50;
  const BAR_HEIGHT = 4;

  // The files' sizes as the build wrote them (site-files.js), for a total that compression cannot hide.
  function known_size(path) {
    const site = window.tapsprint_site;
    return site && site.sizes && site.sizes[path] || 0;
  }

  // Fetches path; on_bytes(count) hears each piece as it arrives. Resolves to an ArrayBuffer, or to
  // null when the file cannot be had (refused, missing, no network).
  function fetch_file(path, on_bytes) {
    return fetch(path).then(function (response) {
      if (!response.ok)
        return null;
      const reader = response.body.getReader();
      const pieces = [];
      let length = 0;
      const next = function () {
        return reader.read().then(function (piece) {
          if (piece.done)
            return joined(pieces, length);
          pieces.push(piece.value);
          length += piece.value.length;
          on_bytes(piece.value.length);
          return next();
        });
      };
      return next();
    }).catch(function () { return null; });
  }

  function joined(pieces, length) {
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return bytes.buffer;
  }

  // Starts every fetch at once; on_progress(arrived, total) hears the bytes counted so far. Returns an
  // object that maps each path to a promise of its bytes (an ArrayBuffer), or of null (fetch_file).
  function fetch_all(paths, on_progress) {
    let total = 0;
    for (const path of paths)
      total += known_size(path);
    let arrived = 0;
    const files = {};
    for (const path of paths)
      files[path] = fetch_file(path, function (count) {
        arrived += count;
        on_progress(arrived, Math.max(total, arrived));
      });
    on_progress(0, total);
    return files;
  }

  // The bar, drawn in whole game pixels: its frame, the groove, and as much red as has arrived.
  function draw_bar(canvas, arrived, total) {
    const drawing = canvas.getContext('2d', { alpha: false });
    const fraction = total > 0 ? Math.min(1, arrived / total) : 0;
    const filled = Math.floor(BAR_WIDTH * fraction);
    drawing.fillStyle = SKY;
    drawing.fillRect(0, 0, canvas.width, canvas.height);
    drawing.fillStyle = FRAME;
    drawing.fillRect((BAR_LEFT - 1) * BLOCK, (BAR_TOP - 1) * BLOCK, (BAR_WIDTH + 2) * BLOCK, (BAR_HEIGHT + 2) * BLOCK);
    drawing.fillStyle = GROOVE;
    drawing.fillRect(BAR_LEFT * BLOCK, BAR_TOP * BLOCK, BAR_WIDTH * BLOCK, BAR_HEIGHT * BLOCK);
    drawing.fillStyle = FILL;
    drawing.fillRect(BAR_LEFT * BLOCK, BAR_TOP * BLOCK, filled * BLOCK, BAR_HEIGHT * BLOCK);
  }

  return { fetch_all: fetch_all, draw_bar: draw_bar };
}());
