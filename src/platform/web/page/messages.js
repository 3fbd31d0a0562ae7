// Tap Sprint's web page: the panel over the picture that shows the game's messages, and the page's
// own when the game cannot start or has ended.
// takes game; gives messages
'use strict';

(function (parts) {
  const { game } = parts;

  const canvas = document.getElementById('game');
  const panel = document.getElementById('panel');
  const panel_text = document.getElementById('panel-text');
  const panel_button = document.getElementById('panel-button');

  function show_panel(text, button_text, action) {
    panel_text.textContent = text;
    panel_button.textContent = button_text;
    panel_button.onclick = action;
    panel.hidden = false;
  }

  // One of the game's messages, which the player closes with OK.
  function message(text) {
    const shown = text.replace(/\n+$/, '');
    game.messages.push(shown);
    show_panel(shown, 'OK', function () {
      panel.hidden = true;
      canvas.focus();
    });
  }

  // The game has ended with status: a word and a button that reloads the page.
  function show_end(status) {
    const again = function () { window.location.reload(); };
    if (status === 0)
      show_panel('The game has ended.\nReload the page to play again.', 'Play again', again);
    else if (!panel.hidden) {
      // The game's own message stays; its button now reloads.
      panel_button.textContent = 'Try again';
      panel_button.onclick = again;
    } else
      show_panel('The game has stopped (status ' + status + ').\nReload the page to try again.', 'Try again', again);
  }

  // The page cannot start the game: why, and a button that reloads the page.
  function cannot_start(why) {
    show_panel('Tap Sprint cannot start: ' + why + '.\nCheck the connection, then reload the page.', 'Try again',
      function () { window.location.reload(); });
  }

  parts.messages = Object.freeze({ message: message, show_end: show_end, cannot_start: cannot_start });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
