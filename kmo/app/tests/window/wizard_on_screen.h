// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's window as its window programs see it on the screen: its frame once the
// X server maps it, and pictures of the frame grabbed from the screen.
#pragma once

#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>

#include "klu/tests/child_program.h"
#include "klu/tests/screen_region.h"
#include "platform/ui/host_qt.h"

namespace kmo_window {

// Sets `frame` to the window of the title once it is mapped, waiting up to `patience` for each;
// answers what failed, empty when it was found.
inline std::string FindMappedFrame(const char* title, std::chrono::milliseconds patience, RECT& frame) {
  std::string id, info;
  if (!window_program::WaitFor(patience, [&] { return !(id = window_program::WindowWithTitle(title)).empty(); })) {
    return std::string("no window titled ") + title;
  }
  if (!window_program::WaitFor(patience, [&] {
        info = window_program::CommandOutput({"xwininfo", "-id", id});
        return info.find("Map State: IsViewable") != std::string::npos;
      })) {
    return std::string(title) + " was not mapped";
  }
  frame = RECT{window_program::WindowInfo(info, "Absolute upper-left X"),
               window_program::WindowInfo(info, "Absolute upper-left Y"), 0, 0};
  frame.right = frame.left + window_program::WindowInfo(info, "Width");
  frame.bottom = frame.top + window_program::WindowInfo(info, "Height");
  return {};
}

// The frame as the screen shows it now, grabbed through a picture in `folder`.
inline QImage GrabFrame(const std::filesystem::path& folder, const RECT& frame) {
  const std::string png = (folder / "grab.png").string();
  kp::ui::qt_host::GrabScreenPng(png);
  return window_program::Region(png, frame);
}

// The frame once it is painted (not of one colour) and has stayed unchanged for `settle`.
inline QImage SettledFrame(const std::filesystem::path& folder, const RECT& frame, std::chrono::milliseconds patience,
                           std::chrono::milliseconds settle) {
  return window_program::SettledRegion(
      patience, settle, [&] { return GrabFrame(folder, frame); },
      [](const QImage& now) { return !window_program::Uniform(now); });
}

}  // namespace kmo_window
