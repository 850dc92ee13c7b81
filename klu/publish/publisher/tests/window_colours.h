// SPDX-License-Identifier: GPL-3.0-or-later
// The colours a window of the headless host shows inside a rectangle of its client area, read
// back by ImageMagick from a photograph of the top-level window it lies in: each colour as
// "#RRGGBB" with its pixel count.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

inline std::map<std::string, long> ColoursIn(HWND window, RECT area, const std::filesystem::path& png) {
  const HWND top = ::GetAncestor(window, GA_ROOT);
  EXPECT_TRUE(kp::ui::null_host::DumpSurfacePng(top, png.string()));
  RECT outer{};
  ::GetWindowRect(top, &outer);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  ::OffsetRect(&area, -outer.left, -outer.top);
  const std::string crop = std::to_string(area.right - area.left + 1) + "x" + std::to_string(area.bottom - area.top + 1) +
                           "+" + std::to_string(area.left) + "+" + std::to_string(area.top);
  const auto ran = kelvo::test::RunProgram("/usr/local/bin/convert",
                                           {png.string(), "-crop", crop, "-format", "%c", "histogram:info:-"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  std::istringstream histogram(ran.out);
  std::map<std::string, long> counts;
  for (std::string line; std::getline(histogram, line);) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) counts[line.substr(hash, 7)] += std::stol(line);
  }
  return counts;
}

// The number of pixels of the colour, 0 when there are none.
inline long PixelsOf(const std::map<std::string, long>& colours, const std::string& colour) {
  const auto found = colours.find(colour);
  return found == colours.end() ? 0 : found->second;
}
