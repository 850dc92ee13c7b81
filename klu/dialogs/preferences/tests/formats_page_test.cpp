// SPDX-License-Identifier: GPL-3.0-or-later
// The formats page over the media services' real format table: a format's check committed
// under its name with the formats bit, a group switch checking or clearing its group alone and
// following the list, the list disabled while all files are listed, and the defaults.
#include "klu/dialogs/preferences/formats_page.h"

#include <map>
#include <vector>

#include "kba/media_formats.h"
#include "kba/media_context.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\Formats";
using P = CSetupFormatsPage;

class FormatsPageTest : public PreferencePageTest {
 protected:
  // Shows the page over a record that knows every format of the table.
  void SetUp() override {
    PreferencePageTest::SetUp();
    ASSERT_EQ(1, KdaInit());
  }
  void TearDown() override {
    PreferencePageTest::TearDown();
    KdaDone();
  }
  P& Show() {
    coordinator_->Load();
    std::vector<std::wstring> names;
    for (int i = 0; i < KdaFormatGetCount(); ++i) {
      DWORD kind = 0;
      if (const wchar_t* name = KdaFormatGetInfoW(i, &kind)) names.emplace_back(name);
    }
    coordinator_->SetFormatNames(names);
    return OpenOnRecord<P>();
  }
  CFormatsListBox& List() { return *static_cast<CFormatsListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(page_, P::kListId))); }
  const SFormatEntry& Entry(int row) { return *reinterpret_cast<const SFormatEntry*>(List().GetItemData(row)); }
  int Row(const wchar_t* name) {
    for (int i = 0; i < List().GetCount(); ++i) {
      if (Entry(i).text == name) return i;
    }
    return -1;
  }
  // Toggles a row as the user's click would, with the notice the list sends.
  void Toggle(int row) {
    List().SetCheck(row, List().GetCheck(row) ? 0 : 1);
    ::SendMessageW(page_, WM_COMMAND, kFormatsListClickId, 0);
  }
  std::map<DWORD, std::pair<int, int>> CheckedByGroup() {
    std::map<DWORD, std::pair<int, int>> groups;  // checked, all
    for (int i = 0; i < List().GetCount(); ++i) {
      auto& [checked, all] = groups[Entry(i).kind & 0xFF];
      checked += List().GetCheck(i);
      ++all;
    }
    return groups;
  }
};

TEST_F(FormatsPageTest, AFormatsCheckIsCommittedUnderItsName) {
  Show();
  ASSERT_GT(List().GetCount(), 10);
  const int jpeg = Row(L"JPG");
  ASSERT_GE(jpeg, 0);
  EXPECT_EQ(List().GetCheck(jpeg), 1);
  Toggle(jpeg);
  EXPECT_TRUE(Modified());
  EXPECT_FALSE(Checked(P::kGroupIds[0])) << "a raster format is off";
  Toggle(jpeg);
  EXPECT_FALSE(Modified());
  Toggle(jpeg);
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"JPG"), 0);
  EXPECT_EQ(coordinator_->GetFormatEnabled(L"JPG"), 0);
  EXPECT_NE(coordinator_->ChangeMask & OC_FORMATS, 0u);
}

TEST_F(FormatsPageTest, AGroupSwitchClearsItsGroupAloneAndShowsSetOnlyWhenAllAreChecked) {
  Show();
  const auto before = CheckedByGroup();
  ASSERT_TRUE(before.count(3)) << "the table has video formats";
  EXPECT_TRUE(Checked(P::kGroupIds[2]));
  Click(P::kGroupIds[2]);
  auto after = CheckedByGroup();
  EXPECT_EQ(after[3].first, 0);
  for (const DWORD group : {1u, 2u, 4u}) EXPECT_EQ(after[group], before.at(group)) << group;
  int video = -1;
  for (int i = 0; i < List().GetCount() && video < 0; ++i) {
    if ((Entry(i).kind & 0xFF) == 3) video = i;
  }
  Click(P::kGroupIds[2]);
  Toggle(video);
  EXPECT_FALSE(Checked(P::kGroupIds[2]));
  Toggle(video);
  EXPECT_TRUE(Checked(P::kGroupIds[2])) << "all video formats checked again";
}

TEST_F(FormatsPageTest, ListingAllFilesDisablesTheListKeepingItsChecksAndTheDefaultsRestoreAll) {
  KbaSaveRegIntW(kKey, L"DisplayFolders", 0, 0);
  Show();
  Click(P::kGroupIds[0]);
  Click(P::kAllFilesId);
  EXPECT_FALSE(Enabled(P::kListId));
  EXPECT_FALSE(Enabled(P::kGroupIds[0]));
  EXPECT_EQ(CheckedByGroup()[1].first, 0) << "the checks stay";
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"DisplayAllFiles"), 0);
  Defaults();
  EXPECT_TRUE(Enabled(P::kListId));
  EXPECT_TRUE(Checked(P::kFoldersId));
  EXPECT_TRUE(Checked(P::kTintId));
  for (const auto& [group, counts] : CheckedByGroup()) {
    if (group >= 1 && group <= 4) EXPECT_EQ(counts.first, counts.second) << group;
  }
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"DisplayAllFiles"), 1);
  EXPECT_EQ(StoredInt(kKey, L"DisplayFolders"), 1);
}

}  // namespace
