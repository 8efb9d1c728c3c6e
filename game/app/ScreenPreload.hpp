#pragma once

#include <span>

// Decodes the pictures of the screens ahead of time on the texture loader thread, so that
// the frame which builds a screen finds them in the texture cache. Queued after the first
// scene is built and decoded once frames are drawn: the first frame never waits for it, and
// a headless script, which draws none between its screenshots, loads nothing ahead. A picture that
// cannot be read costs its one log line and nothing else (its screen logs it again when it needs
// it).
void preloadScreenPictures(std::span<const char* const> layouts,
                           std::span<const char* const> pictures);

// The menu screens' and the battle's layouts and pictures, as listed in AssetNames.hpp.
void preloadScreenPictures();
// The game's sound effects decoded ahead, for their first plays (a battle's first bleat, the
// result screens' fanfares); nothing where there is no sound device.
void preloadEffects();
