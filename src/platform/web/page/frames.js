// Tap Sprint's web page: the game's pictures put on the canvas, and the wait for the browser's next
// frame that paces the game's frame loop.
// takes game; gives frames
'use strict';

(function (parts) {
  const { game } = parts;

  const canvas = document.getElementById('game');
  const drawing = canvas.getContext('2d', { alpha: false });
  let image = null;         // an ImageData over the picture in the program's memory
  let shown = null;         // the last picture's address, width and height
  let program_memory = function () { return null; };
  let on_first_frame = function () {};

  // The display driver calls this only for a picture that differs from the one shown, with the rows
  // that changed; the picture is opaque RGBA at address in memory (the program's), put from there.
  function show(memory, address, width, height, first_row, rows) {
    if (!image || image.data.buffer !== memory || image.data.byteOffset !== address || image.width !== width ||
        image.height !== height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        first_row = undefined;  // a resized canvas is blank: all of it again
      }
      image = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width, height);
    }
    shown = { address: address, width: width, height: height };
    if (first_row === undefined) {
      first_row = 0;
      rows = height;
    }
    drawing.putImageData(image, 0, 0, 0, first_row, width, rows);
    game.frames++;
    game.last_frame_at = performance.now();
    if (game.first_frame_at === null) {
      game.first_frame_at = game.last_frame_at;
      on_first_frame();
    }
  }

  // A canvas the browser dropped (to save memory while the page was away) comes back blank: the
  // last picture goes on it again, from the program's memory as it is now (it may have grown since).
  canvas.addEventListener('contextrestored', function () {
    const memory = program_memory();
    if (shown && memory)
      show(memory, shown.address, shown.width, shown.height);
  });

  // A hidden page gets no frames, so the game waits there until the player comes back.
  function wait_for_frame(wake_up) {
    game.turns++;
    window.requestAnimationFrame(function () { wake_up(); });
  }

  parts.frames = Object.freeze({
    show: show,
    wait_for_frame: wait_for_frame,
    // Told once, when the first picture is on the canvas.
    when_first_shown: function (action) { on_first_frame = action; },
    // Where the program's memory is found now.
    memory_from: function (memory) { program_memory = memory; },
  });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
