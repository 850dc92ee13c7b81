// SPDX-License-Identifier: GPL-3.0-or-later
// The RAW page: its values from the record and their registry values, the three that reach the
// RAW loaders with their change bit, the converter path compared without regard to case and
// left empty on this system, the hidden setting and the defaults.
#include "klu/dialogs/preferences/raw_page.h"

#include "kba/kim_settings.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\RAW";
using P = CSetupRawPage;
using RawPageTest = PreferencePageTest;

TEST_F(RawPageTest, EachValueCommitsAloneWithTheChangeBitAndTheLoadersSetting) {
  // The table lists boxes only. raisesRaw tells whether the commit must set OC_RAW, and loader
  // reads the setting back from the RAW loaders, or is null where there is none to check.
  const struct {
    const char* name;
    int id;
    const wchar_t* value;
    int stored;  // after the change
    bool raisesRaw;
    int (*loader)();
  } cases[] = {
      {"large thumbnails", P::kLargeThumbId, L"UseLargeThumb", 0, true, KimRawGetUseLargeThumb},
      {"automatic white balance", P::kAutoWBId, L"UseAutoWB", 1, true, KimRawGetUseAutoWB},
      {"DNG demosaic", P::kDemosaicId, L"UseDNGDemosaic", 0, false, nullptr},
      {"JPEG in the converter", P::kJpgInKdrkId, L"JPGinKdrk", 1, false, nullptr},
      {"close after saving", P::kAutoCloseId, L"AutoCloseRAW", 0, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the page opens, so that each case starts from the defaults and not from
    // what the previous case saved.
    ClearSettings();
        Open<P>();
    // A click inverts the box, so its default is the opposite of the value expected afterwards: a
    // case that stores 0 must start checked.
    EXPECT_EQ(Checked(c.id), c.stored == 0) << "the default";
    Click(c.id);
    EXPECT_TRUE(Modified());
    Apply();
    EXPECT_EQ(StoredInt(kKey, c.value), c.stored);
    // Only OC_RAW is looked at, so other bits do not matter.
    EXPECT_EQ((coordinator_->ChangeMask & OC_RAW) != 0, c.raisesRaw);
    if (c.loader) EXPECT_EQ(c.loader(), c.stored);
  }
}

TEST_F(RawPageTest, TheInterpolationFallsBackToTheOldSwitchAndReachesTheLoaders) {
  // Only the old switch is saved and Interpolation is left out. The page then shows entry 1, where
  // its own default would be entry 3.
  KbaSaveRegIntW(kKey, L"HQInterpolate", 1, 0);
    Open<P>();
  EXPECT_EQ(Chosen(P::kInterpolationId), 1);
  Choose(P::kInterpolationId, 2);
  EXPECT_TRUE(Modified());
  Apply();
  // The choice is saved under the new name, and the loaders receive the same number.
  EXPECT_EQ(StoredInt(kKey, L"Interpolation"), 2);
  EXPECT_EQ(KimRawGetInterpolation(), 2);
  EXPECT_NE(coordinator_->ChangeMask & OC_RAW, 0u);
}

TEST_F(RawPageTest, TheConverterPathComparesWithoutCaseAndStartsEmptyWithoutAConverter) {
    Open<P>();
  EXPECT_EQ(Text(P::kConverterId), L"") << "no converter on this system";
  coordinator_->SetDngConverterPath(L"/opt/Converter/dng");
    // Opens the page on the record as it stands, with the path just set in it.
    OpenOnRecord<P>();
  EXPECT_EQ(Text(P::kConverterId), L"/opt/Converter/dng");
  Type(P::kConverterId, L"/OPT/converter/DNG");
  EXPECT_FALSE(Modified()) << "another case is no change";
  // A path that differs in more than case, so this one has to reach the record.
  Type(P::kConverterId, L"/opt/other");
  EXPECT_TRUE(Modified());
  Apply();
  EXPECT_STREQ(coordinator_->GetDngConverterPath(), L"/opt/other");
}

TEST_F(RawPageTest, TheHiddenSettingShowsOnlyWithAllSettingsAndCountsAsAChange) {
  for (const int all : {0, 1}) {
    SCOPED_TRACE(all);
    KbaSaveRegIntW(L"", L"ShowAllSettings", all, 0);
        Open<P>();
    EXPECT_EQ(Visible(P::kHiddenSettingId), all == 1);
    // The click reaches the box even while it is not shown, so both passes can check that it
    // counts as a change.
    Click(P::kHiddenSettingId);
    EXPECT_TRUE(Modified());
    Defaults();
    EXPECT_TRUE(Checked(P::kHiddenSettingId)) << "the defaults keep the hidden setting";
    // The defaults leave this box changed, so the page still has something to apply.
    EXPECT_TRUE(Modified());
  }
}

TEST_F(RawPageTest, TheDefaultsFillEveryControlAndMarkOnlyARealChange) {
  // Entry 3 is also the default, so the first press of the defaults finds nothing to change.
  KbaSaveRegIntW(kKey, L"Interpolation", 3, 0);
    Open<P>();
  Defaults();
  EXPECT_FALSE(Modified()) << "every value was already at its default";
  Click(P::kAutoWBId);
  Choose(P::kInterpolationId, 0);
  Click(P::kLargeThumbId);
  Type(P::kConverterId, L"/opt/dng");
  EXPECT_TRUE(Modified());
  Defaults();
  EXPECT_TRUE(Checked(P::kLargeThumbId));
  EXPECT_FALSE(Checked(P::kAutoWBId));
  EXPECT_EQ(Chosen(P::kInterpolationId), 3);
  EXPECT_EQ(Text(P::kConverterId), L"");
  EXPECT_TRUE(Checked(P::kDemosaicId));
  EXPECT_FALSE(Checked(P::kJpgInKdrkId));
  EXPECT_TRUE(Checked(P::kAutoCloseId));
  // The page compares its values with the record again instead of remembering that something was
  // touched, so going back to the starting values clears the change.
  EXPECT_FALSE(Modified());
}

}  // namespace
