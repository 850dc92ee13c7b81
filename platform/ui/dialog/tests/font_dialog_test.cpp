// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/font_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace {

using namespace dialog_test;
using FontDialogs = OwnerTest;

// Expected heights are worked out from this value instead of a fixed 96, so the assertions hold at
// whatever resolution the screen DC reports.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// LB_GETTEXT takes no buffer size, so the array has to be longer than any entry: 2 * 32 = 64
// characters, where a face name needs at most 32 with its terminator. The zero fill makes the
// result an empty string when the message writes nothing, as with an index of LB_ERR.
std::wstring ListText(HWND dialog, int id, LRESULT index) {
  wchar_t text[LF_FACESIZE * 2] = {};
  SendDlgItemMessageW(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring Chosen(HWND dialog, int id) {
  return ListText(dialog, id, SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0));
}

// Colour names must fit in 31 characters, since CB_GETLBTEXT is not told the size of the buffer.
std::wstring ComboChoice(HWND dialog, int id) {
  wchar_t text[32] = {};
  const LRESULT index = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// Selects an entry of a list or combo box as a click would: the selection, then the
// box's notice to the dialog.
void Select(HWND dialog, int id, UINT set_message, LRESULT index) {
  SendDlgItemMessageW(dialog, id, set_message, static_cast<WPARAM>(index), 0);
  // LBN_SELCHANGE and CBN_SELCHANGE have the same value, so one notice serves list boxes and combo
  // boxes. It has to be sent by hand because setting a selection by message does not notify the
  // parent.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A face of the list other than `face`.
LRESULT OtherFace(HWND dialog, const std::wstring& face) {
  // Entry 0 is taken unless it is `face` itself, then entry 1, so the list must hold at least two
  // faces.
  return ListText(dialog, kFontFaceId, 0) == face ? 1 : 0;
}

// A negative lfHeight gives the character height: 14 points at 96 dpi are -MulDiv(14, 96, 72) =
// -19. Underline is set and strike-out clear so that a test can toggle both ways, and the face
// name stays empty for the caller to fill.
LOGFONTW StartFont(int dpi) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(14, dpi, 72);
  font.lfWeight = FW_BOLD;
  font.lfItalic = 1;
  font.lfUnderline = 1;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = 5;
  return font;
}

// The remaining fields are zero; the cancel test relies on iPointSize starting at 0.
CHOOSEFONTW Request(HWND owner, LOGFONTW* font, DWORD flags, COLORREF color) {
  CHOOSEFONTW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpLogFont = font;
  request.Flags = flags;
  request.rgbColors = color;
  return request;
}

TEST_F(FontDialogs, StartsFromTheFontAndColourAndAnswersTheOnesChosen) {
  const int dpi = ScreenDpi();
  LOGFONTW font = StartFont(dpi);
  std::wstring start_face;
  std::wstring chosen_face;
  struct Shown {
    std::wstring face, style, size, color;
    bool underline = false, strike_out = false, effects = false;
  } shown;
  OnIdle() = [&](HWND dialog) {
    // The callback serves two runs of the dialog, and an empty start_face marks the first.
    if (start_face.empty()) {
      // A first run finds a face of the list to start from.
      start_face = ListText(dialog, kFontFaceId, 0);
      SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
      return;
    }
    // Taken before the edits below, otherwise it would hold the chosen values and not the initial
    // ones.
    shown = {Chosen(dialog, kFontFaceId), Chosen(dialog, kFontStyleId), TextOf(GetDlgItem(dialog, kFontSizeId)),
             ComboChoice(dialog, kFontColorId), IsDlgButtonChecked(dialog, kFontUnderlineId) == BST_CHECKED,
             IsDlgButtonChecked(dialog, kFontStrikeOutId) == BST_CHECKED,
             IsWindowVisible(GetDlgItem(dialog, kFontColorId)) != FALSE};
    const LRESULT other = OtherFace(dialog, start_face);
    chosen_face = ListText(dialog, kFontFaceId, other);
    Select(dialog, kFontFaceId, LB_SETCURSEL, other);
    Select(dialog, kFontStyleId, LB_SETCURSEL, 1);
    SetDlgItemTextW(dialog, kFontSizeId, L"13");
    // Underline starts checked and strike-out clear, so the two clicks cover switching an effect
    // off and on.
    SendDlgItemMessageW(dialog, kFontUnderlineId, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, kFontStrikeOutId, BM_CLICK, 0, 0);
    Select(dialog, kFontColorId, CB_SETCURSEL, 9);
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  };
  CHOOSEFONTW probe = Request(owner_, &font, CF_SCREENFONTS, 0);
  ASSERT_FALSE(ChooseFontW(&probe));
  // Stopping here matters: with start_face still empty, the next run would take the probing branch
  // again and cancel.
  ASSERT_FALSE(start_face.empty()) << "the text engine lists faces";
  // wstring::copy writes no terminator; copying at most 31 characters leaves the last zero from
  // StartFont in place.
  start_face.copy(font.lfFaceName, LF_FACESIZE - 1);

  CHOOSEFONTW request = Request(owner_, &font, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, RGB(10, 20, 30));
  ASSERT_TRUE(ChooseFontW(&request));
  EXPECT_EQ(shown.face, start_face);
  EXPECT_EQ(shown.style, L"Bold Italic");
  EXPECT_EQ(shown.size, L"14");
  EXPECT_EQ(shown.color, L"Custom") << "a colour of none of the named ones";
  EXPECT_TRUE(shown.underline);
  EXPECT_FALSE(shown.strike_out);
  EXPECT_TRUE(shown.effects);

  EXPECT_EQ(std::wstring(font.lfFaceName), chosen_face);
  // Style entry 1 stands for italic at normal weight, so the bold of the starting font has to go
  // while its italic stays.
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 0);
  EXPECT_EQ(font.lfStrikeOut, 1);
  // At 96 dpi the typed 13 points give -MulDiv(13, 96, 72) = -17.
  EXPECT_EQ(font.lfHeight, -MulDiv(13, dpi, 72));
  EXPECT_EQ(font.lfQuality, 5) << "what the dialog does not show stays";
  // iPointSize counts tenths of a point, so 13 points are 130.
  EXPECT_EQ(request.iPointSize, 130);
  EXPECT_EQ(request.rgbColors, RGB(255, 0, 0));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FontDialogs, CancelChangesNothing) {
  LOGFONTW font = StartFont(ScreenDpi());
  // Compared byte for byte at the end, which also catches a change to a field that no control
  // shows.
  const LOGFONTW before = font;
  OnIdle() = [&](HWND dialog) {
    Select(dialog, kFontStyleId, LB_SETCURSEL, 0);
    SetDlgItemTextW(dialog, kFontSizeId, L"30");
    SendDlgItemMessageW(dialog, kFontStrikeOutId, BM_CLICK, 0, 0);
    Select(dialog, kFontColorId, CB_SETCURSEL, 3);
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
  };
  CHOOSEFONTW request = Request(owner_, &font, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, RGB(1, 2, 3));
  EXPECT_FALSE(ChooseFontW(&request));
  // Zero tells a cancelled dialog from one that failed, as both return FALSE.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::memcmp(&font, &before, sizeof font), 0);
  EXPECT_EQ(request.rgbColors, RGB(1, 2, 3));
  EXPECT_EQ(request.iPointSize, 0);
}

TEST_F(FontDialogs, WithoutEffectsTheirControlsAreHiddenAndTheirValuesKept) {
  LOGFONTW font = StartFont(ScreenDpi());
  // Starts true so that the test fails if the callback does not run.
  bool any_shown = true;
  OnIdle() = [&](HWND dialog) {
    any_shown = false;
    for (const int id : {kFontEffectsId, kFontStrikeOutId, kFontUnderlineId, kFontColorId, kFontColorLabelId}) {
      any_shown = any_shown || IsWindowVisible(GetDlgItem(dialog, id));
    }
    // The message reaches the check box although it is hidden; the underline must still come back
    // as it went in.
    SendDlgItemMessageW(dialog, kFontUnderlineId, BM_CLICK, 0, 0);
    Select(dialog, kFontStyleId, LB_SETCURSEL, 2);
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  };
  CHOOSEFONTW request = Request(owner_, &font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, RGB(1, 2, 3));
  ASSERT_TRUE(ChooseFontW(&request));
  EXPECT_FALSE(any_shown);
  // Style entry 2 is bold without italic: the style is taken over even though the effects are not.
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 0);
  EXPECT_EQ(font.lfUnderline, 1);
  EXPECT_EQ(request.rgbColors, RGB(1, 2, 3));
  EXPECT_EQ(request.iPointSize, 140);
}

TEST_F(FontDialogs, RefusesWhatItDoesNotOffer) {
  LOGFONTW font{};
  struct Case {
    DWORD size;
    LOGFONTW* font;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {sizeof(CHOOSEFONTW) - 1, &font, 0, CDERR_STRUCTSIZE},
      {sizeof(CHOOSEFONTW), nullptr, 0, CDERR_INITIALIZATION},
      {sizeof(CHOOSEFONTW), &font, CF_ENABLETEMPLATE, CDERR_NOTEMPLATE},
      {sizeof(CHOOSEFONTW), &font, CF_ENABLEHOOK, CDERR_NOHOOK},
  };
  for (const Case& c : cases) {
    CHOOSEFONTW request = Request(owner_, c.font, c.flags, 0);
    // Request fills in the right size, so each case puts its own over it; the first is one byte
    // short.
    request.lStructSize = c.size;
    EXPECT_FALSE(ChooseFontW(&request));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
  // A null record is reported with the same code as one of the wrong size.
  EXPECT_FALSE(ChooseFontW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
