// SPDX-License-Identifier: GPL-3.0-or-later
// The language module's cursors, as the controls load them, against their cursor files read
// by icotool: size and hot spot as `icotool -l` lists them, and every pixel of the picture
// `icotool -x` takes out.
#include "klu/utils/language_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>

#include "platform/ui/cursor.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;

const std::filesystem::path kCursorFolder = KLU_CURSOR_FOLDER;

// A number that `icotool -l` lists after --<name>=.
int Listed(const std::string& listing, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(listing, match, std::regex("--" + name + "=([0-9]+)"))) return -1;
  return std::stoi(match[1]);
}

TEST(LanguageCursorTest, CursorsMatchTheirFilesAsIcotoolReadsThem) {
  for (const UINT id : {21568u, 21569u, 21226u, 22609u, 22610u}) {
    SCOPED_TRACE(id);
    const std::filesystem::path file = kCursorFolder / ("cursor" + std::to_string(id) + ".cur");
    const RunResult listed = RunProgram("/usr/bin/icotool", {"-l", file.string()});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    const HCURSOR cursor = LoadLanguageCursor(id, IDC_ARROW);
    EXPECT_EQ(LoadLanguageCursor(id, IDC_ARROW), cursor) << "a cursor is loaded once and shared";
    kp::ui::CursorImage image;
    ASSERT_TRUE(kp::ui::GetCursorImage(cursor, &image));
    ASSERT_EQ(image.system_id, 0u) << "a system cursor stands in";
    EXPECT_EQ(image.width, Listed(listed.out, "width"));
    EXPECT_EQ(image.height, Listed(listed.out, "height"));
    EXPECT_EQ(image.hotspot.x, Listed(listed.out, "hotspot-x"));
    EXPECT_EQ(image.hotspot.y, Listed(listed.out, "hotspot-y"));

    const std::filesystem::path dir = MakeTempDir("cursor");
    ASSERT_EQ(RunProgram("/usr/bin/icotool", {"-x", "-o", dir.string(), file.string()}).exit_code, 0);
    std::filesystem::path png;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) png = entry.path();
    const RunResult raw = RunProgram("/usr/bin/env", {"convert", png.string(), "-depth", "8", "bgra:-"});
    ASSERT_EQ(raw.exit_code, 0) << raw.err;
    ASSERT_EQ(raw.out.size(), image.pixels.size() * 4);
    EXPECT_EQ(std::memcmp(raw.out.data(), image.pixels.data(), raw.out.size()), 0);
  }
}

TEST(LanguageCursorTest, SystemCursorStandsInForOneTheModuleLacks) {
  EXPECT_EQ(LoadLanguageCursor(1, IDC_SIZENS), LoadCursorW(nullptr, IDC_SIZENS));
}

}  // namespace
