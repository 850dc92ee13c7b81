// SPDX-License-Identifier: GPL-3.0-or-later
// The colour of a point of the screen as the X server shows it, read by ImageMagick from a
// photograph of the whole screen (on the host's thread).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/ui/host_qt.h"

// "srgb(r,g,b)", or what went wrong in parentheses.
inline std::string ScreenColour(POINT screen) {
  // One file a process: window programs run side by side on one temporary folder.
  const std::filesystem::path shot =
      std::filesystem::temp_directory_path() / ("screen_colour_" + std::to_string(getpid()) + ".png");
  if (!kp::ui::qt_host::GrabScreenPng(shot.string())) return "(no photograph)";
  const std::string command = "convert '" + shot.string() + "' -format '%[pixel:p{" + std::to_string(screen.x) + "," +
                              std::to_string(screen.y) + "}]' info: 2>&1";
  std::string colour;
  if (FILE* const pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) colour += buffer;
    if (pclose(pipe) != 0) colour = "(convert failed: " + colour + ")";
  }
  std::error_code ignored;
  std::filesystem::remove(shot, ignored);
  return colour;
}

inline bool IsScreenColour(const std::string& colour, POINT screen) { return ScreenColour(screen) == colour; }
