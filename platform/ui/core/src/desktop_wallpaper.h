// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop wallpaper behind SystemParametersInfoW: the desktop's background settings
// (org.gnome.desktop.background, changed through the gsettings program) show the picture, in
// the placement the current user's "Control Panel\Desktop" values "TileWallpaper" and
// "WallpaperStyle" name; the path is kept there as "Wallpaper", as the Windows desktop keeps it.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// Shows the picture at `path` as the wallpaper (an empty path removes it); with
// SPIF_UPDATEINIFILE the path is kept as "Wallpaper". FALSE with ERROR_NOT_SUPPORTED when the
// desktop has no background settings or refuses them.
BOOL SetDeskWallpaper(const wchar_t* path, UINT flags);
// The kept path, at most `room` characters with its end; FALSE when it does not fit.
BOOL GetDeskWallpaper(wchar_t* path, UINT room);

}  // namespace kp::ui
