// Tap Sprint's pauses while the player is away: a hidden tab, a frozen page, a page out of view inside
// its host's page, a pause its host asked for. While any holds, the game's clock stands still (no
// tick runs, and none is owed on return) and the sound is suspended; frames.js and
// sound-controls.js act on each change.
// takes game; gives away
'use strict';

(function (parts) {
  const { game } = parts;

  const reasons = new Set();    // hidden, frozen, out_of_view, host
  const listeners = [];

  // Marks reason as holding or not; listeners hear when the page goes away and when it is back.
  function set(reason, holds) {
    const was_away = reasons.size > 0;
    if (holds)
      reasons.add(reason);
    else
      reasons.delete(reason);
    game.away = Array.from(reasons).sort();
    if ((reasons.size > 0) !== was_away)
      for (const listener of listeners)
        listener(reasons.size > 0);
  }

  document.addEventListener('visibilitychange', function () { set('hidden', document.hidden); });
  // Chromium's page lifecycle: a frozen page runs nothing, and its time away is no time of the game's.
  document.addEventListener('freeze', function () { set('frozen', true); });
  document.addEventListener('resume', function () { set('frozen', false); });
  // A page kept in the back-forward cache comes back through pageshow.
  window.addEventListener('pagehide', function (event) { if (event.persisted) set('frozen', true); });
  window.addEventListener('pageshow', function () { set('frozen', false); });
  // Inside a host's page, scrolled out of view: browsers stop its frames but not its sound.
  if (window.top !== window.self && window.IntersectionObserver) {
    const watched = document.getElementById('game');
    new IntersectionObserver(function (entries) {
      const last = entries[entries.length - 1];
      set('out_of_view', !last.isIntersecting);
    }).observe(watched);
  }
  if (document.hidden)
    set('hidden', true);

  parts.away = Object.freeze({
    set: set,
    is_away: function () { return reasons.size > 0; },
    on_change: function (listener) { listeners.push(listener); },
  });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
