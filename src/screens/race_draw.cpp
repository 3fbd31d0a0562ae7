// The race drawing: the scrolling stadium, the figures, the time and the result display.
#include "screens/draw.h"

#include "pictures/pictures.h"

constexpr int FIGURE_TOP = 35;       // top row of the runner, walking or running
constexpr int COMPANION_TOP = 40;    // top row of the (shorter) starter
constexpr int COMPANION_HIDDEN_AT = -10;  // a starter this far left is not drawn at all
constexpr int TIME_X = 2, TIME_Y = 2;
constexpr int PROMPT_X = 2, PROMPT_Y = 49;
constexpr int PROMPT_BLINK_TICKS = 10;
constexpr int RESULT_BLACKOUT_AFTER = 179;   // the result display turns black from tick 180
constexpr int MARKER_AFTER = 40;             // the finish marker shows on ticks 41 to 179
constexpr int MARKER_TOP = 36;

static void draw_text(const char* text, int x, int y)
{
    textout_ex(back_buffer, font, text, x, y, makecol(100, 100, 100), makecol(0, 0, 0));
}

static void draw_sprite_at(BITMAP* sprite, int x, int y)
{
    masked_blit(sprite, back_buffer, 0, 0, x, y, sprite->w, sprite->h);
}

void draw_race(const RaceState& race)
{
    blit(background_image, back_buffer, static_cast<int>(race.distance), 0, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT);

    switch (race.phase) {
    case RacePhase::pre_race:
        draw_sprite_at(walk_frames[race.runner.frame], race.runner.x, FIGURE_TOP);
        if (race.companion.x > COMPANION_HIDDEN_AT)
            draw_sprite_at(companion_frames[race.companion.frame], race.companion.x, COMPANION_TOP);
        break;
    case RacePhase::running:
        draw_sprite_at(race.frame_hold > 0 ? run_frames[race.run_frame + 1] : run_frames[0], RUNNER_SCREEN_X, FIGURE_TOP);
        draw_text(race_time_text(race.race_ticks).c_str(), TIME_X, TIME_Y);
        if (static_cast<int>(race.race_ticks) / PROMPT_BLINK_TICKS % 2 == 0)
            draw_text("space", PROMPT_X, PROMPT_Y);
        break;
    case RacePhase::finished:
        if (race.phase_ticks > RESULT_BLACKOUT_AFTER)
            clear_to_color(back_buffer, makecol(0, 0, 0));
        draw_text(race_time_text(race.race_ticks).c_str(), TIME_X, TIME_Y);
        draw_sprite_at(race.runner.frame == FINISH_POSE ? run_frames[FINISH_POSE] : walk_frames[race.runner.frame],
                       race.runner.x, FIGURE_TOP);
        if (race.phase_ticks > MARKER_AFTER && race.phase_ticks <= RESULT_BLACKOUT_AFTER)
            draw_sprite_at(finish_marker, race.runner.x + 7, MARKER_TOP);
        break;
    }
}
