/* The browser port's digital sound driver: Allegro's mixer, pulled by the page's Web Audio output. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"
#include "../page_contract.h"

#include <emscripten.h>
#include <string.h>

#define BUFFER_FRAMES 1024  /* stereo frames per mix */

static short mix_buffer[BUFFER_FRAMES * 2];
static int sound_on = FALSE;
static double frames_mixed = 0.0;  /* since the start, for the page's tests */

static int web_sound_detect(int input);
static int web_sound_init(int input, int voices);
static void web_sound_exit(int input);
static int web_sound_buffer_size(void);

DIGI_DRIVER digi_web = {
   .id = DIGI_WEB,
   .name = empty_string,
   .desc = empty_string,
   .ascii_name = "Web Audio",
   .max_voices = MIXER_MAX_SFX,
   .def_voices = MIXER_DEF_SFX,
   .detect = web_sound_detect,
   .init = web_sound_init,
   .exit = web_sound_exit,
   .buffer_size = web_sound_buffer_size,
   .init_voice = _mixer_init_voice,
   .release_voice = _mixer_release_voice,
   .start_voice = _mixer_start_voice,
   .stop_voice = _mixer_stop_voice,
   .loop_voice = _mixer_loop_voice,
   .get_position = _mixer_get_position,
   .set_position = _mixer_set_position,
   .get_volume = _mixer_get_volume,
   .set_volume = _mixer_set_volume,
   .ramp_volume = _mixer_ramp_volume,
   .stop_volume_ramp = _mixer_stop_volume_ramp,
   .get_frequency = _mixer_get_frequency,
   .set_frequency = _mixer_set_frequency,
   .sweep_frequency = _mixer_sweep_frequency,
   .stop_frequency_sweep = _mixer_stop_frequency_sweep,
   .get_pan = _mixer_get_pan,
   .set_pan = _mixer_set_pan,
   .sweep_pan = _mixer_sweep_pan,
   .stop_pan_sweep = _mixer_stop_pan_sweep,
   .set_echo = _mixer_set_echo,
   .set_tremolo = _mixer_set_tremolo,
   .set_vibrato = _mixer_set_vibrato,
};

/* Called by the page's output for the next BUFFER_FRAMES frames: signed 16-bit, left then right. */
EMSCRIPTEN_KEEPALIVE short* web_sound_mix(void)
{
   if (sound_on) {
      _mix_some_samples((uintptr_t)mix_buffer, 0, TRUE);
      frames_mixed += BUFFER_FRAMES;
   } else
      memset(mix_buffer, 0, sizeof mix_buffer);
   return mix_buffer;
}

/* For the page's tests: how many seconds of sound the game has mixed since the start. */
EMSCRIPTEN_KEEPALIVE double web_sound_seconds_mixed(void)
{
   return sound_on ? frames_mixed / _sound_freq : 0.0;
}

/* Always offered: whether the page can play sound is found out by init, whose failure the game reports. */
static int web_sound_detect(int input)
{
   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Input is not supported"));
      return FALSE;
   }
   return TRUE;
}

static int web_sound_init(int input, int voices)
{
   static char description[256];
   char error[ALLEGRO_ERROR_SIZE];
   int rate;
   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Input is not supported"));
      return -1;
   }
   error[0] = 0;
   rate = web_page_audio_open(BUFFER_FRAMES, error, sizeof error);
   if (rate <= 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, error[0] ? error : "Web Audio is not available");
      return -1;
   }
   _sound_bits = 16;
   _sound_stereo = TRUE;
   _sound_freq = rate;
   digi_web.voices = voices;
   if (_mixer_init(BUFFER_FRAMES * 2, _sound_freq, _sound_stereo, TRUE, &digi_web.voices) != 0) {
      web_page_audio_close();
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Error initializing mixer"));
      return -1;
   }
   uszprintf(description, sizeof description, "16 bits, %d bps, stereo", _sound_freq);
   digi_web.desc = description;
   sound_on = TRUE;
   return 0;
}

static void web_sound_exit(int input)
{
   if (input || !sound_on)
      return;
   sound_on = FALSE;
   web_page_audio_close();
   _mixer_exit();
}

static int web_sound_buffer_size(void)
{
   return BUFFER_FRAMES;
}
