// SPDX-License-Identifier: GPL-3.0-or-later
// Formats on the selection of a paragraph text: bold switched on and off by its threshold,
// italic, underline and strike-out by their commands, each building new styles that equally
// formatted characters share, the characters outside untouched, the attributes the host reads
// following, and the clipboard commands enabled by the selection and the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
  EXPECT_EQ(f.document->CurrentTextAttributes().bold, 1);
  ASSERT_EQ(f.text->OnCommand(1), 1);
  EXPECT_EQ(f.FontAt(1).lfWeight, 200);
  EXPECT_EQ(f.document->CurrentTextAttributes().bold, 0);
}

// The caret's style becomes the document's current text style, which new texts take, in a
// paragraph of a named style; an unnamed one leaves the current index.
TEST(ParTextFormat, TheCaretsStyleBecomesTheDocumentsCurrentTextStyleInANamedParagraph) {
  for (const char* name : {"Body", " "}) {
    FormatFixture f;
    for (const uint32_t index : {f.plain, f.large}) f.store->GetStyle(index)->SetName(name);
    f.document->SetCurrentTextStyle(f.plain);
    f.text->current_style = static_cast<int32_t>(f.large);
    f.text->UpdateStatus();
    EXPECT_EQ(f.document->GetCurrentTextStyleIndex(), std::string(name) == " " ? f.plain : f.large) << name;
    EXPECT_EQ(f.document->GetCurrentTextStyle()->Size(), 20.0f) << name;
  }
}

TEST(ParTextFormat, SwitchCommandsChangeOnlyTheirAttribute) {
  struct Case {
    int32_t code;
    BYTE LOGFONTA::*field;
    int32_t CKWDoc::TextAttributes::*shown;
  };
  const Case cases[] = {{2, &LOGFONTA::lfItalic, &CKWDoc::TextAttributes::italic},
                        {3, &LOGFONTA::lfUnderline, &CKWDoc::TextAttributes::underline},
                        {4, &LOGFONTA::lfStrikeOut, &CKWDoc::TextAttributes::strike_out}};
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
    EXPECT_EQ(f.document->CurrentTextAttributes().*c.shown, 1);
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
