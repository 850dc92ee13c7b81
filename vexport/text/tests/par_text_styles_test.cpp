// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text's styles through the document's object interface and between documents:
// text put in with a format record reads the same format back, a copy within the document
// takes a use of every style, and a move into another document finds its styles there.
#include <gtest/gtest.h>

#include <cstring>

#include "vexport/model/link_obj.h"
#include "vexport/model/node.h"
#include "vexport/text/tests/text_fixture.h"
#include "vexport/text/text_format.h"

namespace vexport::test {
namespace {

uint32_t Uses(CTextStyleManager* store, uint32_t index) {
  CNode* node = store->AddRefItem(index);
  const uint32_t uses = static_cast<CLinkObj*>(node->Data())->UseCount() - 1;
  store->ReleaseItem(index);
  return uses;
}

TEST(ParTextStyles, AFormatPutInIsTheFormatReadBack) {
  TextFixture f;
  TextFormat format{};
  EXPECT_EQ(f.text->GetTextFormat(f.mapper, 0, &format), kNoFormat);  // an empty text
  format.height = 20;
  format.weight = 700;
  format.italic = 1;
  std::strcpy(format.face, "Liberation Serif");
  format.colour = RGB(10, 20, 30);
  format.flags = 0x8000;
  format.option = 1;
  format.first_indent = 2.0;  // millimetres, the mapper's unit
  format.left_indent = 5.0;
  format.right_indent = 3.0;
  format.space_before = 1.0;
  format.space_after = 4.0;
  format.line_spacing = 150.0f;
  format.size = 18.0f;
  ASSERT_EQ(f.text->InsertText(f.mapper, "Formatted", &format, 0), 0);
  const CTextStyle& stored = *f.store->GetStyle(static_cast<uint32_t>(f.text->Chars().At(0).style));
  EXPECT_EQ(stored.Spacing(1), 5000);  // in document units
  f.Layout();
  TextFormat back{};
  ASSERT_EQ(f.text->GetTextFormat(f.mapper, 3, &back), 0);
  EXPECT_EQ(back.weight, 700);
  EXPECT_EQ(back.italic, 1);
  EXPECT_STREQ(back.face, "Liberation Serif");
  EXPECT_EQ(back.colour, RGB(10, 20, 30));
  EXPECT_EQ(back.flags & 0xF000, 0x8000);
  EXPECT_DOUBLE_EQ(back.first_indent, 2.0);
  EXPECT_DOUBLE_EQ(back.left_indent, 5.0);
  EXPECT_DOUBLE_EQ(back.right_indent, 3.0);
  EXPECT_DOUBLE_EQ(back.space_before, 1.0);
  EXPECT_DOUBLE_EQ(back.space_after, 4.0);
  EXPECT_FLOAT_EQ(back.line_spacing, 150.0f);
  EXPECT_FLOAT_EQ(back.size, 18.0f);
  // Text put in without a record at 0 takes character 0's style; an empty string takes no use.
  const uint32_t style = static_cast<uint32_t>(f.text->Chars().At(0).style);
  const uint32_t uses = Uses(f.store, style);
  ASSERT_EQ(f.text->InsertText(f.mapper, "", nullptr, 0), 0);
  EXPECT_EQ(Uses(f.store, style), uses);
  ASSERT_EQ(f.text->InsertText(f.mapper, "ab", nullptr, 0), 0);
  EXPECT_EQ(static_cast<uint32_t>(f.text->Chars().At(0).style), style);
  EXPECT_EQ(Uses(f.store, style), uses + 2);
}

TEST(ParTextStyles, ACopyTakesAUseOfEveryStyle) {
  TextFixture f;
  const uint32_t style = f.AddStyle(12.0f);
  f.Type(style, "abc\rd");
  const uint32_t uses = Uses(f.store, style);
  f.text->OnDocumentChange(0, f.document, f.document);
  // five characters and the two styles of each of the two paragraph records
  EXPECT_EQ(Uses(f.store, style), uses + 5 + 2 * f.text->ParagraphCount());
}

TEST(ParTextStyles, AMoveFindsItsStylesInTheOtherDocument) {
  TextFixture source;
  const uint32_t style = source.AddStyle(14.0f, kRight, "Liberation Mono");
  source.store->GetStyle(style)->SetName(CKString("Body"));
  source.Type(style, "moved\rtext");
  TextFixture target;
  target.AddStyle(30.0f);  // index 1 there is another style
  const uint32_t before = Uses(source.store, style);
  source.text->OnDocumentChange(1, source.document, target.document);
  EXPECT_EQ(source.text->Document(), target.document);
  const CTextStyle& original = *source.store->GetStyle(style);
  for (int32_t i = 0; i < source.text->CharCount(); ++i) {
    const CTextStyle* now = target.store->GetStyle(static_cast<uint32_t>(source.text->Chars().At(i).style));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(CTextStyle::IsEqual(*now, original), 1) << i;
    EXPECT_EQ(now->Name(), CKString("Body")) << "a moved style keeps its name";
  }
  EXPECT_NE(source.text->Chars().At(0).style, 1);
  EXPECT_LT(Uses(source.store, style), before);
  // The text's styles now live in the target: give it back to its source before the fixtures end.
  source.text->OnDocumentChange(1, target.document, source.document);
}

}  // namespace
}  // namespace vexport::test
