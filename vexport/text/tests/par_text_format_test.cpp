// SPDX-License-Identifier: GPL-3.0-or-later
// Formats on the selection of a paragraph text: bold switched on and off by its threshold,
// italic, underline and strike-out by their commands, each building new styles that equally
// formatted characters share, the characters outside untouched, the attributes the host reads
// following, and the clipboard commands enabled by the selection and the clipboard.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

struct FormatFixture : TextFixture {
  uint32_t plain = AddStyle(12.0f);
  uint32_t large = AddStyle(20.0f);
  FormatFixture() {
    Type(plain, "abcd");
    Type(large, "ef");
    Layout();
    text->current_style = static_cast<int32_t>(plain);
  }
  const LOGFONTA& FontAt(int32_t position) { return store->GetStyle(static_cast<uint32_t>(StyleAt(position)))->LogFont(); }
  int32_t StyleAt(int32_t position) { return text->Chars().At(position).style; }
  void Select(int32_t from, int32_t to) {
    text->selection_start = from;
    text->selection_end = to;
  }
};

TEST(ParTextFormat, BoldSwitchesAtItsThresholdInStylesTheSelectionShares) {
  FormatFixture f;
  f.Select(1, 3);
  ASSERT_EQ(f.text->OnCommand(1), 1);
  EXPECT_EQ(f.FontAt(1).lfWeight, 800);
  EXPECT_EQ(f.StyleAt(1), f.StyleAt(2)) << "equally formatted characters share one style";
  EXPECT_NE(f.StyleAt(1), static_cast<int32_t>(f.plain));
  EXPECT_EQ(f.StyleAt(0), static_cast<int32_t>(f.plain));
  EXPECT_EQ(f.StyleAt(3), static_cast<int32_t>(f.plain));
  EXPECT_EQ(f.store->GetStyle(f.plain)->LogFont().lfWeight, 400) << "the stored style is not edited";
  EXPECT_EQ(f.text->Attributes().bold, 1);
  ASSERT_EQ(f.text->OnCommand(1), 1);
  EXPECT_EQ(f.FontAt(1).lfWeight, 200);
  EXPECT_EQ(f.text->Attributes().bold, 0);
}

TEST(ParTextFormat, SwitchCommandsChangeOnlyTheirAttribute) {
  struct Case {
    int32_t code;
    BYTE LOGFONTA::*field;
    int32_t CParText::CurrentAttributes::*shown;
  };
  const Case cases[] = {{2, &LOGFONTA::lfItalic, &CParText::CurrentAttributes::italic},
                        {3, &LOGFONTA::lfUnderline, &CParText::CurrentAttributes::underline},
                        {4, &LOGFONTA::lfStrikeOut, &CParText::CurrentAttributes::strike_out}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FormatFixture f;
    f.Select(2, 6);
    ASSERT_EQ(f.text->OnCommand(c.code), 1);
    for (int32_t i = 2; i < 6; ++i) EXPECT_TRUE(f.FontAt(i).*c.field) << i;
    EXPECT_FALSE(f.FontAt(1).*c.field);
    EXPECT_EQ(f.store->GetStyle(static_cast<uint32_t>(f.StyleAt(5)))->Size(), 20.0f) << "each keeps its size";
    EXPECT_NE(f.StyleAt(3), f.StyleAt(4)) << "different sizes, different styles";
    EXPECT_EQ(f.StyleAt(4), f.StyleAt(5));
    EXPECT_EQ(f.FontAt(3).lfWeight, 400);
    EXPECT_EQ(f.text->Attributes().*c.shown, 1);
  }
}

TEST(ParTextFormat, ClipboardCommandsFollowTheSelectionAndTheClipboard) {
  FormatFixture f;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  f.Select(2, 2);
  EXPECT_EQ(f.text->IsCommandEnabled(30), 0);
  EXPECT_EQ(f.text->IsCommandEnabled(31), 0);
  EXPECT_EQ(f.text->IsCommandEnabled(32), 0);
  EXPECT_EQ(f.text->IsCommandEnabled(1), 1);
  f.Select(1, 3);
  EXPECT_EQ(f.text->IsCommandEnabled(30), 1);
  ASSERT_EQ(f.text->OnCommand(31), 1);
  EXPECT_EQ(f.text->CharCount(), 4) << "cut";
  EXPECT_EQ(f.text->IsCommandEnabled(32), 1);
  f.text->caret = 4;
  ASSERT_EQ(f.text->OnCommand(32), 1);
  std::string s;
  for (int32_t i = 0; i < f.text->CharCount(); ++i) s += static_cast<char>(f.text->Chars().At(i).character);
  EXPECT_EQ(s, "adefbc");
}

}  // namespace
}  // namespace vexport::test
