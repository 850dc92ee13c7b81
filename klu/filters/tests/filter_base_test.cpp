// SPDX-License-Identifier: GPL-3.0-or-later
// The element base: typed parameters over default tables, their registry form, and the page
// loop that hands each page to the element in a depth it accepts with its mask alongside.
#include "klu/filters/filter_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kba/kim_borders.h"
#include "kba/kim_pages.h"
#include "kba/registry.h"
#include "klu/filters/button_grain_elements.h"
#include "klu/filters/filter_file_object.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/element_runner.h"
#include "klu/filters/tests/filter_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using filters_test::FilterTest;

// Each table declares one name of its own type, so a test can store a value of another type under
// that name and see which getters accept it.
const sFilterIntDefault kProbeInts[] = {{L"Level", 5}, {L"", 0}};
const sFilterFloatDefault kProbeFloats[] = {{L"Amount", 1.5f}, {L"", 0}};
const sFilterStringDefault kProbeStrings[] = {{L"Label", L"probe"}, {L"", L""}};

// An element that inverts every byte and writes down what each page looked like.
class ProbeElement : public CFilterBaseClass {
 public:
  // The depths are a bit mask, as the page depth test below shows: 1 accepts 24 bits, 2 accepts
  // 48, 4 accepts 8 and 8 accepts 16. A value of 3 therefore takes 24 or 48.
  explicit ProbeElement(int depths = 1, bool premultiplied = false)
      : CFilterBaseClass(kProbeInts, kProbeFloats, kProbeStrings), depths_(depths), premultiplied_(premultiplied) {}
  struct Seen {
    int bpp;
    int maskBpp;  // 0 without a mask
    int pageIndex;
    int firstByte;
  };
  std::vector<Seen> seen;
  // Relies on the target being allocated already with the source's size and layout, since it
  // copies KIMSizeImage(source) bytes into it. Inverting makes a filtered page easy to tell: 0x10
  // becomes 0xEF.
  int Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) override {
    seen.push_back({KIMbpp(source), info->alphaMask != 0 ? KIMbpp(info->alphaMask) : 0, info->pageIndex,
                    KIMGetBits(source)[0]});
    std::memcpy(KIMGetBits(*target), KIMGetBits(source), KIMSizeImage(source));
    for (DWORD i = 0; i < KIMSizeImage(*target); ++i) KIMGetBits(*target)[i] ^= 0xFF;
    return 0;
  }
  int GetSupportedDepths() override { return depths_; }
  bool NeedsPremultipliedAlpha() override { return premultiplied_; }

 private:
  int depths_;
  bool premultiplied_;
};

// The caller owns the image. The fill covers the whole buffer byte by byte, so a 16-bit sample
// filled with 0x40 reads 0x4040. An 8-bit image gets the alpha palette, which lets it serve as a
// mask.
HIMAGE Filled(int width, int height, int bpp, BYTE value) {
  HIMAGE image = KimCreateImageEx(width, height, bpp, 0, 1);
  if (bpp == 8) KimInitAlphaPalette(image);
  std::memset(KIMGetBits(image), value, KIMSizeImage(image));
  return image;
}

// The getters' result tells where the value came from: 1 for a stored one, 0 when the default was
// used.
TEST(FilterElementParameters, GettersAnswerDefaultsForMissingOrMistypedNames) {
  ProbeElement e;
  int i = 0;
  float f = 0;
  const wchar_t* s = nullptr;
  EXPECT_EQ(e.GetInt(L"Level", &i), 0);
  EXPECT_EQ(i, 5);
  // With 1 as the third argument the call reports success although nothing is stored under the
  // name yet.
  EXPECT_EQ(e.GetInt(L"Level", &i, 1), 1);
  e.SetFloat(L"Level", 9.75f);
  EXPECT_EQ(e.GetInt(L"Level", &i), 0);  // a float is not an integer: the default
  EXPECT_EQ(i, 5);
  EXPECT_EQ(e.GetFloat(L"Level", &f), 1);
  EXPECT_FLOAT_EQ(f, 9.75f);
  e.SetInt(L"Amount", 3);
  EXPECT_EQ(e.GetFloat(L"Amount", &f), 1);  // an integer reads as a float
  EXPECT_FLOAT_EQ(f, 3.0f);
  // Reading as a string converts the stored integer 3 to text.
  e.GetString(L"Amount", &s);
  EXPECT_STREQ(s, L"3");
  // The pointer still holds the text of the previous call, so null here proves that the getter
  // overwrites it.
  e.GetString(L"Missing", &s);
  EXPECT_EQ(s, nullptr);
  e.GetString(L"Label", &s);
  EXPECT_STREQ(s, L"probe");
  // Likewise f was 3.0 before: a name with neither value nor default sets it to 0.
  EXPECT_EQ(e.GetFloat(L"Nothing", &f), 0);
  EXPECT_FLOAT_EQ(f, 0.0f);
  // Level and Amount are the two names set so far; defaults and reads add no records.
  EXPECT_EQ(e.Params().size(), 2u);  // setters update the one record of a name
  const BYTE block[3] = {1, 2, 3};
  // Null data creates no record, which the unchanged count confirms.
  EXPECT_EQ(e.SetBinary(L"NoData", nullptr, 0), nullptr);
  EXPECT_EQ(e.Params().size(), 2u);
  void* data = nullptr;
  int length = 0;
  e.SetBinary(L"Map", block, 3);
  e.GetBinary(L"Map", &data, &length);
  ASSERT_EQ(length, 3);
  EXPECT_EQ(std::memcmp(data, block, 3), 0);
  // Level holds a float, so the binary getter must clear the pointer and length left from Map.
  e.GetBinary(L"Level", &data, &length);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
}

// The number passed to SaveToRegistry is what LoadFromRegistry returns; a key that holds no such
// number gives -1.
TEST_F(FilterTest, StoredValuesComeBackByTheirRegistryTypes) {
  ProbeElement e;
  e.SetFloat(L"Amount", 2.5f);
  e.SetInt(L"Level", -3);
  e.SetString(L"Label", L"text");
  const BYTE block[4] = {9, 8, 7, 6};
  e.SetBinary(L"Map", block, 4);
  e.SetEnabled(0);
  e.SaveToRegistry(L"Chains\\Probe", 4);
  ProbeElement loaded;
  EXPECT_EQ(CFilterBaseClass::LoadFromRegistry(&loaded, L"Chains\\Probe", 0, 0), 4);
  EXPECT_EQ(loaded.IsEnabled(), 0);
  const wchar_t* text = nullptr;
  loaded.GetString(L"Amount", &text);
  // The number takes 8 characters and is padded to 16, hence the eight leading spaces.
  EXPECT_STREQ(text, L"        2.500000");  // "%16.6f": a float comes back as its text
  EXPECT_FLOAT_EQ(loaded.Float(L"Amount"), 2.5f);
  int i = 0;
  // The text still converts to a float but is not accepted as an integer, so GetInt reports 0.
  EXPECT_EQ(loaded.GetInt(L"Amount", &i), 0);
  EXPECT_EQ(loaded.Int(L"Level"), -3);
  EXPECT_EQ(loaded.String(L"Label"), L"text");
  void* data = nullptr;
  int length = 0;
  loaded.GetBinary(L"Map", &data, &length);
  ASSERT_EQ(length, 4);
  EXPECT_EQ(std::memcmp(data, block, 4), 0);
  // The enabled state is stored beside the parameters but must not turn into one of them.
  for (const sFilterParam& p : loaded.Params()) EXPECT_NE(p.name, L"Enabled");

  KbaSaveRegIntW(L"Chains\\Shouted", L"ENABLED", 0, 0);
  EXPECT_EQ(CFilterBaseClass::LoadFromRegistry(&loaded, L"Chains\\Shouted", 0, 0), -1);
  EXPECT_EQ(loaded.IsEnabled(), 0);
  // Loading replaces what was there: the values from Probe are gone, and the name in capitals is
  // not taken for a parameter either.
  EXPECT_TRUE(loaded.Params().empty());
  EXPECT_EQ(CFilterBaseClass::LoadFromRegistry(&loaded, L"Chains\\Shouted", 0, 1), -1);
  EXPECT_EQ(loaded.IsEnabled(), 1);  // forced
  EXPECT_EQ(CFilterBaseClass::LoadFromRegistry(&loaded, L"Chains\\Missing", 0, 0), -1);
  // Gives the reset something to clear. The reset then returns 0 instead of the stored 4, although
  // the key exists.
  loaded.SetInt(L"Level", 1);
  EXPECT_EQ(CFilterBaseClass::LoadFromRegistry(&loaded, L"Chains\\Probe", 1, 0), 0);  // reset
  EXPECT_TRUE(loaded.Params().empty());
}

TEST(FilterElementParameters, BackupAndRestoreBracketADryRun) {
  ProbeElement e;
  e.SetInt(L"Level", 1);
  e.BackupParams();
  e.SetInt(L"Level", 2);
  // With 0 the saved copy is kept, so the next restore can use it again.
  e.RestoreParams(0);
  EXPECT_EQ(e.Int(L"Level"), 1);
  e.SetInt(L"Level", 3);
  // With 1 the values still come back, but the copy is given up.
  e.RestoreParams(1);
  EXPECT_EQ(e.Int(L"Level"), 1);
  e.SetInt(L"Level", 4);
  e.RestoreParams(1);  // the saved copy was moved back: nothing is left to restore
  EXPECT_TRUE(e.Params().empty());
}

TEST_F(FilterTest, PagesReachTheElementInADepthItAccepts) {
  // Where the depth is not accepted, the page is converted: 16 bits go up to 48 when both 24 and
  // 48 are allowed (3), and down to 24 when only that is (1).
  struct Case {
    int bpp;
    int depths;
    int seenBpp;
  } const cases[] = {
      {16, 3, 48}, {16, 1, 24}, {16, 8, 16}, {48, 2, 48}, {48, 1, 24}, {1, 4, 8}, {1, 1, 24}, {8, 1, 24},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: 16 bits with depths 3 reads 1603.
    SCOPED_TRACE(c.bpp * 100 + c.depths);
    HIMAGE source = Filled(8, 4, c.bpp, 0x40);
    ProbeElement e(c.depths);
    HIMAGE out = RunElement(e, source);
    ASSERT_NE(out, 0u);
    // One page means exactly one call of Process.
    ASSERT_EQ(e.seen.size(), 1u);
    EXPECT_EQ(e.seen[0].bpp, c.seenBpp);
    KIMDeleteImage(out);
    KIMDeleteImage(source);
  }
}

// A 48-bit page has 16 bits per sample, so the 8-bit mask must be widened to 16 for the element,
// and the mask handed back keeps that depth.
TEST_F(FilterTest, MasksMatchThePagesDepth) {
  HIMAGE source = Filled(8, 4, 48, 0x40);
  HIMAGE alpha = Filled(8, 4, 8, 0x80);
  ProbeElement e(2);
  HIMAGE mask = 0;
  HIMAGE out = RunElement(e, source, alpha, &mask);
  ASSERT_EQ(e.seen.size(), 1u);
  EXPECT_EQ(e.seen[0].maskBpp, 16);
  ASSERT_NE(mask, 0u);
  EXPECT_EQ(KIMbpp(mask), 16);
  for (HIMAGE image : {out, mask, alpha, source}) KIMDeleteImage(image);
}

TEST_F(FilterTest, PremultipliedElementsSeeTheAlphaApplied) {
  HIMAGE source = Filled(4, 2, 24, 200);
  // Fully transparent, so premultiplying turns every colour byte into 0.
  HIMAGE alpha = Filled(4, 2, 8, 0);
  ProbeElement e(1, true);
  HIMAGE out = RunElement(e, source, alpha);
  ASSERT_EQ(e.seen.size(), 1u);
  EXPECT_EQ(e.seen[0].firstByte, 0);  // 200 x 0 / 255
  EXPECT_EQ(KIMGetBits(source)[0], 200);  // the source itself is untouched
  // The same input without the request: the element must get the colours as they are, 200.
  ProbeElement plain(1, false);
  HIMAGE out2 = RunElement(plain, source, alpha);
  EXPECT_EQ(plain.seen[0].firstByte, 200);
  for (HIMAGE image : {out, out2, alpha, source}) KIMDeleteImage(image);
}

TEST_F(FilterTest, OnlyThePagesTheOptionNamesAreFiltered) {
  HIMAGE document = Filled(4, 4, 24, 0x10);
  // The added pages belong to the document from here on; deleting the document at the end is all
  // the cleanup they get.
  KimAddPage(document, Filled(4, 4, 24, 0x20), 1);
  KimAddPage(document, Filled(4, 4, 24, 0x30), 2);
  struct Case {
    int allPages;
    // Inverted pages read 0xEF, 0xDF and 0xCF for 0x10, 0x20 and 0x30; a page left alone keeps its
    // own value.
    int preview;
    std::vector<int> firstBytes;  // of the result's pages
  } const cases[] = {
      {1, 0, {0xEF, 0xDF, 0xCF}},
      {0, 0, {0xEF, 0x20, 0x30}},
      {1, 1, {0xEF, 0x20, 0x30}},  // a preview filters the first page only
  };
  for (const Case& c : cases) {
    // Must be stored before ApplyToImage, which takes the choice of pages from this setting.
    KbaSaveRegBOOLW(L"Preferences\\Filter", L"ApplyOnAllPages", c.allPages, 0);
    // A new file object for each case over the same document, whose pixels must stay unchanged for
    // the next case to start from 0x10, 0x20 and 0x30.
    CFilterFileObject file;
    file.InitFromImage(document, 0, nullptr, 0, 0, 1);
    ProbeElement e;
    ASSERT_EQ(e.ApplyToImage(&file, c.preview, nullptr, nullptr), 1);
    HIMAGE result = file.GetTarget();
    ASSERT_EQ(KimGetPageCount(result), 3);
    for (int page = 1; page <= 3; ++page)
      EXPECT_EQ(KIMGetBits(KimGetPage(result, page))[0], c.firstBytes[page - 1]) << page;
  }
  KIMDeleteImage(document);
}

TEST_F(FilterTest, ADisabledElementPassesItsInputThrough) {
  HIMAGE source = Filled(4, 4, 24, 0x55);
  CFilterFileObject file;
  file.InitFromImage(source, 0, L"/photos/a.jpg", 0, 0, 1);
  std::unique_ptr<CFilterBaseClass> format(CreateFilterElement(nullptr, L"Format"));
  format->SetInt(L"PFPalette", 100);
  format->SetEnabled(0);
  // Being disabled is not a failure: the call still returns 1.
  ASSERT_EQ(format->ApplyToImage(&file, 0, nullptr, nullptr), 1);
  EXPECT_EQ(KIMGetBits(file.GetTarget()), KIMGetBits(source));  // the same pixels, not a copy
  tagKbaFormatInfo info{};
  file.GetFormatInfo(&info);
  // The format and the output path must stay unset too, not only the pixels.
  EXPECT_EQ(info.format_id, 0u);
  EXPECT_TRUE(file.GetOutputPath().empty());
  // Same element, same file object: the flag alone makes the format 100 and the extension .png
  // appear.
  format->SetEnabled(1);
  ASSERT_EQ(format->ApplyToImage(&file, 0, nullptr, nullptr), 1);
  file.GetFormatInfo(&info);
  EXPECT_EQ(info.format_id, 100u);
  EXPECT_EQ(file.GetOutputPath(), L"/photos/a.png");
  KIMDeleteImage(source);
}

TEST_F(FilterTest, TheButtonEdgeIsAtMostHalfThePicture) {
  HIMAGE source = imageops_test::RandomPicture(50, 30, 24, 7);
  CFE_3DButton e;
  // 40 is more than half of either side of the 50 x 30 picture, so both edges are cut: 50 / 2 = 25
  // across and 30 / 2 = 15 down.
  e.SetInt(L"3DButtonWidth", 40);
  HIMAGE out = RunElement(e, source);
  ASSERT_NE(out, 0u);
  // Draws the border directly with the given edge sizes and compares all pixel bytes. The other
  // arguments have to agree with what the element uses when only its width is set.
  const auto drawn = [&](int width, int height) {
    HIMAGE expected = KimCreateImageEx(50, 30, 24, 0, 1);
    Border3DButton(source, expected, width, height, 50, 1, 0xFFFFFF, 0, nullptr, nullptr);
    const bool same = imageops_test::PixelBytes(expected) == imageops_test::PixelBytes(out);
    KIMDeleteImage(expected);
    return same;
  };
  EXPECT_TRUE(drawn(25, 15));
  // Shows that the comparison notices a different edge width, so the match above means something.
  EXPECT_FALSE(drawn(20, 15));
  KIMDeleteImage(out);
  KIMDeleteImage(source);
}

}  // namespace
