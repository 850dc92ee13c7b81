// SPDX-License-Identifier: GPL-3.0-or-later
// The image-with-text layout's text style and frame dialogs on the headless host: what each
// shows of its record, what OK stores field by field (unit conversions as a table) and Cancel
// not, the colours switched off and on again, a size typed outside the list, the frame dialog
// opened on the text dialog's own copy, the page-field menu, the photo-field picker, and the
// character set through a change of font.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kba/code_pages.h"
#include "klu/publish/publisher/charset_list.h"
#include "klu/publish/publisher/frame_dialog.h"
#include "klu/publish/publisher/tests/font_dialog_test_host.h"
#include "klu/publish/publisher/tests/russian_user.h"
#include "klu/publish/publisher/text_style_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;
using T = CPublishDTITextDlg;
using F = CPublishDTIBKDlg;

// The values are picked to show up in the controls: 13.5 is not in the size list, 1.154 is not a
// whole percentage, and alignments 3 and 2 appear as Justified and Bottom. Tests change single
// fields of the returned copy.
GridTextStyle Style() {
  GridTextStyle style;
  style.frameHeight = 7000;
  style.faceName = L"Liberation Serif";
  style.charset = ANSI_CHARSET;
  style.textSize = 13.5f;
  style.bold = TRUE;
  style.clrText = 0x00336699;
  style.horzAlignment = 3;
  style.lineSpacing = 1.154f;
  style.vertAlignment = 2;
  style.useBk = TRUE;
  return style;
}

// The dialogs are modal, so a test cannot act after opening one; it hands its steps to Run, which
// queues them for the dialog's own message loop. The same holds one level deeper: whatever answers
// a nested dialog or menu has to be queued before the click that opens it. The other helpers send
// real control messages, so the dialogs' handlers run as they would for a user.
class TextFrameDialogsTest : public FontDialogTestHost {
 protected:
  // Runs the dialog; once it is open `act` looks at it and answers it.
  template <typename Dialog>
  static INT_PTR Run(Dialog& dialog, std::function<void(HWND)> act) {
    // Queued before DoModal, which blocks until the dialog ends. `act` therefore has to press OK
    // or Cancel itself, or the test hangs. Locals it captures by reference stay valid because
    // DoModal returns within their scope.
    null_host::WhenIdle([act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  static bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  // BM_CLICK is sent, not posted, so the handler has finished when this returns and the next line
  // can check its effect.
  static void Click(HWND dialog, int id) { ::SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
  static std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
  }
  static std::wstring ItemText(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }
  // Gives CB_ERR when the edit part holds text that was not picked from the list.
  static LRESULT Selection(HWND dialog, int id) { return ::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0); }
  static std::wstring SelectedText(HWND dialog, int id) {
    const LRESULT item = Selection(dialog, id);
    if (item < 0) return L"(none)";
    wchar_t text[256] = {};
    ::SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
  }
  static void Choose(HWND dialog, int id, const wchar_t* text) {
    const HWND list = ::GetDlgItem(dialog, id);
    // Starting at -1 searches the whole list. A missing entry stops here, because passing -1 on to
    // CB_SETCURSEL would clear the selection instead of failing. That message also notifies
    // nobody, hence the CBN_SELCHANGE sent after it.
    const LRESULT item =
        ::SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(item, 0) << "no entry of that text";
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  static void Keys(std::initializer_list<UINT> keys) {
    for (UINT vk : keys) {
      // One idle callback per key lets the menu handle a key before the next arrives. Call this
      // before opening the menu, whose loop then runs the callbacks.
      null_host::WhenIdle([vk] {
        kp::ui::InjectKey(vk, true);
        kp::ui::InjectKey(vk, false);
      });
    }
  }
};

TEST_F(TextFrameDialogsTest, TheFrameDialogShowsAndStoresItsRecordInEitherUnit) {
  struct Case {
    int units;
    GridFrameStyle style;
    const wchar_t* shownWidth;
    bool fillOn, frameOn;
    float typed;  // the width entered
    bool clickFill, clickFrame;
    GridFrameStyle stored;
  };
  // Widths are stored in thousandths of a millimetre: 1500 shows as 1.50 mm and 25400 as 1.000 in.
  // On OK, 0.35 mm becomes 350, and 0.013 in becomes 0.013 x 25400 = 330.2, stored as 330. Bit 31
  // of a colour means switched off. Each record lists the frame colour, the width and the fill
  // colour, in that order.
  const Case cases[] = {
      // Millimetres: the fill switched off keeps its colour beside bit 31.
      {0, {0x00102030, 1500, 0x00FFFFFF}, L"1.50 mm", true, true, 0.35f, true, false,
       {0x00102030, 350, static_cast<int>(0x80FFFFFFu)}},
      // Inches: the frame that was off is switched on again with its colour.
      {1, {static_cast<int>(0x80112233u), 25400, 0x00445566}, L"1.000 in", true, false, 0.013f, false, true,
       {0x00112233, 330, 0x00445566}},
      {1, {0, 2540, 0}, L"0.100 in", true, true, 2.5f, false, false, {0, 63500, 0}},
      {0, {0, 0, 0}, L"0.00 mm", true, true, 999.99f, false, false, {0, 999990, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownWidth);
    // The dialog writes through this pointer on OK, so it gets a copy and the table row stays
    // intact for the comparisons.
    GridFrameStyle style = c.style;
    F dialog(Owner(), &style, c.units);
    EXPECT_EQ(Run(dialog,
                  [&](HWND open) {
                    EXPECT_EQ(WindowText(dialog.WidthField().m_hWnd), c.shownWidth);
                    EXPECT_EQ(Checked(open, F::kFillSwitch), c.fillOn);
                    EXPECT_EQ(Checked(open, F::kFrameSwitch), c.frameOn);
                    // The button shows the plain colour: bit 31 is masked off, so 0x80112233
                    // appears as 0x00112233 even while the frame is off.
                    EXPECT_EQ(dialog.FillColourButton().GetColor(), static_cast<COLORREF>(c.style.clrBkFill) & 0x7FFFFFFF);
                    EXPECT_EQ(dialog.FrameColourButton().GetColor(), static_cast<COLORREF>(c.style.clrBkPen) & 0x7FFFFFFF);
                    EXPECT_EQ(Enabled(open, F::kFillColour), c.fillOn);
                    EXPECT_EQ(Enabled(open, F::kFrameColour), c.frameOn);
                    EXPECT_EQ(dialog.WidthField().IsWindowEnabled() != FALSE, c.frameOn);
                    if (c.clickFill) Click(open, F::kFillSwitch);
                    if (c.clickFrame) Click(open, F::kFrameSwitch);
                    // The inequality acts as exclusive or: a click flips the starting state and no
                    // click keeps it. In the first row, on and clicked gives disabled.
                    EXPECT_EQ(Enabled(open, F::kFillColour), c.fillOn != c.clickFill) << "follows its switch";
                    EXPECT_EQ(Enabled(open, F::kFrameColour), c.frameOn != c.clickFrame);
                    EXPECT_EQ(dialog.WidthField().IsWindowEnabled() != FALSE, c.frameOn != c.clickFrame);
                    dialog.WidthField().SetValue(c.typed);
                    Click(open, IDOK);
                  }),
              IDOK);
    // Compared after DoModal has returned, when OK has written the record.
    EXPECT_EQ(style.clrBkPen, c.stored.clrBkPen);
    EXPECT_EQ(style.penWidth, c.stored.penWidth);
    EXPECT_EQ(style.clrBkFill, c.stored.clrBkFill);
  }
  // Three different small values reveal a field that was overwritten or swapped. Both the fill
  // switch and the width are changed before Cancel, so there is something to discard.
  GridFrameStyle kept{1, 2, 3};
  F cancelled(Owner(), &kept, 0);
  EXPECT_EQ(Run(cancelled,
                [&](HWND open) {
                  Click(open, F::kFillSwitch);
                  cancelled.WidthField().SetValue(9);
                  Click(open, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_TRUE(kept.clrBkPen == 1 && kept.penWidth == 2 && kept.clrBkFill == 3);
}

TEST_F(TextFrameDialogsTest, TheTextDialogShowsTheStyleAndStoresTheControlsOnOk) {
  const GridTextStyle style = Style();
  T dialog(Owner(), style, GridFrameStyle{}, L"Page {PAGE}", 0, T::kPageFields, L"");
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  EXPECT_EQ(SelectedText(open, T::kFont), L"Liberation Serif");
                  EXPECT_EQ(SelectedText(open, T::kCharSet), CharSetDisplayName(ANSI_CHARSET));
                  // Selection and text are checked apart, since an unlisted size has no list index
                  // but still stands in the edit part.
                  EXPECT_EQ(Selection(open, T::kSize), CB_ERR) << "13.5 is no list entry";
                  EXPECT_EQ(ItemText(open, T::kSize), L"13.5");
                  EXPECT_EQ(SelectedText(open, T::kHorizontal), L"Justified");
                  EXPECT_EQ(SelectedText(open, T::kVertical), L"Bottom");
                  EXPECT_TRUE(Checked(open, T::kBold));
                  EXPECT_FALSE(Checked(open, T::kItalic));
                  EXPECT_EQ(dialog.ColourButton().GetColor(), 0x00336699u);
                  // Line spacing is a factor in the record and a whole percentage in the field:
                  // 1.154 shows as 115, and 150 entered below is stored as 1.5.
                  EXPECT_FLOAT_EQ(dialog.LineSpacingField().GetValue(), 115);
                  EXPECT_TRUE(Checked(open, T::kFrameSwitch));
                  EXPECT_TRUE(Enabled(open, T::kFrameButton));
                  const HWND edit = ::GetDlgItem(open, T::kText);
                  EXPECT_EQ(WindowText(edit), L"Page {PAGE}");
                  // The starting values are ones the control would not report, so the check cannot
                  // pass unless the message fills both. The end is 11, the length of "Page
                  // {PAGE}".
                  DWORD start = 1, end = 0;
                  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                  EXPECT_TRUE(start == 0 && end == 11) << "the whole text selected";
                  EXPECT_EQ(::GetFocus(), edit);
                  // The frame switch enables the frame button.
                  Click(open, T::kFrameSwitch);
                  EXPECT_FALSE(Enabled(open, T::kFrameButton));
                  // The new font also offers the ANSI character set, so the set survives the
                  // change, unlike in the Hebrew case at the end.
                  Choose(open, T::kFont, L"Liberation Sans");
                  Choose(open, T::kHorizontal, L"Left");
                  Choose(open, T::kVertical, L"Top");
                  Click(open, T::kBold);
                  Click(open, T::kItalic);
                  dialog.ColourButton().SetColor(0x000000FF);
                  dialog.LineSpacingField().SetValue(150);
                  ::SetWindowTextW(edit, L"{DATE}");
                  Click(open, IDOK);
                }),
            IDOK);
  // Results are read from the dialog object, which outlives its window; the style passed in is
  // const. The size was never touched, so 13.5 must come back from the edit text, and the frame
  // height has to pass through though no control here shows it.
  const GridTextStyle& r = dialog.GetStyle();
  EXPECT_EQ(r.faceName, L"Liberation Sans");
  EXPECT_EQ(r.charset, ANSI_CHARSET);
  EXPECT_FLOAT_EQ(r.textSize, 13.5f) << "the typed size";
  EXPECT_EQ(r.horzAlignment, 0);
  EXPECT_EQ(r.vertAlignment, 0);
  EXPECT_FALSE(r.bold);
  EXPECT_TRUE(r.italic);
  EXPECT_EQ(r.clrText, 0x000000FF);
  EXPECT_FLOAT_EQ(r.lineSpacing, 1.5f);
  EXPECT_FALSE(r.useBk) << "no frame reference with the switch off";
  EXPECT_EQ(r.frameHeight, 7000) << "the band height is the page's";
  EXPECT_EQ(dialog.GetText(), L"{DATE}");
}

TEST_F(TextFrameDialogsTest, AListedSizeIsSelectedAndATypedOneStoredAsItsNumber) {
  struct Case {
    float size;
    const wchar_t* typed;  // null: keep what is shown
    const wchar_t* chosen;  // null: choose nothing
    float stored;
  };
  // The rows cover a listed size left alone, a listed size replaced by typing, and an unlisted
  // size replaced by picking 72 from the list.
  const Case cases[] = {{12, nullptr, nullptr, 12}, {12, L"13.5", nullptr, 13.5f}, {13.5f, nullptr, L"72", 72}};
  for (const Case& c : cases) {
    GridTextStyle style = Style();
    style.textSize = c.size;
    T dialog(Owner(), style, GridFrameStyle{}, L"", 0, T::kPageFields, L"");
    EXPECT_EQ(Run(dialog,
                  [&](HWND open) {
                    if (c.size == 12) EXPECT_EQ(SelectedText(open, T::kSize), L"12");
                    // Clearing the selection first matters: with 12 still selected, the list entry
                    // and the typed 13.5 would contradict each other.
                    if (c.typed) {
                      ::SendDlgItemMessageW(open, T::kSize, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                      ::SetDlgItemTextW(open, T::kSize, c.typed);
                    }
                    if (c.chosen) Choose(open, T::kSize, c.chosen);
                    Click(open, IDOK);
                  }),
              IDOK);
    EXPECT_FLOAT_EQ(dialog.GetStyle().textSize, c.stored);
  }
}

TEST_F(TextFrameDialogsTest, TheFrameButtonEditsTheDialogsOwnCopy) {
  const GridFrameStyle frame{0x00102030, 1000, 0x00FFFFFF};
  T dialog(Owner(), Style(), frame, L"", 1, T::kImageFields, L"");
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  // Queued before the click on the frame button, because that click does not
                  // return until the frame dialog has closed.
                  null_host::WhenIdle([] {
                    const HWND framed = ::GetActiveWindow();
                    // 1000 thousandths of a millimetre are 1000 / 25400 = 0.0394 in, shown with
                    // three decimals. The width control is a composite, so the text is read from
                    // the edit inside it.
                    EXPECT_EQ(WindowText(::GetDlgItem(::GetDlgItem(framed, F::kFrameWidth), kValueEditId)), L"0.039 in") << "in the dialog's units";
                    Click(framed, F::kFrameSwitch);
                    Click(framed, IDOK);
                  });
                  Click(open, T::kFrameButton);
                  Click(open, IDOK);
                }),
            IDOK);
  // Switching the frame off sets bit 31 and keeps the colour below it: 0x00102030 becomes
  // 0x80102030.
  EXPECT_EQ(dialog.GetFrameStyle().clrBkPen, static_cast<int>(0x80102030u));
  EXPECT_EQ(frame.clrBkPen, 0x00102030) << "the caller's record untouched";
}

TEST_F(TextFrameDialogsTest, ThePageFieldMenuInsertsAFieldAtTheCaretAndItsLastEntryClears) {
  T dialog(Owner(), Style(), GridFrameStyle{}, L"Page ", 0, T::kPageFields, L"");
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  // Position 5 is the end of "Page ", so the field is added after the blank and
                  // replaces nothing.
                  const HWND edit = ::GetDlgItem(open, T::kText);
                  ::SendMessageW(edit, EM_SETSEL, 5, 5);
                  // Down reaches the first entry and Return takes it. The keys go in first because
                  // the click returns after the menu has closed.
                  Keys({VK_DOWN, VK_RETURN});
                  Click(open, T::kFieldButton);
                  EXPECT_EQ(WindowText(edit), L"Page {PAGE}");
                  EXPECT_EQ(::GetFocus(), edit);
                  // With nothing highlighted yet, Up wraps round to the last entry, the one that
                  // empties the text.
                  Keys({VK_UP, VK_RETURN});
                  Click(open, T::kFieldButton);
                  EXPECT_EQ(WindowText(edit), L"");
                  Click(open, IDCANCEL);
                }),
            IDCANCEL);
}

// The same button that opens a menu for page fields opens a dialog here, because the text dialog
// was created with kImageFields.
TEST_F(TextFrameDialogsTest, ThePhotoFieldButtonOpensTheFieldPickerOverTheText) {
  T dialog(Owner(), Style(), GridFrameStyle{}, L"{TC}", 0, T::kImageFields, L"/photos/a.jpg");
  // Lives outside the callbacks so that the inner one can set it and the outer one can check it
  // once the click has returned.
  HWND picker = nullptr;
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  null_host::WhenIdle([&] {
                    picker = ::GetActiveWindow();
                    Click(picker, IDCANCEL);
                  });
                  Click(open, T::kFieldButton);
                  EXPECT_TRUE(picker != nullptr && picker != open) << "a picker of its own";
                  EXPECT_EQ(ItemText(open, T::kText), L"{TC}") << "cancelled: the text stays";
                  Click(open, IDCANCEL);
                }),
            IDCANCEL);
}

TEST_F(TextFrameDialogsTest, AFontWithoutTheCharSetFallsBackToTheUsersDefault) {
  // Has to stay in scope for the whole test, as the fallback asks for the user's default while the
  // dialog is open; the assertion below confirms it took effect.
  const RussianUser russian;
  ASSERT_EQ(KvdGetUserDefaultCharSet(), RUSSIAN_CHARSET);
  GridTextStyle style = Style();
  style.faceName = L"DejaVu Sans";
  style.charset = HEBREW_CHARSET;
  T dialog(Owner(), style, GridFrameStyle{}, L"", 0, T::kImageFields, L"");
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  EXPECT_EQ(SelectedText(open, T::kCharSet), CharSetDisplayName(HEBREW_CHARSET));
                  // The new font does not offer Hebrew, so the list moves to the user's default,
                  // Russian. OK then stores what the list shows, not the set the style came with.
                  Choose(open, T::kFont, L"DejaVu Sans Mono");
                  EXPECT_EQ(SelectedText(open, T::kCharSet), CharSetDisplayName(RUSSIAN_CHARSET));
                  Click(open, IDOK);
                }),
            IDOK);
  EXPECT_EQ(dialog.GetStyle().charset, RUSSIAN_CHARSET);
}

}  // namespace
