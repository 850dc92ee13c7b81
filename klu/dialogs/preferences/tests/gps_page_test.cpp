// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS page: the map templates and the mark's action from the record, the templates
// compared without regard to case, the second template shown without a stored language, the
// built-in templates offered once however often the page opens, and the defaults.
#include "klu/dialogs/preferences/gps_page.h"

#include "klu/dialogs/preferences/tests/one_page_sheet.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\General";
using P = CSetupGPSPage;
using GpsPageTest = PreferencePageTest;

TEST_F(GpsPageTest, TheValuesCommitWhenTheyDifferIgnoringCase) {
  // The values are saved before Open because Open loads the record from the registry; saved later,
  // they would not reach the page.
  KbaSaveRegStringW(kKey, L"GPSLink", L"maps.example.net/?q={CAM_LATITUDE#F:D}", 0);
  KbaSaveRegIntW(kKey, L"GPSViewer", 1, 0);
    Open<P>();
  EXPECT_EQ(Text(P::kMapLinkId), L"maps.example.net/?q={CAM_LATITUDE#F:D}");
  EXPECT_TRUE(Checked(P::kWebMapId));
  // Only the case of "maps" and "q" differs from the stored template, so the page must not count
  // as modified.
  Type(P::kMapLinkId, L"MAPS.example.net/?Q={CAM_LATITUDE#F:D}");
  EXPECT_FALSE(Modified());
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"map template", [&] { Type(P::kMapLinkId, L"maps.example.com/{CAM_LONGITUDE#F:D}"); }},
      {"second template", [&] { Type(P::kSecondLinkId, L"mapy.example.cz/{CAM_LATITUDE#F:D}"); }},
      {"action", [&] { Click(P::kMapDialogId); }},
  };
  // Each change is applied before the next one is made, so a modified page in a round is due to
  // that round's control alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_TRUE(Modified());
    Apply();
    EXPECT_FALSE(Modified());
  }
  EXPECT_EQ(StoredText(kKey, L"GPSLink"), L"maps.example.com/{CAM_LONGITUDE#F:D}");
  EXPECT_EQ(StoredText(kKey, L"MisysLink"), L"mapy.example.cz/{CAM_LATITUDE#F:D}");
  EXPECT_EQ(StoredInt(kKey, L"GPSViewer"), 0);
}

TEST_F(GpsPageTest, TheSecondTemplateIsOfferedOnlyToCzechUsers) {
  EXPECT_TRUE(P::OffersSecondLink("cz"));
  EXPECT_FALSE(P::OffersSecondLink("ENU"));
  EXPECT_FALSE(P::OffersSecondLink(""));
    // The settings were cleared in SetUp and no language is stored here, so the page works with
    // its fallback.
    Open<P>();
  EXPECT_TRUE(Visible(P::kSecondLinkId)) << "no language entry counts as Czech";
  EXPECT_TRUE(Visible(P::kSecondLabelId));
}

TEST_F(GpsPageTest, TheDefaultTemplateIsOfferedOnceAndTheDefaultsRestoreIt) {
  // The first round ends by storing another template, so the second opens with a stored template
  // that is not the built-in one. The built-in one must still be in the list exactly once, neither
  // lost nor added again.
  for (int round = 0; round < 2; ++round) {
        Open<P>();
    int defaults = 0;
    for (int i = 0; i < ComboCount(P::kMapLinkId); ++i) {
      wchar_t entry[512] = {};
      ::SendDlgItemMessageW(page_, P::kMapLinkId, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
      // The comparison adds 1 for each equal entry and 0 for the others.
      defaults += std::wstring(entry) == kDefaultGPSLink;
    }
    EXPECT_EQ(defaults, 1) << "round " << round;
    Type(P::kMapLinkId, L"maps.example.com/x");
    Apply();
  }
    Open<P>();
  // The second template and the action are moved away from their defaults, and the map template is
  // still the one applied in the loop, so the defaults have all three to reset.
  Type(P::kSecondLinkId, L"second");
  Click(P::kWebMapId);
  Defaults();
  EXPECT_EQ(Text(P::kMapLinkId), kDefaultGPSLink);
  EXPECT_EQ(Text(P::kSecondLinkId), L"");
  EXPECT_TRUE(Checked(P::kMapDialogId));
  // The defaults are shown but not yet applied, and the record still holds "maps.example.com/x",
  // so the page differs from it.
  EXPECT_TRUE(Modified());
}

}  // namespace
