// Tap Sprint's messages with the page that hosts it in an iframe (README: "Hosting the game"): the
// game tells its parent how loading goes, when it is ready, and when a race starts and finishes; the
// parent may mute it, pause it and hide the page's own buttons. Nothing is sent or heard without a
// parent, and messages from any other window, or of any other shape, are ignored.
// takes nothing; gives host
'use strict';

(function (parts) {
  const hosted = window.parent !== window.self;
  const handlers = {};   // what the host may ask: message type -> function (filled by attach)

  // Tells the parent: { tapsprint: type, ...details }. Any origin may host the game, and nothing
  // sent here is private: the parent's origin is not asked.
  function tell(type, details) {
    if (!hosted)
      return;
    const message = Object.assign({ tapsprint: type }, details || {});
    try {
      window.parent.postMessage(message, '*');
    } catch (unsendable) { /* a parent gone away */ }
  }

  window.addEventListener('message', function (event) {
    if (!hosted || event.source !== window.parent)
      return;
    const data = event.data;
    if (data === null || typeof data !== 'object' || typeof data.tapsprint !== 'string' ||
        !Object.prototype.hasOwnProperty.call(handlers, data.tapsprint))
      return;
    handlers[data.tapsprint]();
  });

  // page.js hands over what each request does: mute, unmute, pause, resume, hide_buttons, show_buttons.
  function attach(requests) {
    for (const name of Object.keys(requests))
      handlers[name] = requests[name];
  }

  // A host may also hide the page's buttons from the start: index.html?buttons=none.
  function buttons_hidden_by_address() {
    try {
      return new URLSearchParams(window.location.search).get('buttons') === 'none';
    } catch (no_address) {
      return false;
    }
  }

  parts.host = Object.freeze({ hosted: hosted, tell: tell, attach: attach,
    buttons_hidden_by_address: buttons_hidden_by_address });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
