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
  const note_text = document.getElementById('note');

  // focus: whether the panel's button takes the focus, as where the game can take no more keys.
  function show_panel(text, button_text, action, focus) {
    panel_text.textContent = text;
    panel_button.textContent = button_text;
    panel_button.onclick = action;
    panel.hidden = false;
    if (focus)
      panel_button.focus();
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
      show_panel('The game has ended.\nReload the page to play again.', 'Play again', again, true);
    else if (!panel.hidden) {
      // The game's own message stays; its button now reloads.
      panel_button.textContent = 'Try again';
      panel_button.onclick = again;
      panel_button.focus();
    } else
      show_panel('The game has stopped (status ' + status + ').\nReload the page to try again.', 'Try again', again, true);
  }

  // The page cannot start the game: why, and a button that reloads the page.
  function cannot_start(why) {
    show_panel('Tap Sprint cannot start: ' + why + '.\nCheck the connection, then reload the page.', 'Try again',
      function () { window.location.reload(); }, true);
  }

  // A line the game says while it plays on (its music off): under the controls, for the player to
  // read without stopping.
  function note(text) {
    game.messages.push(text);
    note_text.textContent = text.charAt(0).toUpperCase() + text.slice(1);
    note_text.hidden = false;
  }

  parts.messages = Object.freeze({ message: message, show_end: show_end, cannot_start: cannot_start, note: note });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
