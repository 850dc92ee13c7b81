// SPDX-License-Identifier: GPL-3.0-or-later
// The page format page and the image-with-text page in the print publisher wizard on the
// headless host, with scripted input: the paper list and orientation, the borders turned with
// the paper, the unit conversions as a table, each type's page format handed to the wizard,
// the grid, bands, switches, dialogs and page colour of the image-with-text layout, the notice of
// a layout that does not fit, and what the registry holds once each page is left.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/publish/publisher/frame_dialog.h"
#include "klu/publish/publisher/image_text_page.h"
#include "klu/publish/publisher/page_format_page.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "klu/publish/publisher/text_style_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"

namespace {

namespace host = kp::ui::null_host;
using P = CPublishFormat;
using I = CPublishDTI;

// The default -12345 marks a value that is absent from the registry: no test stores it, so a
// missing entry can't pass for a stored 0 or length. The calendar test relies on this to show that
// nothing has been written yet.
int StoredInt(const std::wstring& key, const wchar_t* name) { return KbaLoadRegIntW(key.c_str(), name, -12345, 0, 0, 0); }

// Each test drives the real wizard through window messages, then checks both the wizard's settings
// in memory and the registry. The helpers send their messages rather than post them, so the page
// has handled the input when they return and the next line may check the result.
class PublisherPagesTest : public PublishWizardFixture {
 protected:
  PublisherPagesTest() : PublishWizardFixture("Software\\KelvoPublisherPagesTest", {"a.jpg"}) {}

  // Runs the wizard of the type on its first type page; the steps run once it waits for input,
  // then it is cancelled.
  void Run(int type, const std::function<void(CPublishWizard&, HWND)>& steps) {
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, nullptr, type);
    wizard.SetTemplatePattern(TemplatePattern());
    // The steps must be queued before DoModal, which returns only once the wizard has closed.
    host::WhenIdle([&] {
      wizard.PressButton(PSBTN_NEXT);
      CPropertyPage* page = wizard.GetActivePage();
      ASSERT_NE(page, nullptr);
      // The window passed on is that of the page active now. Steps that press Next must fetch the
      // new page's window themselves, as the image-with-text tests do.
      steps(wizard, page->m_hWnd);
      // Cancel is posted, not sent, so that the wizard handles it only after the steps have
      // returned. Whatever a page saved when it was left is still in the registry afterwards.
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  // Types the text into the spin field of that id and lets it notify at once.
  static void Type(HWND page, int id, const wchar_t* text) {
    // The id names the outer spin control; the text belongs to the edit field inside it, which has
    // the same kValueEditId in every spin field. Without the flush message, a check on the next
    // line could run before the page has been notified of the new text.
    const HWND placeholder = ::GetDlgItem(page, id);
    ::SetDlgItemTextW(placeholder, kValueEditId, text);
    ::SendMessageW(placeholder, WM_EXT_FLUSHCHANGE, 0, 0);
  }
  // Returns the text as displayed, unit included, such as "210.00 mm". Anything beyond 127
  // characters would be cut off.
  static std::wstring Shown(HWND page, int id) {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(::GetDlgItem(page, id), kValueEditId, text, 128);
    return text;
  }
  // If the button opens a modal dialog, this call returns only when that dialog has closed. The
  // dialog's own input must therefore be queued with WhenIdle before the click.
  static void Click(HWND window, int id) { ::SendDlgItemMessageW(window, id, BM_CLICK, 0, 0); }
  static bool Checked(HWND window, int id) { return ::IsDlgButtonChecked(window, id) == BST_CHECKED; }
  static bool Visible(HWND window) { return ::IsWindowVisible(window) != FALSE; }
  static LRESULT Selection(HWND page, int id) { return ::SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0); }
  // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a user's
  // choice would cause is sent by hand. Without it the page would never apply the new item.
  static void Select(HWND page, int id, int item) {
    ::SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
  }
};

// Positions in the page's paper list, so they must change along with its order. The last one is
// the entry selected when the size matches no paper.
constexpr int kA4 = 1, kLetter = 2, kA5 = 4, kCustom = 9;

TEST_F(PublisherPagesTest, TypedLengthsAreStoredInMicrometresInEitherUnit) {
  struct Case {
    int units;
    const wchar_t* typed;
    int stored;
  };
  // A millimetre is 1000 micrometres and an inch 25400. 0.394 in gives 10007.6 and is expected as
  // 10008, so the result is rounded, not cut. 8.5 in and 215.9 mm must both give 215900.
  const Case cases[] = {{0, L"12.34", 12340}, {0, L"0.5", 500},    {0, L"215.9", 215900},
                        {1, L"1.5", 38100},   {1, L"0.394", 10008}, {1, L"8.5", 215900}};
  Run(kImageWithText, [&](CPublishWizard& wizard, HWND page) {
    ASSERT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kFormatSlot));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      // The unit has to be chosen before typing, because the typed number is read in the current
      // unit.
      Select(page, P::kUnits, c.units);
      EXPECT_EQ(wizard.m_imageText.pageFormat.units, c.units);
      Type(page, P::kBorderLeft, c.typed);
      EXPECT_EQ(wizard.m_imageText.pageFormat.borderLeft, c.stored);
      Type(page, P::kWidth, c.typed);
      EXPECT_EQ(wizard.m_imageText.pageFormat.formatWidth, c.stored);
    }
  });
}

TEST_F(PublisherPagesTest, ThePaperListFollowsTheSizeInEitherOrientationAndUnit) {
  Run(kImageWithText, [&](CPublishWizard& wizard, HWND page) {
    EXPECT_EQ(Selection(page, P::kPaper), kA4) << "the default page";
    EXPECT_TRUE(Checked(page, P::kPortrait));
    EXPECT_EQ(Shown(page, P::kWidth), L"210.00 mm");
    Type(page, P::kWidth, L"297");
    Type(page, P::kHeight, L"210");
    EXPECT_EQ(Selection(page, P::kPaper), kA4) << "turned";
    EXPECT_TRUE(Checked(page, P::kLandscape));
    // The width is still 297 from above, so the page becomes square, which no paper in the list
    // matches.
    Type(page, P::kHeight, L"297");
    EXPECT_EQ(Selection(page, P::kPaper), kCustom) << "297 x 297";
    EXPECT_TRUE(Checked(page, P::kLandscape)) << "a square page is landscape";
    // A5 is 148 x 210 mm upright. The page is landscape at this point and stays so, which makes
    // the width 210000 and the height 148000.
    Select(page, P::kPaper, kA5);
    EXPECT_EQ(wizard.m_imageText.pageFormat.formatWidth, 210000) << "landscape A5";
    EXPECT_EQ(wizard.m_imageText.pageFormat.formatHeight, 148000);
    Select(page, P::kUnits, 1);
    // 210000 / 25400 = 8.2677, shown with three decimals. The rounded text must not be read back
    // into the setting, or the width would no longer be exactly 210000.
    EXPECT_EQ(Shown(page, P::kWidth), L"8.268 in");
    EXPECT_EQ(Selection(page, P::kPaper), kA5) << "converted, still found";
    EXPECT_EQ(wizard.m_imageText.pageFormat.formatWidth, 210000) << "a change of unit keeps the micrometres";
    Type(page, P::kWidth, L"8.5");
    Type(page, P::kHeight, L"11");
    EXPECT_EQ(Selection(page, P::kPaper), kLetter);
    EXPECT_TRUE(Checked(page, P::kPortrait));
  });
}

TEST_F(PublisherPagesTest, TheOrientationTurnsThePaperAndItsBorders) {
  Run(kPaperSaver, [&](CPublishWizard& wizard, HWND page) {
    Select(page, P::kPaper, kA4);
    Type(page, P::kBorderLeft, L"1");
    Type(page, P::kBorderTop, L"2");
    Type(page, P::kBorderRight, L"3");
    Type(page, P::kBorderBottom, L"4");
    Click(page, P::kPortrait);
    // A reference, not a copy, so the checks after each click see the current values.
    const PageFormat& f = wizard.m_paperSaver.sheetFormat;
    EXPECT_EQ(f.formatWidth, 210000) << "portrait on a portrait page changes nothing";
    EXPECT_EQ(f.borderTop, 2000);
    Click(page, P::kLandscape);
    EXPECT_EQ(f.formatWidth, 297000);
    EXPECT_EQ(f.formatHeight, 210000);
    // Turning to landscape moves each border one side clockwise: left 1 goes to the top, top 2 to
    // the right, right 3 to the bottom and bottom 4 to the left. Portrait moves them back the
    // other way, so the two clicks together restore the start.
    EXPECT_EQ((std::vector<int>{f.borderLeft, f.borderTop, f.borderRight, f.borderBottom}),
              (std::vector<int>{4000, 1000, 2000, 3000}))
        << "the old left border is the top";
    Click(page, P::kPortrait);
    EXPECT_EQ((std::vector<int>{f.borderLeft, f.borderTop, f.borderRight, f.borderBottom}),
              (std::vector<int>{1000, 2000, 3000, 4000}))
        << "turned back";
    // Leaving the page by Next is what saves the format; the values read below depend on it.
    wizard.PressButton(PSBTN_NEXT);
  });
  const std::wstring lastUsed = L"Dialogs\\Publish\\PaperSaver\\LastUsed";
  EXPECT_EQ(StoredInt(lastUsed, L"formatWidth"), 210000);
  EXPECT_EQ(StoredInt(lastUsed, L"borderRight"), 3000);
}

TEST_F(PublisherPagesTest, TheCalendarPageFormatIsStoredApartWhenThePageIsLeft) {
  Run(kCalendarPublication, [&](CPublishWizard& wizard, HWND page) {
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, P::kPortrait)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, P::kLandscape)));
    Select(page, P::kPaper, kA5);
    Type(page, P::kBorderTop, L"7.5");
    EXPECT_EQ(wizard.m_calendar.pageFormat.formatWidth, 148000);
    // The wizard's own settings already hold the new width here, while the registry still yields
    // the default of StoredInt.
    EXPECT_EQ(StoredInt(L"Dialogs\\Publish\\Calendar\\pageFormat", L"formatWidth"), -12345) << "saved when left";
    wizard.PressButton(PSBTN_NEXT);
  });
  EXPECT_EQ(StoredInt(L"Dialogs\\Publish\\Calendar\\pageFormat", L"formatWidth"), 148000);
  EXPECT_EQ(StoredInt(L"Dialogs\\Publish\\Calendar\\pageFormat", L"borderTop"), 7500);
}

TEST_F(PublisherPagesTest, TheImageTextPageHandsTheWholeLayoutToTheWizardAndItIsSavedWhenLeft) {
  Run(kImageWithText, [&](CPublishWizard& wizard, HWND) {
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kImageTextSlot));
    EXPECT_EQ(wizard.GetHeader().GetTitle(), L"Photos with texts");
    // Run's window handle belongs to the format page that was just left, so the lambda ignores it
    // and takes the new page's.
    const HWND page = wizard.GetActivePage()->m_hWnd;
    const ImageTextSettings& s = wizard.m_imageText;
    Type(page, I::kColumns, L"2");
    Type(page, I::kRows, L"3");
    Type(page, I::kHorizontalGap, L"4.5");
    EXPECT_EQ(s.columns, 2);
    EXPECT_EQ(s.rows, 3);
    EXPECT_EQ(s.spaceDX, 4500);
    // The title's switch enables its height and its button; switched off again it keeps them.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, I::kTitleText)));
    Click(page, I::kTitleSwitch);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, I::kTitleText)));
    Type(page, I::kTitleHeight, L"6");
    EXPECT_TRUE(s.bImgHeader);
    EXPECT_EQ(s.imgHeader.frameHeight, 6000);
    Click(page, I::kTitleSwitch);
    EXPECT_FALSE(s.bImgHeader);
    EXPECT_EQ(s.imgHeader.frameHeight, 6000);
    // The page colour switched off keeps its colour beside bit 31.
    Click(page, I::kPageColourSwitch);
    // Bit 31 set means no page colour, and the lower bits keep the colour. The first click clears
    // the bit and leaves white, the second sets it again without losing the white.
    EXPECT_EQ(static_cast<uint32_t>(s.clrPageBk), 0x00FFFFFFu);
    Click(page, I::kPageColourSwitch);
    EXPECT_EQ(static_cast<uint32_t>(s.clrPageBk), 0x80FFFFFFu);
    // The footer's text dialog: its results replace the footer's entries; Cancel changes nothing.
    host::WhenIdle([] {
      // This runs while the click on the footer button below is still waiting in the modal dialog,
      // so the active window is that dialog.
      const HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, CPublishDTITextDlg::kText, L"{PAGE}");
      Click(dialog, CPublishDTITextDlg::kFrameSwitch);
      Click(dialog, IDOK);
    });
    Click(page, I::kFooterText);
    EXPECT_EQ(s.wcsFooter, L"{PAGE}");
    EXPECT_TRUE(s.footer.useBk);
    host::WhenIdle([] {
      const HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, CPublishDTITextDlg::kText, L"dropped");
      Click(dialog, IDCANCEL);
    });
    // The second dialog changes the text before it is cancelled, so an unchanged footer shows that
    // the edit was discarded.
    Click(page, I::kFooterText);
    EXPECT_EQ(s.wcsFooter, L"{PAGE}");
    // The photos' frame dialog.
    Click(page, I::kPhotoFrameSwitch);
    host::WhenIdle([] {
      const HWND dialog = ::GetActiveWindow();
      Click(dialog, CPublishDTIBKDlg::kFillSwitch);
      Click(dialog, IDOK);
    });
    Click(page, I::kPhotoFrameButton);
    EXPECT_TRUE(s.bImageBK);
    // One click on the fill switch leaves bit 31 set beside white, the same form as the page
    // colour when switched off.
    EXPECT_EQ(static_cast<uint32_t>(s.imageBK.clrBkFill), 0x80FFFFFFu);
    EXPECT_EQ(wizard.m_bTextLayoutValid, 1);
    wizard.PressButton(PSBTN_NEXT);
  });
  const std::wstring lastUsed = L"Dialogs\\Publish\\DTI\\LastUsed";
  EXPECT_EQ(StoredInt(lastUsed, L"columns"), 2);
  EXPECT_EQ(StoredInt(lastUsed, L"rows"), 3);
  EXPECT_EQ(StoredInt(lastUsed, L"spaceDX"), 4500);
  EXPECT_EQ(StoredInt(lastUsed, L"bImageBK"), 1);
  // The title was switched off before the page was left, yet its height is stored, so it is there
  // when the title is switched on again.
  EXPECT_EQ(StoredInt(lastUsed + L"\\imgHeader", L"frameHeight"), 6000);
  EXPECT_EQ(StoredInt(lastUsed + L"\\footer", L"useBk"), 1);
  // The colour exceeds the range of a signed int, so it is compared in the form the registry
  // helper returns, -2130706433.
  EXPECT_EQ(StoredInt(lastUsed + L"\\imageBK", L"clrBkFill"), static_cast<int>(0x80FFFFFFu));
}

TEST_F(PublisherPagesTest, ALayoutThatDoesNotFitShowsTheNoticeAndDisablesNext) {
  Run(kImageWithText, [&](CPublishWizard& wizard, HWND) {
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kImageTextSlot));
    // The cast relies on the check above that the image-with-text slot is the active page.
    auto& dti = *static_cast<CPublishDTI*>(wizard.GetActivePage());
    const HWND page = dti.m_hWnd;
    // The Next button is a child of the wizard's window, not of the page.
    const HWND next = ::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT);
    Type(page, I::kHeaderHeight, L"0");
    Click(page, I::kHeaderSwitch);
    // The default A4 page is 297 mm high, so a header of 300 mm can't fit. The notice then takes
    // the preview's place and Next is blocked.
    Type(page, I::kHeaderHeight, L"300");
    EXPECT_EQ(wizard.m_bTextLayoutValid, 0);
    EXPECT_TRUE(Visible(::GetDlgItem(page, I::kNotice)));
    EXPECT_FALSE(Visible(dti.Preview().m_hWnd));
    EXPECT_FALSE(::IsWindowEnabled(next));
    // A height that fits must undo all of this at once, without leaving the page.
    Type(page, I::kHeaderHeight, L"5");
    EXPECT_EQ(wizard.m_bTextLayoutValid, 1);
    EXPECT_FALSE(Visible(::GetDlgItem(page, I::kNotice)));
    EXPECT_TRUE(Visible(dti.Preview().m_hWnd));
    EXPECT_TRUE(::IsWindowEnabled(next));
  });
}

}  // namespace
