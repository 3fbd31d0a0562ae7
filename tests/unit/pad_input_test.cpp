// A pad's readings tick by tick turned into Space, Up, Down and Esc: fresh presses, hysteresis, unplugging.
#include "core/pad_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Scripted pad readings go through pad_keys one tick at a time, and the keys it returns are
// compared as a short string. pad_keys remembers earlier ticks: which buttons were down, which
// presses are still owed and whether the stick is holding a direction. The order of the ticks in a
// row therefore matters, and reset_pad_keys() has to run before each row.
constexpr unsigned A = pad_face_bottom;
constexpr unsigned B = pad_face_right;
constexpr unsigned X = pad_face_left;
constexpr unsigned LB = pad_shoulder_left;
constexpr unsigned BACK = pad_back;
constexpr unsigned START = pad_start;
// It lies outside the -128 to 127 that the rows use for the stick, so it cannot be mistaken for a
// reading.
constexpr int UNPLUGGED = 1000;  // a stick value that stands for a tick with the pad pulled out

// One tick: the pad's buttons and verticals, and the keys expected ("S" Space, "U" Up, "D" Down,
// "Q" quit, "" none).
struct Tick {
    unsigned buttons;
    int stick_y;
    int dpad_y;
    // Letters stand in the order S, U, D, Q, as keys_of writes them; the same keys in another
    // order would fail the comparison.
    const char* keys;
};

struct PadCase {
    const char* name;
    std::vector<Tick> ticks;
};

std::string keys_of(const PadKeys& keys)
{
    return std::string(keys.space ? "S" : "") + (keys.up ? "U" : "") + (keys.down ? "D" : "") +
           (keys.quit ? "Q" : "");
}

TEST(PadKeysTest, EachTickGivesTheKeysOfTheRules)
{
    // Each newly pressed button owes one press of Space. If Space is already down it must first go
    // up for a tick: A, then A with B, gives "S", "", "S". In the last row four more buttons join
    // A at once, yet only three further presses follow, so the fourth is dropped. The stick
    // presses at 64 and lets go below 32: after -64, a reading of -32 still holds Up and -31
    // releases it, and -40 does not press again.
    const std::vector<PadCase> cases = {
        {"a button held is one press", {{A, 0, 0, "S"}, {A, 0, 0, "S"}, {A, 0, 0, "S"}, {0, 0, 0, ""}}},
        {"a tap of one tick", {{0, 0, 0, ""}, {A, 0, 0, "S"}, {0, 0, 0, ""}, {A, 0, 0, "S"}}},
        {"a second button while the first is held: up for a tick, then down again",
         {{A, 0, 0, "S"}, {A | B, 0, 0, ""}, {A | B, 0, 0, "S"}, {B, 0, 0, "S"}, {0, 0, 0, ""}}},
        {"Space goes up only with the last button",
         {{A, 0, 0, "S"}, {A | LB, 0, 0, ""}, {A | LB, 0, 0, "S"}, {LB, 0, 0, "S"}, {LB, 0, 0, "S"}, {0, 0, 0, ""}}},
        {"a second button pressed and let go within a tick still gives its press",
         {{A, 0, 0, "S"}, {A | B, 0, 0, ""}, {A, 0, 0, "S"}, {A, 0, 0, "S"}}},
        {"a press between releases that lasts one tick is kept a tick",
         {{A, 0, 0, "S"}, {B, 0, 0, ""}, {0, 0, 0, "S"}, {0, 0, 0, ""}}},
        {"two buttons at once are two presses",
         {{A | B, 0, 0, "S"}, {A | B, 0, 0, ""}, {A | B, 0, 0, "S"}, {A | B, 0, 0, "S"}, {0, 0, 0, ""}}},
        {"Start is Space", {{START, 0, 0, "S"}, {START, 0, 0, "S"}, {0, 0, 0, ""}}},
        {"Back is Esc, for as long as it is held, and no Space",
         {{BACK, 0, 0, "Q"}, {BACK, 0, 0, "Q"}, {0, 0, 0, ""}}},
        {"the stick presses past half way and lets go below a quarter",
         {{0, -63, 0, ""}, {0, -64, 0, "U"}, {0, -40, 0, "U"}, {0, -32, 0, "U"}, {0, -31, 0, ""},
          {0, -40, 0, ""}, {0, -64, 0, "U"}}},
        {"a stick resting near half way does not chatter",
         {{0, 70, 0, "D"}, {0, 60, 0, "D"}, {0, 66, 0, "D"}, {0, 58, 0, "D"}, {0, 67, 0, "D"}, {0, 10, 0, ""}}},
        {"the stick from all the way up to all the way down",
         {{0, -128, 0, "U"}, {0, 127, 0, "D"}, {0, 0, 0, ""}}},
        {"the d-pad is Up and Down", {{0, 0, -127, "U"}, {0, 0, 0, ""}, {0, 0, 127, "D"}, {0, 0, 0, ""}}},
        {"stick and d-pad together hold Up until both let go",
         {{0, -100, 0, "U"}, {0, -100, -127, "U"}, {0, 0, -127, "U"}, {0, 0, 0, ""}}},
        {"pulled out mid-press: everything let go",
         {{A, -100, 127, "SUD"}, {0, UNPLUGGED, 0, ""}, {0, UNPLUGGED, 0, ""}}},
        {"pulled out with a press owed: the press is forgotten",
         {{A, 0, 0, "S"}, {A | B, 0, 0, ""}, {0, UNPLUGGED, 0, ""}, {0, 0, 0, ""}}},
        {"plugged in again with a button held: a fresh press",
         {{A, 0, 0, "S"}, {0, UNPLUGGED, 0, ""}, {A, 0, 0, "S"}}},
        {"presses owed are kept only up to a few",
         {{A, 0, 0, "S"}, {A | B | X | LB | START, 0, 0, ""}, {0, 0, 0, "S"}, {0, 0, 0, ""}, {0, 0, 0, "S"},
          {0, 0, 0, ""}, {0, 0, 0, "S"}, {0, 0, 0, ""}, {0, 0, 0, ""}}},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Some rows end with a button down, such as the tap of one tick; without the reset the
        // next row would start with A already held.
        reset_pad_keys();
        for (std::size_t t = 0; t < c.ticks.size(); t++) {
            const Tick& tick = c.ticks[t];
            PadReading reading;
            // On an unplugged tick the other fields keep their defaults, so the marker value never
            // reaches pad_keys as a stick position.
            reading.connected = tick.stick_y != UNPLUGGED;
            if (reading.connected) {
                reading.buttons = tick.buttons;
                reading.stick_y = tick.stick_y;
                reading.dpad_y = tick.dpad_y;
            }
            EXPECT_EQ(keys_of(pad_keys(reading)), tick.keys) << "on tick " << t + 1;
        }
    }
}

}  // namespace
