// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards wizard's settings: the record written under a key and read back equal, the
// defaults where nothing is stored and absent arrays staying absent; sizes in millimetres and
// inches turned into pixels and back; the proposed names of the card; and the shipped catalogue,
// well-formed for xmllint, read into the templates that the support library's XML document
// finds, all within the card.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include "kba/registry.h"
#include "klu/browser/task_wizard_launch.h"
#include "kba/runtime.h"
#include "kba/xml_document.h"
#include "klu/wizards/postcards/postcard_catalogue.h"
#include "klu/wizards/postcards/postcard_settings.h"
#include "klu/wizards/postcards/postcards_sheet.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Checks the settings store, the size conversion, the naming and the catalogue separately, without
// opening a wizard window. Before and after a test the fixture clears the registry root that it
// has set for itself, so a value found there was stored by the running test. The catalogue test
// reads one file through two parsers and compares them card by card, so a rectangle lost by either
// shows up as a difference.
constexpr wchar_t kKey[] = L"Dialogs\\Postcards\\LastUsed";

class PostcardSettingsTest : public testing::Test {
 protected:
  // The root is switched before the delete, so that the delete works on the test's own branch.
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoPostcardSettingsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }
};

TEST_F(PostcardSettingsTest, TheRecordComesBackAsItWasWritten) {
  const PostcardSettings defaults = LoadPostcardSettings(kKey);
  EXPECT_TRUE(defaults == PostcardSettings{}) << "nothing stored: the defaults";
  // An absent array is told apart from an empty one, so the optional itself has to be empty here.
  EXPECT_FALSE(defaults.placement.has_value());
  EXPECT_EQ(defaults.postcardWidth, 1024.0f);
  EXPECT_EQ(defaults.elementBkColor, 0xFFFFFF);
  PostcardSettings chosen;
  // The zero bytes, last in one array and in the middle of the other, have to survive the store;
  // saving the arrays as zero-terminated text would cut them short.
  chosen.placement = std::vector<uint8_t>{3, 1, 0};
  chosen.placementExtra = std::vector<uint8_t>{2, 0, 5};
  chosen.postcardWidth = 148.5f;
  chosen.postcardHeight = 105;
  chosen.elementRimColor = 0x123456;
  chosen.elementDrawOuterRim = 0;
  chosen.templateSel = 4;
  chosen.unitsSel = kUnitMillimetres;
  chosen.dpiSel = 2;
  chosen.elementAutoSharpen = 1;
  SavePostcardSettings(kKey, chosen);
  EXPECT_TRUE(LoadPostcardSettings(kKey) == chosen);
}

TEST_F(PostcardSettingsTest, SizesTurnIntoPixelsByUnitAndResolution) {
  // The results are rounded to whole pixels: 100 mm at 300 dpi is 100 / 25.4 * 300 = 1181.1,
  // giving 1181, and 2.5 mm at 96 dpi is 9.45, giving 9. Half a pixel rounds up to 1.
  struct Case {
    float value;
    int unit, dpi, pixels;
  } cases[] = {
      {100, kUnitMillimetres, 300, 1181}, {1024, kUnitPixels, 96, 1024}, {4, kUnitInches, 180, 720},
      {2.5f, kUnitMillimetres, 96, 9},    {0.5f, kUnitPixels, 96, 1},    {1.25f, kUnitInches, 96, 120},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SizeToPixels(c.value, c.unit, c.dpi), c.pixels) << c.value << " in unit " << c.unit;
    // The way back starts from the pixels, not the original size: 2.5 mm became 9 pixels, which is
    // about 2.38 mm, so the pixel count is what must be kept.
    EXPECT_EQ(SizeToPixels(PixelsToSize(c.pixels, c.unit, c.dpi), c.unit, c.dpi), c.pixels);
  }
  EXPECT_EQ(DpiOfChoice(0), 96);
  EXPECT_EQ(DpiOfChoice(1), 180);
  EXPECT_EQ(DpiOfChoice(2), 300);
  // A choice outside the list falls back to the resolution of choice 0.
  EXPECT_EQ(DpiOfChoice(7), 96);
}

TEST_F(PostcardSettingsTest, TheCardIsNamedAfterTheFirstPhoto) {
  const std::vector<std::wstring> files{L"/photos/trip/IMG_0001.JPG", L"/photos/IMG_0002.JPG"};
  // The editor's name keeps the folder and replaces the extension, while the proposed save name
  // below drops both.
  EXPECT_EQ(PostcardEditorName(files), L"/photos/trip/IMG_0001_postcard.jpg");
  EXPECT_EQ(PostcardSaveName(files), L"IMG_0001_postcard");
  EXPECT_EQ(PostcardSaveName({}), L"");
  EXPECT_EQ(PostcardEditorName({L"/photos/noext"}), L"/photos/noext_postcard.jpg");
}

TEST_F(PostcardSettingsTest, TheBrowsersPostcardCommandHasItsWizard) {
  EXPECT_TRUE(HasTaskWizardRunner(10072));
  TaskWizardLaunch launch{.command = 10072, .registryKey = L"Dialogs\\Postcards", .flags = 23};
  EXPECT_TRUE(RunTaskWizard(launch)) << "answered; without photos no wizard opens";
}

TEST_F(PostcardSettingsTest, TheShippedCatalogueIsWellFormedAndInsideTheCard) {
  const std::filesystem::path file = kelvo::test::SourceDir() / "klu/wizards/postcards/data/postcards.xml";
  // Started through env, so xmllint is looked up on the PATH. A failure here does not end the
  // test, and the reading below is still checked.
  const auto lint = kelvo::test::RunProgram("/usr/bin/env", {"xmllint", "--noout", file.string()});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
  std::vector<PostcardTemplate> templates;
  ASSERT_TRUE(LoadTemplateFile(file.wstring(), &templates));
  ASSERT_FALSE(templates.empty());
  EXPECT_TRUE(FindTemplateByCount(templates, 2).has_value());
  // The support library's own XML document reads the same cards and rectangles.
  CEDOMW dom;
  ASSERT_TRUE(dom.Load(file.wstring().c_str()));
  ASSERT_TRUE(dom.FindElem(L"postcards"));
  dom.IntoElem();
  size_t index = 0;
  // A repeated FindElem moves on to the next card, and OutOfElem at the end of the round brings
  // the search back from the rectangles to the cards.
  while (dom.FindElem(L"card")) {
    // The bound is asserted before the index is used, since a surplus card in the document would
    // otherwise read past the templates.
    ASSERT_LT(index, templates.size());
    EXPECT_EQ(dom.GetAttrib(L"name"), templates[index].name);
    dom.IntoElem();
    size_t rect = 0;
    while (dom.FindElem(L"rect")) {
      ASSERT_LT(rect, templates[index].rects.size());
      EXPECT_DOUBLE_EQ(std::wcstod(dom.GetAttrib(L"right").c_str(), nullptr), templates[index].rects[rect].right);
      EXPECT_DOUBLE_EQ(std::wcstod(dom.GetAttrib(L"top").c_str(), nullptr), templates[index].rects[rect].top);
      ++rect;
    }
    EXPECT_EQ(rect, templates[index].rects.size());
    dom.OutOfElem();
    ++index;
  }
  // Catches the opposite case, templates beyond the document's last card, which the loop would not
  // notice.
  EXPECT_EQ(index, templates.size());
  for (const PostcardTemplate& card : templates) {
    EXPECT_FALSE(card.rects.empty()) << kp::WideToUtf8(card.name);
    for (const PostcardRect& r : card.rects) {
      // Coordinates are fractions of the card from 0 to 1, and the strict comparisons rule out
      // rectangles without width or height.
      EXPECT_TRUE(r.left >= 0 && r.left < r.right && r.right <= 1 && r.top >= 0 && r.top < r.bottom && r.bottom <= 1)
          << kp::WideToUtf8(card.name);
    }
  }
}

}  // namespace
