// SPDX-License-Identifier: GPL-3.0-or-later
// The batch filter page: each switch read from the record and its registry value, modified
// while it differs from its start, committed alone; the defaults written only where they differ.
#include "klu/dialogs/preferences/batch_filter_page.h"

#include "klu/dialogs/preferences/tests/one_page_sheet.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\Filter";

const struct {
  int id;
  const wchar_t* value;
  BOOL byDefault;
} kSwitches[] = {
    {22355, L"ResetCounterChange", 1}, {22354, L"ResetCounter", 0},     {22352, L"EditorSave24", 0},
    {22350, L"ApplyOnAllPages", 1},    {22353, L"SaveLastUsedPreset", 1}, {22356, L"ShowFullPath", 0},
    {22349, L"AllowNameCollision", 0}, {22351, L"AllowMassRenameAll", 0},
};

using BatchFilterPageTest = PreferencePageTest;

TEST_F(BatchFilterPageTest, EachSwitchStartsFromItsValueAndCommitsAlone) {
  for (const auto& s : kSwitches) {
    SCOPED_TRACE(s.value);
    ClearSettings();
    KbaSaveRegIntW(kKey, s.value, s.byDefault ? 0 : 7, 0);
        Open<CSetupFilterPage>();
    EXPECT_EQ(Checked(s.id), !s.byDefault) << "a stored value other than 0 or 1 reads as on";
    EXPECT_FALSE(Modified());
    Click(s.id);
    EXPECT_TRUE(Modified());
    Click(s.id);
    EXPECT_FALSE(Modified()) << "back at its start";
    Click(s.id);
    KbaDeleteRegKeyW(nullptr, kKey);
    Apply();
    EXPECT_FALSE(Modified());
    EXPECT_EQ(StoredInt(kKey, s.value), s.byDefault ? 1 : 0);
  }
}

TEST_F(BatchFilterPageTest, DefaultsFollowedByOkWriteOnlyTheSwitchesThatDiffered) {
  KbaSaveRegIntW(kKey, L"ResetCounter", 1, 0);
  KbaSaveRegIntW(kKey, L"ApplyOnAllPages", 0, 0);
    Open<CSetupFilterPage>();
  // Another writer changes a switch the page leaves alone; the commit must not put it back.
  coordinator_->SetAllowNameCollision(TRUE);
  Defaults();
  EXPECT_TRUE(Modified());
  for (const auto& s : kSwitches) EXPECT_EQ(Checked(s.id), s.byDefault != 0) << s.value;
  Apply();
  EXPECT_FALSE(coordinator_->GetResetCounter());
  EXPECT_TRUE(coordinator_->GetApplyOnAllPages());
  EXPECT_TRUE(coordinator_->GetAllowNameCollision()) << "unchanged on the page, so not written";
}

}  // namespace
