// SPDX-License-Identifier: GPL-3.0-or-later
// The gradual filter's presets combo: the five built-in presets on empty settings (and on a
// stored count of 0), stored presets read back in place of them, the older blend-mode value,
// a deletion that drops the last key, the selection cleared by a differing value, and the
// swatch each item shows.
#include "klu/editor/gradual_filter_presets_combo.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/registry.h"
#include "klu/editor/tests/editor_view_fixture.h"

namespace {

using editor_view_test::EditorViewFixture;

// Each test runs against a fresh combo that SetUp builds over the base fixture's window. Tests
// that write settings themselves call MakeCombo again, so what they then check comes from the
// stored settings and not from the earlier combo's memory.
class GradualFilterPresetsTest : public EditorViewFixture {
 protected:
  void SetUp() override {
    // Must come first: MakeCombo needs the inherited topWnd_ as the parent window.
    EditorViewFixture::SetUp();
    MakeCombo();
  }
  void MakeCombo() {
    // The assignment destroys the previous combo, so pointers or references into its presets end
    // here.
    combo_ = std::make_unique<CGradualFilterPresetsComboBox>();
    // A failed ASSERT leaves only MakeCombo; the calling test carries on.
    ASSERT_TRUE(combo_->Create(&topWnd_, 10194, 145, 300, theThemeManager.GetDialogFont()));
    // Presets stored earlier have to survive this call, since the tests below find them after
    // MakeCombo.
    combo_->ResetToDefaults();
    combo_->FillList(-1);
  }
  // Key numbers start at 1 while list indexes start at 0, so index 4 is stored under Preset5.
  static std::wstring Key(int n) { return L"GradualFilter\\Preset" + std::to_wstring(n); }

  std::unique_ptr<CGradualFilterPresetsComboBox> combo_;
};

struct Expected {
  const wchar_t* name;
  int colour, transition, transparency;
};

TEST_F(GradualFilterPresetsTest, EmptySettingsOrACountOfNoneShowTheFiveBuiltInPresets) {
  const Expected builtIn[] = {{L"Dark grey", 0, 50, 192},
                              {L"Grey", 0, 50, 128},
                              {L"Sunset", 19345, 35, 25},
                              {L"Blue sky", 11293184, 35, 90},
                              {L"Violet", 7418958, 50, 128}};
  // The first pass uses the combo from SetUp; the second stores a count and needs a new one to see
  // it.
  for (const bool storedNone : {false, true}) {
    SCOPED_TRACE(storedNone ? "a stored count of 0" : "empty settings");
    if (storedNone) {
      KbaSaveRegIntW(L"GradualFilter", L"PresetCount", 0, 0);
      MakeCombo();
    }
    ASSERT_EQ(combo_->Presets().size(), 5u);
    ASSERT_EQ(combo_->GetCount(), 5);
    EXPECT_EQ(combo_->GetSelectedIndex(), -1);
    for (int i = 0; i < 5; ++i) {
      GradualFilterPreset preset{};
      ASSERT_TRUE(combo_->GetPreset(i, preset));
      EXPECT_EQ(std::wstring(preset.name), builtIn[i].name);
      EXPECT_EQ(preset.colour, builtIn[i].colour);
      EXPECT_EQ(preset.transition, builtIn[i].transition);
      EXPECT_EQ(preset.transparency, builtIn[i].transparency);
      EXPECT_EQ(preset.blendMode, 2);
    }
  }
}

TEST_F(GradualFilterPresetsTest, SavedPresetsComeBackAndADeletionDropsTheLastKey) {
  // Longer than a name may be: 300 characters go in and 255 come back.
  const std::wstring longName(300, L'x');
  EXPECT_EQ(combo_->AddPreset(longName.c_str(), 0x123456, 77, 40, 5), 5);
  combo_->FillList(5);
  EXPECT_EQ(combo_->GetSelectedIndex(), 5);
  combo_->Save();
  // The index returned for the new preset was 5, so the count is 6: the built-in presets are
  // stored along with the added one.
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter", L"PresetCount", -1, -1, 100, 0), 6);
  MakeCombo();
  ASSERT_EQ(combo_->Presets().size(), 6u);
  const GradualFilterPreset& added = combo_->Presets()[5];
  EXPECT_EQ(std::wstring(added.name), longName.substr(0, 255));
  EXPECT_EQ(added.colour, 0x123456);
  EXPECT_EQ(added.transition, 77);
  EXPECT_EQ(added.transparency, 40);
  EXPECT_EQ(added.blendMode, 5);
  EXPECT_EQ(std::wstring(combo_->Presets()[2].name), L"Sunset");

  // Five stored presets; the last one deleted leaves four and no fifth key.
  combo_->FillList(5);
  // Deletion works on the selected item, which is why FillList selects the last one before each
  // call.
  combo_->DeleteSelected();
  combo_->Save();
  combo_->FillList(4);
  combo_->DeleteSelected();
  combo_->Save();
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter", L"PresetCount", -1, -1, 100, 0), 4);
  // The fallback text comes back only if the name is gone. The string has to be freed, so it is
  // compared as a copy first.
  wchar_t* gone = KbaLoadRegStringW(Key(5).c_str(), L"Name", L"(none)", 0);
  EXPECT_EQ(std::wstring(gone), L"(none)");
  KbaFreeLoadedStringW(gone);
  EXPECT_EQ(combo_->GetSelectedIndex(), -1);
  MakeCombo();
  EXPECT_EQ(combo_->Presets().size(), 4u);
}

TEST_F(GradualFilterPresetsTest, TheOlderBlendModeValueIsTheDefaultAndEmptyNamesAreSkipped) {
  KbaSaveRegIntW(L"GradualFilter", L"PresetCount", 4, 0);
  KbaSaveRegStringW(Key(1).c_str(), L"Name", L"Old", 0);
  KbaSaveRegIntW(Key(1).c_str(), L"BlendMode", 7, 0);
  KbaSaveRegStringW(Key(2).c_str(), L"Name", L"Neither", 0);
  KbaSaveRegStringW(Key(3).c_str(), L"Name", L"Both", 0);
  KbaSaveRegIntW(Key(3).c_str(), L"BlendMode", 7, 0);
  KbaSaveRegIntW(Key(3).c_str(), L"ImageBlendMode", 9, 0);
  // Preset 4 has no key: an empty name, skipped.
  MakeCombo();
  // The skipped preset leaves no gap; indexes 0 to 2 are keys 1 to 3. With both values stored,
  // ImageBlendMode (9) wins over BlendMode (7); with neither, the mode is 2.
  ASSERT_EQ(combo_->Presets().size(), 3u);
  EXPECT_EQ(combo_->Presets()[0].blendMode, 7);
  EXPECT_EQ(combo_->Presets()[1].blendMode, 2);
  EXPECT_EQ(combo_->Presets()[2].blendMode, 9);
  EXPECT_EQ(combo_->Presets()[1].transition, 50);
  EXPECT_EQ(combo_->Presets()[1].transparency, 128);
  EXPECT_EQ(combo_->Presets()[1].colour, 0);
}

TEST_F(GradualFilterPresetsTest, ADifferentValueClearsTheSelectionAndTheSameKeepsIt) {
  using C = CGradualFilterPresetsComboBox;
  // The sunset preset: colour 19345, band 35, transparency 25 (opacity 90), blend mode 2.
  struct Case {
    int property, value;
    bool kept;
  };
  // Opacity has to be compared as opacity: transparency 25 gives 90, but 90 converts back to 26,
  // so comparing transparencies would wrongly clear the selection.
  const Case cases[] = {{C::kColour, 19345, true},  {C::kColour, 19346, false}, {C::kTransition, 35, true},
                        {C::kTransition, 36, false}, {C::kOpacity, 90, true},    {C::kOpacity, 91, false},
                        {C::kBlendMode, 2, true},    {C::kBlendMode, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "property " << c.property << " value " << c.value);
    // Selects the sunset preset again, as the case before may have cleared the selection.
    combo_->FillList(2);
    combo_->DeselectIfDifferent(c.property, c.value);
    EXPECT_EQ(combo_->GetSelectedIndex(), c.kept ? 2 : -1);
  }
}

TEST_F(GradualFilterPresetsTest, TheSwatchFadesTheColourToWhiteInsideABlackFrame) {
  GradualFilterPreset preset{};
  preset.colour = 19345;  // red 145, green 75, blue 0
  preset.transition = 50;
  preset.transparency = 25;
  // The frame takes one row at each end: n = 20 inner rows, of which d = 10 fade, with t = 5 plain
  // rows above them.
  const int w = 12, h = 22, n = h - 2, d = n * 50 / 100, t = (n - d) / 2;
  const std::vector<uint8_t> swatch = GradualPresetSwatch(preset, w, h);
  ASSERT_EQ(swatch.size(), static_cast<size_t>(w * h * 3));
  // Three bytes a pixel, rows from the top without padding, in the order blue, green, red.
  const auto at = [&](int x, int y, int c) { return static_cast<int>(swatch[(static_cast<size_t>(y) * w + x) * 3 + c]); };
  for (int x = 0; x < w; ++x) EXPECT_EQ(at(x, 0, 0) + at(x, 0, 1) + at(x, 0, 2) + at(x, h - 1, 2), 0);
  for (int y = 0; y < h; ++y) EXPECT_EQ(at(0, y, 2) + at(w - 1, y, 1), 0);
  // m is the weight of white out of 256. For red 145 and m = 25 this gives (6375 + 33495) / 256 =
  // 155.
  const auto expect = [&](int m, int channel) { return (m * 255 + (256 - m) * channel) / 256; };
  for (int i = 0; i < n; ++i) {
    // The weight stays at 25 for rows 0 to 4, climbs from 25 at row 5 to 233 at row 14, and is 255
    // from row 15.
    const int m = i < t ? 25 : i < t + d ? 256 - (256 - 25) * (t + d - i) / d : 255;
    SCOPED_TRACE(i);
    EXPECT_EQ(at(3, i + 1, 2), expect(m, 145));
    EXPECT_EQ(at(3, i + 1, 1), expect(m, 75));
    EXPECT_EQ(at(3, i + 1, 0), expect(m, 0));
  }
  // The weight ends at 255, not 256, so red is (65025 + 145) / 256 = 254 and full white is not
  // reached.
  EXPECT_EQ(at(5, h - 2, 2), 254) << "white at the bottom";
}

}  // namespace
