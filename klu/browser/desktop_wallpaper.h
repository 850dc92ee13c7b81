// SPDX-License-Identifier: GPL-3.0-or-later
// The focused photo as the desktop wallpaper: the photo is converted into a bitmap file of the
// suite's own ("KLUWallPaper.bmp" in the user's data folder under "kelvo"), which the desktop
// then shows in one of five placements; every photo set this way replaces the file.
#pragma once

#include <string>

#include "platform/win/types.h"

// Placements, each with its browser command.
enum WallpaperPlacement {
  kWallpaperNone = 0,     // removes the wallpaper
  kWallpaperCentred = 1,  // 10116
  kWallpaperTiled = 2,    // 10121
  kWallpaperStretched = 3,  // 10119, by the desktop
  kWallpaperReduced = 4,  // 10118: centred, made to fit the monitor's width or height when larger
  kWallpaperFitted = 5,   // 10120: always made to fit
};

// The photo at `path` as the wallpaper in the placement; an empty path or placement 0 removes
// the wallpaper. FALSE when the photo does not load, the bitmap cannot be written, or the
// desktop refuses it.
BOOL SetDesktopWallpaper(const wchar_t* path, int placement);

// The size the photo is given for the placement on a monitor of that size: a landscape photo
// (width at least height) gets the monitor's width, a portrait one its height, the other side
// in proportion; unchanged when the placement does not resize it.
SIZE WallpaperSize(SIZE photo, SIZE monitor, int placement);

// The path of the current wallpaper as the user's desktop settings keep it; empty when none.
std::wstring CurrentWallpaperPath();
