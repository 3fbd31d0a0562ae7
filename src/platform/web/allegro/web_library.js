// The browser port's calls into the page (named in ../page_contract.h): each hands its work to the
// page script's Module.page.
mergeInto(LibraryManager.library, {
  web_page_message: function(text) {
    Module.page.message(UTF8ToString(text));
  },
  web_page_screen: function(name) {
    Module.page.screen(UTF8ToString(name));
  },
  web_page_race: function(what, time_text) {
    Module.page.race(UTF8ToString(what), UTF8ToString(time_text));
  },
  web_page_title: function(text) {
    Module.page.title(UTF8ToString(text));
  },
  // The game's yield: sleeps (through Asyncify) until the browser's next frame. Once main has
  // slept, its return is no longer seen by the runtime, so the first wake-up arranges that main's
  // end, whenever it comes, ends the program with main's status, as on a desktop.
  web_page_wait_for_frame__deps: ['$Asyncify'],
  web_page_wait_for_frame: function() {
    return Asyncify.handleSleep(function(wake_up) {
      Module.page.waitForFrame(function() {
        if (!Asyncify.asyncPromiseHandlers)
          Asyncify.whenDone().then(function(status) {
            try {
              exit(status);
            } catch (ended) {
              if (!(ended instanceof ExitStatus))
                throw ended;
            }
          });
        wake_up();
      });
    });
  },
  // The picture stays in the program's memory: the page puts the changed rows on its canvas from there.
  web_page_show: function(pixels, width, height, first_row, rows) {
    Module.page.show(pixels, width, height, first_row, rows);
  },
  web_page_audio_open: function(frames, error, error_size) {
    try {
      return Module.page.openAudio(frames, function() {
        var samples = _web_sound_mix() >> 1;
        return HEAP16.subarray(samples, samples + frames * 2);
      });
    } catch (problem) {
      stringToUTF8(String(problem && problem.message || problem), error, error_size);
      return 0;
    }
  },
  web_page_audio_close: function() {
    Module.page.closeAudio();
  },
});
