// Helpers shared by the unit tests: a headless Allegro and small bitmap utilities.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

// Starts Allegro once per process without any display, input or sound driver,
// at 32-bit colour. Safe to call from every test.
void start_headless_allegro();

// Starts headless Allegro as the game runs it: a 640x480 memory display as the screen and the
// back buffer (each made once), and the generated pictures loaded from the build folder. Returns
// what the picture catalogue reports ("" when every picture loaded).
std::string start_headless_game();

// Creates a 32-bit memory bitmap filled with one colour.
BITMAP* make_filled_bitmap(int width, int height, int colour);

// Releases every key in key[].
void release_all_keys();

// A whole number a test run may set in its environment (for example fewer rounds under
// valgrind), or fallback where the variable is not set.
int setting_from_environment(const char* name, int fallback);

// Writes a bitmap as PNG-ready BMP under the build folder's test-output/ for a person to look at.
std::string save_for_inspection(BITMAP* bitmap, const std::string& name);

// The fixture of every headless test: Allegro started, no quit requested and no tick pending, before
// the test and again after it.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
