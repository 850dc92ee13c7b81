// SPDX-License-Identifier: GPL-3.0-or-later
// What the pack sets up at load, and its bounded code-page conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <set>
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/palette.h"
#include "vexport/plugins/module_start.h"

using namespace vexport;

namespace {

// The formats were registered at load, before the test began: registering the names again
// answers the same numbers, in the order of the names.
TEST(ModuleStart, RegisteredTheFifteenFormatsAtLoad) {
  // The loop walks the structure as an array starting at its text member. That works only while
  // the members are UINTs laid out without gaps, in the order of kModuleClipboardFormatNames.
  const UINT* formats = &ClipboardFormats().text;
  // Registering one name twice answers the same number, so a name repeated in the list would pass
  // the comparison in the loop. Only the count of distinct numbers shows it.
  std::set<UINT> distinct;
  for (size_t i = 0; i < std::size(kModuleClipboardFormatNames); ++i) {
    EXPECT_NE(formats[i], 0u) << i;
    EXPECT_EQ(formats[i], RegisterClipboardFormatW(kModuleClipboardFormatNames[i])) << i;
    distinct.insert(formats[i]);
  }
  EXPECT_EQ(distinct.size(), std::size(kModuleClipboardFormatNames));
  EXPECT_EQ(ClipboardFormats().rich_text, RegisterClipboardFormatW(L"Rich Text Format"));
  EXPECT_EQ(ClipboardFormats().table[0], RegisterClipboardFormatW(L"KelvoMetafile"));
  EXPECT_EQ(ClipboardFormats().table[12], RegisterClipboardFormatW(L"FileName"));
  // Holds because gtest runs the test body on the thread that loaded the pack.
  EXPECT_EQ(LoadingThread(), GetCurrentThreadId());
  EXPECT_FALSE(IsOldConsumerSystem());
}

TEST(ModuleStart, BuiltTheStandardPaletteAtLoad) {
  CKWPalette* standard = GetStandardPalette();
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->GetCount(), 66u);
  // The palette must also be the first node of the palette server, not just reachable through its
  // getter.
  EXPECT_EQ(nodeGetObject(srvGetFirst(GetPaletteServer())), standard);
}

TEST(ModuleStart, ConversionsAlwaysEndTerminated) {
  // The capacity counts the terminator: "photo" needs 6 places, so 6 just fits. With 5 places the
  // digits are cut to "0123" and a terminator, and the result is not positive although the buffer
  // holds usable text.
  const struct {
    const char* name;
    const char* narrow;
    const wchar_t* wide;
    int capacity;
    const char* narrow_out;
    const wchar_t* wide_out;
    bool converted;
  } cases[] = {
      {"fits", "photo", L"photo", 16, "photo", L"photo", true},
      {"exactly", "photo", L"photo", 6, "photo", L"photo", true},
      {"cut", "0123456789", L"0123456789", 5, "0123", L"0123", false},
      {"one", "photo", L"photo", 1, "", L"", false},
  };
  for (const auto& c : cases) {
    wchar_t wide[32];
    // The filler makes a missing terminator visible, as the text read back would then run on into
    // the # signs.
    std::wmemset(wide, L'#', std::size(wide));
    const int wide_written = WideFromAnsi(c.narrow, wide, c.capacity, CP_UTF8, 0);
    EXPECT_EQ(wide_written > 0, c.converted) << c.name;
    if (c.converted) {
      // A successful conversion counts the terminator too, so "photo" answers 6.
      EXPECT_EQ(wide_written, static_cast<int>(std::wcslen(c.wide) + 1)) << c.name;
    }
    EXPECT_EQ(std::wstring(wide), c.wide_out) << c.name;
    char narrow[32];
    std::memset(narrow, '#', sizeof narrow);
    const int narrow_written = AnsiFromWide(c.wide, narrow, c.capacity, CP_UTF8, 0, nullptr, nullptr);
    EXPECT_EQ(narrow_written > 0, c.converted) << c.name;
    EXPECT_STREQ(narrow, c.narrow_out) << c.name;
  }
  // Without a buffer the size needed is answered.
  EXPECT_EQ(WideFromAnsi("caf\xC3\xA9", nullptr, 0, CP_UTF8, 0), 5);
  // The accented letter is one wide character but two bytes in UTF-8: 3 + 1 + 1 = 5 places wide, 3
  // + 2 + 1 = 6 narrow, each with its terminator.
  EXPECT_EQ(AnsiFromWide(L"caf\u00E9", nullptr, 0, CP_UTF8, 0, nullptr, nullptr), 6);
}

}  // namespace
