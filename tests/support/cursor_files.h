// SPDX-License-Identifier: GPL-3.0-or-later
// A cursor as a module loaded it, against its cursor file read by icotool: size and hot spot as
// `icotool -l` lists them, and every pixel of the picture `icotool -x` takes out.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "platform/ui/cursor.h"
#include "tests/support/test_support.h"

namespace kelvo::test {

// A number that `icotool -l` lists after --<name>=, or -1.
inline int IcotoolListed(const std::string& listing, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(listing, match, std::regex("--" + name + "=([0-9]+)"))) return -1;
  return std::stoi(match[1]);
}

inline void ExpectCursorMatchesFile(HCURSOR cursor, const std::filesystem::path& file) {
  SCOPED_TRACE(file.string());
  const RunResult listed = RunProgram("/usr/bin/icotool", {"-l", file.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  kp::ui::CursorImage image;
  ASSERT_TRUE(kp::ui::GetCursorImage(cursor, &image));
  ASSERT_EQ(image.system_id, 0u) << "a system cursor stands in";
  EXPECT_EQ(image.width, IcotoolListed(listed.out, "width"));
  EXPECT_EQ(image.height, IcotoolListed(listed.out, "height"));
  EXPECT_EQ(image.hotspot.x, IcotoolListed(listed.out, "hotspot-x"));
  EXPECT_EQ(image.hotspot.y, IcotoolListed(listed.out, "hotspot-y"));

  const std::filesystem::path dir = MakeTempDir("cursor");
  ASSERT_EQ(RunProgram("/usr/bin/icotool", {"-x", "-o", dir.string(), file.string()}).exit_code, 0);
  std::filesystem::path png;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) png = entry.path();
  const RunResult raw = RunProgram("/usr/bin/env", {"convert", png.string(), "-depth", "8", "bgra:-"});
  ASSERT_EQ(raw.exit_code, 0) << raw.err;
  ASSERT_EQ(raw.out.size(), image.pixels.size() * 4);
  EXPECT_EQ(std::memcmp(raw.out.data(), image.pixels.data(), raw.out.size()), 0);
}

}  // namespace kelvo::test
