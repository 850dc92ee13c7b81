// SPDX-License-Identifier: GPL-3.0-or-later
// The colour labels page: the nine labels of the library's table, the built-in sets, a name
// cleared leaving no gap in the stored labels, a colour alone committed, and the defaults.
#include "klu/dialogs/preferences/colour_labels_page.h"

#include "klu/dialogs/preferences/tests/one_page_sheet.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\Info";
using P = CSetupLabelsPage;
using ColourLabelsPageTest = PreferencePageTest;

std::wstring StoredName(int n) { return StoredText(kKey, (L"Label" + std::to_wstring(n)).c_str()); }
int StoredColour(int n) { return StoredInt(kKey, (L"LabelColor" + std::to_wstring(n)).c_str()); }

TEST_F(ColourLabelsPageTest, SetALeavesFourEmptyLabelsAndStoresFive) {
    Open<P>();
  Choose(P::kSetListId, P::kFirstBuiltInSet);
  EXPECT_EQ(Text(P::kFirstNameId), L"Red");
  EXPECT_EQ(Text(P::kFirstNameId + 4), L"Purple");
  for (int n = 5; n < P::kLabels; ++n) EXPECT_EQ(Text(P::kFirstNameId + n), L"") << n;
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"LabelsValid"), 5);
  EXPECT_EQ(StoredName(1), L"Yellow");
  EXPECT_EQ(StoredColour(1), static_cast<int>(RGB(223, 221, 29)));
  EXPECT_NE(options_->ChangeMask & OC_LABELS, 0u);
}

TEST_F(ColourLabelsPageTest, AClearedNameMovesTheLaterLabelsUpAndSwitchesToCustom) {
    Open<P>();
  Choose(P::kSetListId, P::kFirstBuiltInSet + 1);
  Apply();
    Open<P>();
  EXPECT_EQ(Text(P::kFirstNameId + 1), L"Second");
  Type(P::kFirstNameId + 1, L"");
  EXPECT_EQ(Chosen(P::kSetListId), P::kCustomSet);
  EXPECT_TRUE(Modified());
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"LabelsValid"), 4);
  EXPECT_EQ(StoredName(0), L"Select");
  EXPECT_EQ(StoredName(1), L"Approved");
  EXPECT_EQ(StoredName(3), L"To Do");
}

TEST_F(ColourLabelsPageTest, AColourAloneIsCommittedAndTheDefaultsBringTheLibrarysTable) {
    Open<P>();
  auto* button = static_cast<CButtonColor*>(CWnd::FromHandlePermanent(::GetDlgItem(page_, P::kFirstColorId + 2)));
  ASSERT_NE(button, nullptr);
  button->SetColor(RGB(1, 2, 3));
  Apply();
  EXPECT_EQ(StoredColour(2), static_cast<int>(RGB(1, 2, 3)));
  Choose(P::kSetListId, P::kFirstBuiltInSet + 2);
  Defaults();
  sLabelInfo table[kInfoMaxLabels]{};
  int count = kInfoMaxLabels;
  ASSERT_TRUE(KimInfoGetDefaultLabelInfo(&count, table));
  EXPECT_EQ(Chosen(P::kSetListId), P::kLibrarySet);
  EXPECT_EQ(Text(P::kFirstNameId), table[0].name);
  EXPECT_TRUE(Modified());
}

}  // namespace
