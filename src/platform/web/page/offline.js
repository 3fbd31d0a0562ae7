// Tap Sprint's web page: once the game runs, a service worker keeps every file of the site (sw.js),
// so that later visits load and play with no network.
// takes game; gives offline
'use strict';

(function (parts) {
  const { game } = parts;

  function keep_for_offline() {
    if (window.location.protocol === 'file:' || !navigator.serviceWorker) {
      game.offline = 'unavailable';
      return;
    }
    navigator.serviceWorker.register('sw.js').then(function () {
      game.offline = 'kept';
    }).catch(function () {
      game.offline = 'unavailable';
    });
  }

  parts.offline = Object.freeze({ keep_for_offline: keep_for_offline });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
