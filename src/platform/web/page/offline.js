// Tap Sprint's web page: once the game runs, a service worker keeps every file of the site (sw.js),
// so that later visits load and play with no network.
// takes game, messages; gives offline
'use strict';

(function (parts) {
  const { game, messages } = parts;

  function keep_for_offline() {
    if (window.location.protocol === 'file:' || !navigator.serviceWorker) {
      game.offline = 'unavailable';
      return;
    }
    // A new build's worker takes over from the one that served this page: the page says so, and
    // the next visit plays the new build.
    const had_worker = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (had_worker)
        messages.note('A new version is ready: reload');
    });
    navigator.serviceWorker.register('sw.js').then(function () {
      game.offline = 'kept';
    }).catch(function () {
      game.offline = 'unavailable';
    });
  }

  parts.offline = Object.freeze({ keep_for_offline: keep_for_offline });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
