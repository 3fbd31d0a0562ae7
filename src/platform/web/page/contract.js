// Everything the page and the program say to each other, as page_contract.h names it: the page's
// calls into the program (the only place their exported names appear) and the calls it must answer.
// takes nothing; gives contract
'use strict';

(function (parts) {
  const KEY_CODE_SIZE = 32;  // WEB_KEY_CODE_SIZE: a key name's bytes, its ending zero among them

  // The page calls the program: each of page_contract.h's exports, by the name the page uses.
  const program = {
    key_code: function () { return Module._web_key_code(); },
    key_event: function (ascii, down) { return Module._web_key_event(ascii, down); },
    release_all_keys: function () { Module._web_release_all_keys(); },
    sound_mix: function () { return Module._web_sound_mix(); },
    key_is_down: function () { return Module._web_key_is_down(); },
    key_events_waiting: function () { return Module._web_key_events_waiting(); },
    sound_seconds_mixed: function () { return Module._web_sound_seconds_mixed(); },
    display_screen: function () { return Module._web_display_screen(); },
  };

  // The program calls the page: the members Module.page must have (web_library.js calls them).
  const page_calls = ['message', 'title', 'screen', 'waitForFrame', 'show', 'openAudio', 'closeAudio'];

  // Writes a key's name (KeyboardEvent.code) into the program's buffer, cut to fit.
  function write_key_name(code) {
    const name = program.key_code();
    const memory = Module.HEAPU8;
    const length = Math.min(code.length, KEY_CODE_SIZE - 1);
    for (let i = 0; i < length; i++)
      memory[name + i] = code.charCodeAt(i) & 0x7f;
    memory[name + length] = 0;
  }

  // The page's answers to the program, checked against the list before the program starts.
  function page_answers(calls) {
    for (const name of page_calls)
      if (typeof calls[name] !== 'function')
        throw new Error('the page does not answer the program\'s call ' + name);
    return calls;
  }

  parts.contract = Object.freeze({ KEY_CODE_SIZE: KEY_CODE_SIZE, program: program, page_calls: page_calls,
    write_key_name: write_key_name, page_answers: page_answers });
}(window.tapsprint_parts = window.tapsprint_parts || {}));
