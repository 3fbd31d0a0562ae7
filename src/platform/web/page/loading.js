// Tap Sprint's loading: fetches the program and the data files all at once, counts what has arrived,
// draws how far it has got on the canvas as a bar of the game's own big pixels, and hands the bytes
// to the program.
// takes missing, site, game, messages; gives loading
'use strict';

(function (parts) {
  const { missing, site, game, messages } = parts;

  const DATA_FILES = site.data_files;   // as the build wrote them (site-files.js)
  const BLOCK = site.picture.scale;     // one game pixel on the canvas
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
    return site.sizes[path] || 0;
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
  // object that maps each path to a promise of its bytes (an ArrayBuffer), or of null for a file not had.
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

  // --- The program and the data files are fetched at once, as soon as the page runs ---
  // The bar counts them and the page's scripts (the program's glue among them), whose bytes the
  // browser fetches itself: each counts once it has come.
  const canvas = document.getElementById('game');
  const loading_text = document.getElementById('loading');
  const fetched_files = ['tapsprint.wasm'].concat(DATA_FILES);
  const scripts = Object.keys(site.sizes).filter(function (path) {
    return path.endsWith('.js') && path !== 'sound-worklet.js';
  });
  let scripts_total = 0;
  for (const path of scripts)
    scripts_total += known_size(path);
  const scripts_come = new Set();
  let scripts_arrived = 0;
  let files_arrived = 0;
  let files_total = 0;
  function script_came(path) {
    if (!scripts.includes(path) || scripts_come.has(path))
      return;
    scripts_come.add(path);
    scripts_arrived += known_size(path);
    progress();
  }
  function progress() {
    const arrived = files_arrived + scripts_arrived;
    const total = Math.max(files_total + scripts_total, arrived);
    game.loaded_bytes = arrived;
    game.total_bytes = total;
    if (game.first_frame_at !== null || missing.length > 0)
      return;
    draw_bar(canvas, arrived, total);
    loading_text.textContent = 'Loading Tap Sprint\u2026 ' + (total > 0 ? Math.floor(100 * arrived / total) : 0) + ' %';
  }
  const fetched = fetch_all(fetched_files, function (arrived, total) {
    files_arrived = arrived;
    files_total = total;
    progress();
  });
  // The scripts before this one have run; those after it are known as they come (a page from disk
  // has no resource timing: there the parsed document says they have all come).
  const site_folder = new URL('.', document.baseURI).href;
  const came_from = function (url) { return url.startsWith(site_folder) ? url.slice(site_folder.length) : null; };
  for (const script of document.querySelectorAll('script[src]'))
    script_came(came_from(script.src));
  if (window.PerformanceObserver)
    new PerformanceObserver(function (list) {
      for (const entry of list.getEntries())
        if (entry.initiatorType === 'script')
          script_came(came_from(entry.name));
    }).observe({ type: 'resource', buffered: true });
  document.addEventListener('DOMContentLoaded', function () {
    for (const script of document.querySelectorAll('script[src]'))
      if (!missing.includes(script.getAttribute('src')))
        script_came(came_from(script.src));
  });

  // A data file that cannot be fetched is left out of the game's memory file system, and the game
  // reports it missing as it would on a desktop.
  function load_data_files(program) {
    program.addRunDependency('data files');
    Promise.all(DATA_FILES.map(function (path) {
      return fetched[path].then(function (bytes) { return { path: path, bytes: bytes }; });
    })).then(function (files) {
      for (const file of files) {
        // The game plays on without its music, silent about a file that is not there: the page
        // says so, as the game words a refused one.
        if (!file.bytes && file.path.startsWith('xm/'))
          messages.note('music off: ' + file.path + ' is missing');
        if (!file.bytes)
          continue;
        const folder = file.path.substring(0, file.path.lastIndexOf('/'));
        try { program.FS.mkdir('/' + folder); } catch (exists) { /* made for an earlier file */ }
        program.FS.writeFile('/' + file.path, new Uint8Array(file.bytes));
      }
      program.removeRunDependency('data files');
    });
  }

  // The program, from the bytes already on their way.
  function instantiate_program(imports, receive) {
    fetched['tapsprint.wasm'].then(function (bytes) {
      if (!bytes)
        throw new Error('tapsprint.wasm could not be fetched');
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      receive(result.instance, result.module);
    }).catch(function (problem) {
      loading_text.hidden = true;
      messages.cannot_start(problem && problem.message || problem);
    });
    return {};
  }

  parts.loading = Object.freeze({
    load_data_files: load_data_files,
    instantiate_program: instantiate_program,
    // The loading words go once the game shows its first picture, or ends.
    hide: function () { loading_text.hidden = true; },
  });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
