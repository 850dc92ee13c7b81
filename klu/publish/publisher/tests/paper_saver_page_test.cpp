// SPDX-License-Identifier: GPL-3.0-or-later
// The paper saver page in the print publisher wizard on the headless host: lists of sizes and
// the sheets or the "does not fit" notice each gives, the sizes Add refuses and takes turned,
// the ready-made list following the fields in millimetres and inches, and the question on Next
// when there are fewer prints than photos, and a preview that fits a whole sheet.
#include "klu/publish/publisher/paper_saver_page.h"

#include "klu/editor/tests/message_box_answer.h"
#include "klu/publish/publisher/tests/placement_pages_fixture.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"

namespace {

class PaperSaverPageTest : public PlacementPagesTest {
 protected:
  // The cast gives null when the second Next did not arrive at this page, so each test asserts the
  // result before using it.
  static CPublishPaperSaver* GoToPaperSaver(CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    wizard.PressButton(PSBTN_NEXT);
    return dynamic_cast<CPublishPaperSaver*>(wizard.GetActivePage());
  }
  // The first UpdateData reads the controls into the members. Without it the second one, which
  // writes every bound field, could put old values back over fields not set here, such as the
  // spacing.
  static void Fields(CPublishPaperSaver& page, float width, float height, int count) {
    page.UpdateData(TRUE);
    page.width = width, page.height = height, page.count = count;
    page.UpdateData(FALSE);
  }
  // SendMessage returns only after the page has handled the click, so the result can be checked at
  // once.
  static void Press(CPublishPaperSaver& page, int id) {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
  }
  static bool Shown(CPublishPaperSaver& page, int id) { return ::IsWindowVisible(page.GetDlgItem(id)->m_hWnd); }
  static bool NextEnabled(CPublishWizard& wizard) { return ::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT)); }
  // The arguments are the printable area in thousandths of a millimetre; the 10 mm borders are
  // added outside it, so 100000 x 200000 makes a sheet of 120000 x 220000.
  static PageFormat Sheet(int width, int height) { return {0, width + 20000, height + 20000, 10000, 10000, 10000, 10000}; }
};

TEST_F(PaperSaverPageTest, EachListOfSizesShowsItsSheetsOrTheNotice) {
  Run(kPaperSaver, nullptr, [&](CPublishWizard& wizard) {
    CPublishPaperSaver* page = GoToPaperSaver(wizard);
    ASSERT_NE(page, nullptr);
    // First use: no sizes, no sheets.
    EXPECT_EQ(page->SizeList().GetItemCount(), 0);
    EXPECT_TRUE(Shown(*page, CPublishPaperSaver::kNoticeId));
    EXPECT_FALSE(NextEnabled(wizard));
    // The steps build on each other and must stay in this order. A sheet count of -1 stands for no
    // template document at all.
    const struct {
      const char* step;
      std::function<void()> act;
      bool fits;
      int sheets;
    } steps[] = {
        {"two 4 x 6 in prints", [&] { Fields(*page, 101.6f, 152.4f, 2); Press(*page, CPublishPaperSaver::kAddId); },
         true, 1},
        {"and eight 9 x 13 cm", [&] { Fields(*page, 90, 130, 8); Press(*page, CPublishPaperSaver::kAddId); }, true, 3},
        {"the newest made too large",
         [&] {
           // Row 0 is the 9 x 13 cm size, because Add puts the newest first. The row is selected
           // by hand so that Modify, and Remove in the next step, act on it and leave the 4 x 6 in
           // prints alone.
           page->SizeList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
           Fields(*page, 250, 250, 8);
           Press(*page, CPublishPaperSaver::kModifyId);
         },
         false, -1},
        {"the large one removed", [&] { Press(*page, CPublishPaperSaver::kRemoveId); }, true, 1},
        {"a spacing that leaves no room",
         [&] {
           page->UpdateData(TRUE);
           // Spacing lies on both sides of a print, so 60 mm turns the remaining 101.6 x 152.4 mm
           // print into a cell of 221.6 x 272.4 mm.
           page->spacing = 60;
           page->UpdateData(FALSE);
           page->SendMessage(WM_COMMAND, MAKEWPARAM(CPublishPaperSaver::kSpacingId, EN_CHANGE), 0);
         },
         false, -1},
    };
    for (const auto& step : steps) {
      step.act();
      EXPECT_EQ(Shown(*page, CPublishPaperSaver::kNoticeId), !step.fits) << step.step;
      EXPECT_EQ(::IsWindowVisible(page->Preview().Control().m_hWnd) != FALSE, step.fits) << step.step;
      EXPECT_EQ(NextEnabled(wizard), step.fits) << step.step;
      EXPECT_EQ(wizard.m_bPaperSaverValid, step.fits ? 1 : 0) << step.step;
      IOrvDocument* sheets = wizard.GetDocument().GetTemplateDocument();
      EXPECT_EQ(sheets != nullptr ? static_cast<int>(sheets->GetPageCount()) : -1, step.sheets) << step.step;
    }
    // Only the first size is left, unchanged by the steps that modified and removed the other one.
    ASSERT_EQ(page->SizeList().GetItemCount(), 1);
    EXPECT_EQ(std::wstring(page->SizeList().GetItemText(0, 0)), L"101.60 mm");
    EXPECT_EQ(std::wstring(page->SizeList().GetItemText(0, 2)), L"2");
  });
}

TEST_F(PaperSaverPageTest, AddRefusesASizeThatFitsNeitherWayAndPutsTheNewestFirst) {
  Run(kPaperSaver, nullptr, [&](CPublishWizard& wizard) {
    CPublishPaperSaver* page = GoToPaperSaver(wizard);
    ASSERT_NE(page, nullptr);
    page->UpdateData(TRUE);
    page->spacing = 5;
    page->UpdateData(FALSE);
    // A 100 x 150 mm print with 5 mm spacing is a cell of 110 x 160 mm.
    wizard.SetPaperSaverFormat(Sheet(100000, 200000));
    // The cell is too wide for the 100 mm area upright, and turned it would need 160 mm.
    Fields(*page, 100, 150, 1);
    std::wstring message;
    // The answer is set up before the press, because the box opens and closes while Press is still
    // running.
    AnswerNextBox(IDOK, &message);
    Press(*page, CPublishPaperSaver::kAddId);
    EXPECT_EQ(message, LoadText(60577));
    EXPECT_EQ(page->SizeList().GetItemCount(), 0);
    // The fields still hold 100 x 150 mm. Turned, the cell is 160 x 110 mm and fits 170 x 120 mm.
    wizard.SetPaperSaverFormat(Sheet(170000, 120000));
    Press(*page, CPublishPaperSaver::kAddId);
    ASSERT_EQ(page->SizeList().GetItemCount(), 1) << "taken turned";
    Fields(*page, 50, 50, 3);
    Press(*page, CPublishPaperSaver::kAddId);
    ASSERT_EQ(page->SizeList().GetItemCount(), 2);
    EXPECT_EQ(std::wstring(page->SizeList().GetItemText(0, 0)), L"50.00 mm");
    EXPECT_EQ(std::wstring(page->SizeList().GetItemText(0, 2)), L"3");
    // The size that fits only when turned is listed as it was typed, with its height still 150 mm,
    // and has moved down to row 1.
    EXPECT_EQ(std::wstring(page->SizeList().GetItemText(1, 1)), L"150.00 mm");
    EXPECT_EQ(wizard.m_paperSaver.placeholders.size(), 2u);
    // The spacing is kept in thousandths of a millimetre: 5 mm becomes 5000.
    EXPECT_EQ(wizard.m_paperSaver.nPHBorder, 5000);
  });
}

TEST_F(PaperSaverPageTest, TheReadyMadeListFollowsTheFieldsInEitherUnit) {
  Run(kPaperSaver, nullptr, [&](CPublishWizard& wizard) {
    CPublishPaperSaver* page = GoToPaperSaver(wizard);
    ASSERT_NE(page, nullptr);
    // Both fields are filled before the one change notice is sent, so the handler sees the
    // complete pair.
    const auto typed = [&](float width, float height) {
      Fields(*page, width, height, 1);
      page->SendMessage(WM_COMMAND, MAKEWPARAM(CPublishPaperSaver::kWidthId, EN_CHANGE), 0);
      return page->ReadyMadeList().GetCurSel();
    };
    EXPECT_EQ(typed(210, 297), 0) << "A4";
    // Half a millimetre too much is no match, so the selection moves to the entry for the own
    // size.
    EXPECT_EQ(typed(210.5f, 297), 10) << "the own size";
    wizard.SetUnits(1);
    page->ReadyMadeList().SetCurSel(6);
    // SetCurSel does not notify the parent window, so the selection change is sent by hand.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CPublishPaperSaver::kReadyMadeId, CBN_SELCHANGE), 0);
    EXPECT_NEAR(page->width, 4.0f, 1e-6);
    EXPECT_NEAR(page->height, 6.0f, 1e-6);
    // The fields now show inches, but the stored size stays in thousandths of a millimetre: 4 *
    // 25400 = 101600 and 6 * 25400 = 152400.
    EXPECT_EQ(wizard.m_paperSaver.PHWidth, 101600);
    EXPECT_EQ(wizard.m_paperSaver.PHHeight, 152400);
  });
}

// The sheets' preview shows a whole sheet, not only the prints on it, also once the wizard grew.
TEST_F(PaperSaverPageTest, ThePreviewFitsTheWholeSheet) {
  Run(kPaperSaver, nullptr, [&](CPublishWizard& wizard) {
    CPublishPaperSaver* page = GoToPaperSaver(wizard);
    ASSERT_NE(page, nullptr);
    Fields(*page, 90, 130, 2);
    Press(*page, CPublishPaperSaver::kAddId);
    Fields(*page, 35, 45, 2);
    Press(*page, CPublishPaperSaver::kAddId);
    // The same window handle is checked before and after growing, so the fit must follow the
    // resize without the page being entered again.
    const HWND preview = page->Preview().Control().m_hWnd;
    ExpectSheetFitted(wizard.GetDocument().GetTemplateDocument(), preview);
    GrowWizard(wizard.m_hWnd, 300, 200);
    ExpectSheetFitted(wizard.GetDocument().GetTemplateDocument(), preview);
  });
}

TEST_F(PaperSaverPageTest, FewerPrintsThanPhotosAskBeforeGoingOn) {
  Run(kPaperSaver, nullptr, [&](CPublishWizard& wizard) {
    CPublishPaperSaver* page = GoToPaperSaver(wizard);
    ASSERT_NE(page, nullptr);
    Fields(*page, 50, 50, 2);
    Press(*page, CPublishPaperSaver::kAddId);
    std::wstring question;
    // No has to keep the wizard on this page. The second Next must ask again, and only Yes leads
    // on.
    AnswerNextBox(IDNO, &question);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(question, LoadText(60579));
    EXPECT_EQ(wizard.GetActivePage(), page) << "two prints for three photos, and No";
    AnswerNextBox(IDYES, nullptr);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kAutoPlaceSlot));
  });
  // Read after the wizard has finished. The stored count is that of the sizes in the list, one
  // here, not of the two prints wanted.
  EXPECT_EQ(StoredInt(L"Dialogs\\Publish\\PaperSaver\\LastUsed", L"placeHolderCount"), 1);
}

}  // namespace
