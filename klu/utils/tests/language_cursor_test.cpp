// SPDX-License-Identifier: GPL-3.0-or-later
// The language module's cursors, as the controls load them, against their cursor files read
// by icotool: size and hot spot as `icotool -l` lists them, and every pixel of the picture
// `icotool -x` takes out.
#include "klu/utils/language_cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/cursor.h"
#include "tests/support/cursor_files.h"

namespace {

const std::filesystem::path kCursorFolder = KLU_CURSOR_FOLDER;

TEST(LanguageCursorTest, CursorsMatchTheirFilesAsIcotoolReadsThem) {
  for (const UINT id : {21568u, 21569u, 21226u, 22609u, 22610u}) {
    SCOPED_TRACE(id);
    const HCURSOR cursor = LoadLanguageCursor(id, IDC_ARROW);
    EXPECT_EQ(LoadLanguageCursor(id, IDC_ARROW), cursor) << "a cursor is loaded once and shared";
    kelvo::test::ExpectCursorMatchesFile(cursor, kCursorFolder / ("cursor" + std::to_string(id) + ".cur"));
  }
}

TEST(LanguageCursorTest, SystemCursorStandsInForOneTheModuleLacks) {
  EXPECT_EQ(LoadLanguageCursor(1, IDC_SIZENS), LoadCursorW(nullptr, IDC_SIZENS));
}

}  // namespace
