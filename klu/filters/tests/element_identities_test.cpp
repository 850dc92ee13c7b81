// SPDX-License-Identifier: GPL-3.0-or-later
// Settings that change nothing give the page back exactly, through the real page loop, at every
// depth an element takes: the defaults of the corrections, strengths of 0, a zero rotation, an
// empty text, a missing watermark picture, a shader the platform cannot run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/filters/tests/element_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using namespace element_test;

struct IdentityCase {
  const wchar_t* uid;
  std::vector<Setting> settings;
};

class ElementIdentities : public StartedLibrary {};

TEST_F(ElementIdentities, NeutralSettingsGiveThePageBack) {
  const std::vector<IdentityCase> cases = {
      {L"Color", {}},
      {L"Curves", {}},
      {L"Levels", {}},
      {L"MixChannels", {}},
      {L"Negative", {{L"Negative", 0}}},
      {L"Temperature", {{L"Mode", 2}}},
      {L"Temperature", {{L"Mode", 1}}},
      {L"Enhancement", {{L"Strength", 0}}},
      {L"ChromAberr", {}},
      {L"ColorShift", {}},
      {L"Vignetting", {{L"Strength", 0}}},
      {L"Convolve", {}},
      {L"Blur", {{L"Blur", 0}}},
      {L"FadeBorder", {{L"FadeBorderLeft", 0}}},
      {L"Rotate", {}},
      {L"HLSL", {}},
      {L"Pixelize", {{L"PixelizeWidth", 1}}},
      {L"Explosion", {{L"ExplosionShift", 0}}},
      {L"Oilify", {{L"OilifyMaskSize", 1}}},
      {L"Canvas", {{L"Relative", 1}, {L"Width", 0}, {L"Height", 0}}},
      {L"Crop", {{L"Width", 5000}, {L"Height", 5000}}},
      {L"Border", {}},
      {L"QuickFix", {{L"Fix", 0}}},
      {L"Overlay", {{L"PIImage", L"/nonexistent/watermark.png"}}},
      {L"Text", {{L"OverlayText", L""}}},
      {L"Distort", {}},
      {L"SoftFocus", {}},
  };
  for (const int bits : {24, 48}) {
    const Image page(imageops_test::RandomPicture(37, 23, bits, 11));
    for (const IdentityCase& c : cases) {
      const auto element = Element(c.uid, c.settings);
      ASSERT_TRUE(element) << std::wstring(c.uid);
      if (bits == 48 && !(element->GetSupportedDepths() & 2)) continue;
      const Image result(RunElement(*element, page.Get()));
      ASSERT_TRUE(result.Get()) << std::wstring(c.uid) << " " << bits;
      EXPECT_EQ(LargestDifference(result.Get(), page.Get()), 0) << std::wstring(c.uid) << " " << bits;
    }
  }
}

}  // namespace
