// SPDX-License-Identifier: GPL-3.0-or-later
// A style copied over another with its name and without its measurement, and the document's
// current text style: made from the store's style at the current index on first use (index 0
// taking the first), renewed when another index becomes current, with the text attributes
// following its font and alignment.
#include <gtest/gtest.h>

#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"

namespace {

using namespace vexport;

TEST(CurrentTextStyle, AssignCopiesTheWholeFormatWithItsNameUnmeasured) {
  CTextStyle source;
  source.SetName(CKString("Heading"));
  source.SetFaceName(CKString("DejaVu Serif"));
  source.SetColor(CColor(RGB(10, 20, 30)));
  source.SetFlags(0x8000);
  source.SetOption(7);
  source.SetSpacing(3, 250);
  source.SetLineSpacing(150.0f);
  source.SetSize(20.0f);
  source.LogFont().lfWeight = 700;
  source.Values() = {4, 5};
  CTextStyle target;
  target.MeasureOnScreen();
  ASSERT_TRUE(target.IsMeasured());
  target.Assign(source);
  EXPECT_EQ(target.Name(), source.Name());
  EXPECT_EQ(CTextStyle::IsEqual(target, source), 1);
  EXPECT_EQ(target.Option(), 7);
  EXPECT_EQ(target.Values(), source.Values());
  EXPECT_FALSE(target.IsMeasured());
  // The copy under a name is the same format under the other name.
  const CTextStyle renamed(CKString("Body"), source);
  EXPECT_EQ(renamed.Name(), CKString("Body"));
  EXPECT_EQ(renamed.Spacing(3), 250);
  EXPECT_EQ(renamed.Color().GetRGB(1), RGB(10, 20, 30));
}

struct DocumentWithStyles : ::testing::Test {
  CKWDoc* document = new CKWDoc;
  CTextStyleManager* store = new CTextStyleManager();
  uint32_t second = 0;
  void SetUp() override {
    store->AddRef();
    ASSERT_EQ(store->Init(), S_OK);
    document->SetTextStyleManager(store);
    ASSERT_EQ(document->CreateDefaultTextStyle(), 1u);
    auto* style = new CTextStyle();
    style->SetName(CKString("Right"));
    style->SetFlags(0x2000);
    style->LogFont().lfWeight = 700;
    style->LogFont().lfItalic = 1;
    style->SetSize(9.0f);
    ASSERT_EQ(store->AddStyle(style, &second), 1);
  }
  void TearDown() override {
    document->Release();
    store->Release();
  }
};

TEST_F(DocumentWithStyles, TheCurrentStyleStartsAsTheFirstStoredStyle) {
  ASSERT_EQ(document->GetCurrentTextStyleIndex(), 0u);
  CTextStyle* current = document->GetCurrentTextStyle();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(document->GetCurrentTextStyleIndex(), 1u);
  EXPECT_EQ(current->Name(), CKString("IDS_TEXT_DEFAULTSTYLENAME"));
  EXPECT_FLOAT_EQ(current->Size(), 36.0f);
  EXPECT_EQ(document->GetCurrentTextStyle(), current);
}

TEST_F(DocumentWithStyles, AnotherCurrentIndexRenewsTheStyleAndTheAttributes) {
  EXPECT_EQ(document->SetCurrentTextStyle(second), 1);
  const CTextStyle* current = document->GetCurrentTextStyle();
  EXPECT_EQ(current->Name(), CKString("Right"));
  EXPECT_FLOAT_EQ(current->Size(), 9.0f);
  const CKWDoc::TextAttributes& attributes = document->CurrentTextAttributes();
  EXPECT_EQ(attributes.alignment, 0x2000u);
  EXPECT_EQ(attributes.bold, 1);
  EXPECT_EQ(attributes.italic, 1);
  EXPECT_EQ(attributes.underline, 0);
  // An index the store does not hold keeps the style as it is.
  document->SetCurrentTextStyle(second + 5);
  EXPECT_EQ(document->GetCurrentTextStyle()->Name(), CKString("Right"));
  EXPECT_EQ(document->GetCurrentTextStyleIndex(), second + 5);
}

}  // namespace
