// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's page transitions: the PDF writer's code of every effect, the names from
// the language module, and what an unknown effect or a short buffer gets.
#include "klu/acquire/pdf_slideshow_effects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

namespace {

class PdfSlideshowEffects : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
  }
  static std::wstring NameOf(int index) {
    wchar_t name[64] = L"untouched";
    GetPDFSlideshowEffect(index, name, 64);
    return name;
  }

  HMODULE module_ = nullptr;
};

TEST_F(PdfSlideshowEffects, EveryEffectHasItsWriterCodeAndOwnName) {
  // The writer's codes by effect: replace, blend, the four splits, blinds, boxes, the four
  // wipes, dissolve, three glitters, then push, cover and uncover (the fly codes 17-20 are
  // not offered).
  constexpr int kCodes[kPdfSlideshowEffectCount] = {0,  27, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                    11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26};
  std::set<std::wstring> names;
  for (int index = 0; index < kPdfSlideshowEffectCount; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(GetPDFSlideshowEffect(index, nullptr, 0), kCodes[index]);
    const std::wstring name = NameOf(index);
    EXPECT_FALSE(name.empty());
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kPdfSlideshowEffectCount)) << "no two effects share a name";
  EXPECT_EQ(NameOf(0), L"None");
  EXPECT_EQ(NameOf(14), L"Dissolve");
}

TEST_F(PdfSlideshowEffects, UnknownEffectsAreNoneAndNamesAreCutToTheBuffer) {
  for (int index : {-1, kPdfSlideshowEffectCount, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(GetPDFSlideshowEffect(index, nullptr, 0), 0);
    EXPECT_EQ(NameOf(index), NameOf(0));
  }
  wchar_t shortName[5] = L"????";
  EXPECT_EQ(GetPDFSlideshowEffect(1, shortName, 5), 27);
  EXPECT_STREQ(shortName, L"Blen");
  wchar_t untouched[4] = L"abc";
  GetPDFSlideshowEffect(1, untouched, 0);
  EXPECT_STREQ(untouched, L"abc") << "a zero length writes nothing";
}

}  // namespace
