// SPDX-License-Identifier: GPL-3.0-or-later
// The page contract of the preferences sheet, once for all pages: values read when a page is
// made, modified while a control differs, only changed values committed on OK and Apply with
// their change bits, the options message only when bits were raised, the defaults button
// answered by the active page without committing, a page never shown left untouched, and the
// page the sheet opens on and remembers.
#include "klu/dialogs/preferences/tests/sheet_fixture.h"

#include "klu/dialogs/preferences/appearance_page.h"
#include "klu/dialogs/preferences/general_page.h"
#include "klu/dialogs/preferences/misc_page.h"

namespace {

constexpr wchar_t kBlowouts[] = L"Preferences\\Blowouts";
constexpr wchar_t kGeneral[] = L"Preferences\\General";
constexpr int kBeepId = 22429, kDecolorizeId = 22292, kFullScreenId = 22433;

class SetupSheetTest : public SheetFixture {
 protected:
  int IndexOf(CSetupSheet& sheet, UINT templateId) { return sheet.GetPageIndex(sheet.FindPage(templateId)); }
};

TEST_F(SetupSheetTest, APageIsModifiedWhileItDiffersAndCommitsOnlyWhatChanged) {
  coordinator_->SetFileOperationBeep(FALSE);
  coordinator_->ClearChanges();
  bool shownBeep = true, modifiedByClick = false, modifiedAfterUndo = true, modifiedAfterApply = true;
  EXPECT_EQ(IDOK, Run(CSetupMiscPage::kTemplate, [&](CSetupSheet& sheet) {
              const HWND page = ActivePage(sheet);
              shownBeep = ::IsDlgButtonChecked(page, kBeepId) == BST_CHECKED;
              Click(page, kBeepId);
              modifiedByClick = ApplyEnabled(sheet);
              Click(page, kBeepId);
              modifiedAfterUndo = ApplyEnabled(sheet);
              Click(page, kBeepId);
              // The beep raises no change bit: saved, but no window is told.
              Press(sheet, ID_APPLY_NOW);
              modifiedAfterApply = ApplyEnabled(sheet);
              EXPECT_TRUE(told_.empty());
              EXPECT_EQ(Stored(kGeneral, L"FileOperationBeep"), 1);
              // The decolorize switch raises its bit: the windows are told once, with it.
              Click(page, kDecolorizeId);
              Press(sheet, ID_APPLY_NOW);
              ASSERT_EQ(told_.size(), 1u);
              EXPECT_EQ(told_[0].first, OC_BLOWOUTS);
              EXPECT_EQ(Stored(kBlowouts, L"Decolorize"), 0);
              // A change back and Apply: saved and told again.
              Click(page, kDecolorizeId);
              Press(sheet, ID_APPLY_NOW);
              EXPECT_EQ(Stored(kBlowouts, L"Decolorize"), 1);
              EXPECT_EQ(told_.size(), 2u);
              Press(sheet, IDOK);
            }));
  EXPECT_FALSE(shownBeep) << "the page shows the record's value";
  EXPECT_TRUE(modifiedByClick);
  EXPECT_FALSE(modifiedAfterUndo) << "back at the starting value";
  EXPECT_FALSE(modifiedAfterApply) << "the applied values are the new start";
  EXPECT_TRUE(coordinator_->GetFileOperationBeep());
  EXPECT_TRUE(coordinator_->GetBlowoutsDecolorize());
  EXPECT_EQ(told_.size(), 2u) << "OK after Apply commits nothing new and tells nobody";
}

TEST_F(SetupSheetTest, DefaultsFillTheActivePageWithoutCommittingAndCancelKeepsTheRecord) {
  coordinator_->SetFSPreview(TRUE);
  coordinator_->SetBlowoutsDecolorize(FALSE);
  coordinator_->ClearChanges();
  bool fullScreen = true, decolorize = false, modified = false;
  EXPECT_EQ(IDCANCEL, Run(CSetupMiscPage::kTemplate, [&](CSetupSheet& sheet) {
              Press(sheet, CSetupSheet::kDefaultsId);
              const HWND page = ActivePage(sheet);
              fullScreen = ::IsDlgButtonChecked(page, kFullScreenId) == BST_CHECKED;
              decolorize = ::IsDlgButtonChecked(page, kDecolorizeId) == BST_CHECKED;
              modified = ApplyEnabled(sheet);
              Press(sheet, IDCANCEL);
            }));
  EXPECT_FALSE(fullScreen) << "the defaults turn the full-screen preview off";
  EXPECT_TRUE(decolorize);
  EXPECT_TRUE(modified);
  EXPECT_TRUE(coordinator_->GetFSPreview());
  EXPECT_FALSE(coordinator_->GetBlowoutsDecolorize());
  EXPECT_TRUE(told_.empty());
}

TEST_F(SetupSheetTest, APageNeverShownLeavesTheRecordAlone) {
  coordinator_->SetDefaultJPEGQuality(77);
  coordinator_->SetImageQuality(2);
  coordinator_->ClearChanges();
  EXPECT_EQ(IDOK, Run(CSetupMiscPage::kTemplate, [&](CSetupSheet& sheet) {
              EXPECT_EQ(sheet.FindPage(CSetupGeneralPage::kTemplate)->m_hWnd, nullptr);
              Click(ActivePage(sheet), kBeepId);
              Press(sheet, IDOK);
            }));
  EXPECT_EQ(coordinator_->GetDefaultJPEGQuality(), 77);
  EXPECT_EQ(coordinator_->GetImageQuality(), 2);
  EXPECT_EQ(Stored(kGeneral, L"ImageQuality"), 2);
}

TEST_F(SetupSheetTest, TheSheetOpensAtTheRequestedOrTheRememberedPageAndRemembersMoves) {
  KbaSaveRegIntW(CSetupSheet::kRegistryKey, CSetupSheet::kActivePageValue, 2, 0);
  int misc = -1, general = -1, opened = -1, listed = -1;
  std::wstring caption;
  // At a requested page, closing without moving keeps the remembered index.
  Run(CSetupMiscPage::kTemplate, [&](CSetupSheet& sheet) {
    misc = IndexOf(sheet, CSetupMiscPage::kTemplate);
    opened = sheet.GetActiveIndex();
    Press(sheet, IDCANCEL);
  });
  EXPECT_EQ(opened, misc);
  EXPECT_EQ(Stored(CSetupSheet::kRegistryKey, CSetupSheet::kActivePageValue), 2);
  // From the main frame it opens at the remembered page; any close writes where it stood.
  Run(0, [&](CSetupSheet& sheet) {
    opened = sheet.GetActiveIndex();
    general = IndexOf(sheet, CSetupGeneralPage::kTemplate);
    ChooseRow(sheet, general);
    listed = sheet.GetActiveIndex();
    wchar_t text[64] = {};
    for (HWND child = ::GetWindow(sheet.m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      ::GetWindowTextW(child, text, 64);
      if (std::wstring(text) == L"General" && ::GetDlgCtrlID(child) == 0) caption = text;
    }
    Press(sheet, IDCANCEL);
  });
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(listed, general) << "the list's row chose the page";
  EXPECT_EQ(caption, L"General") << "the caption band shows the page's caption";
  EXPECT_EQ(Stored(CSetupSheet::kRegistryKey, CSetupSheet::kActivePageValue), general);
  // Moving away from a requested page is remembered too.
  Run(CSetupMiscPage::kTemplate, [&](CSetupSheet& sheet) {
    ChooseRow(sheet, 0);
    Press(sheet, IDOK);
  });
  EXPECT_EQ(Stored(CSetupSheet::kRegistryKey, CSetupSheet::kActivePageValue), 0);
}

// The arrow keys go to the page list from the start, not to a list of the page (such as the
// appearance page's colour themes): Down shows the next page.
TEST_F(SetupSheetTest, TheSheetOpensWithTheKeyboardOnThePageList) {
  bool listFocused = false;
  int skin = -1, pageAfter = -1;
  Run(CSetupSkinPage::kTemplate, [&](CSetupSheet& sheet) {
    skin = IndexOf(sheet, CSetupSkinPage::kTemplate);
    const HWND focus = ::GetFocus();
    listFocused = focus == ::GetDlgItem(sheet.m_hWnd, CSetupSheet::kPageListId);
    // Through the sheet's message loop, as a key pressed reaches the window with the keyboard.
    ::PostMessageW(focus, WM_KEYDOWN, VK_DOWN, 0);
    host::WhenIdle([&] {
      pageAfter = sheet.GetActiveIndex();
      Press(sheet, IDCANCEL);
    });
  });
  EXPECT_TRUE(listFocused) << "the page list has the keyboard";
  EXPECT_EQ(pageAfter, skin + 1) << "Down showed the next page";
}

TEST_F(SetupSheetTest, TheSheetShowsItsOwnButtonsAndAListOfEveryPage) {
  std::vector<std::wstring> rows;
  int pages = 0;
  std::wstring defaults;
  bool tabsHidden = false;
  Run(0, [&](CSetupSheet& sheet) {
    auto* list = dynamic_cast<CPreferencesList*>(CWnd::FromHandlePermanent(::GetDlgItem(sheet.m_hWnd, CSetupSheet::kPageListId)));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetItemCount(); ++i) rows.emplace_back(list->GetItem(i)->file->GetString());
    pages = sheet.GetPageCount();
    wchar_t text[64] = {};
    ::GetDlgItemTextW(sheet.m_hWnd, CSetupSheet::kDefaultsId, text, 64);
    defaults = text;
    tabsHidden = !::IsWindowVisible(reinterpret_cast<HWND>(::SendMessageW(sheet.m_hWnd, PSM_GETTABCONTROL, 0, 0)));
    Press(sheet, IDCANCEL);
  });
  EXPECT_EQ(rows.size(), static_cast<size_t>(pages)) << "one row a page";
  EXPECT_NE(std::find(rows.begin(), rows.end(), L"Miscellaneous"), rows.end()) << "the page's caption";
  EXPECT_EQ(defaults, LoadText(39200));
  EXPECT_TRUE(tabsHidden);
}

}  // namespace
