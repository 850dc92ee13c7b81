// SPDX-License-Identifier: GPL-3.0-or-later
// The "RICHEDIT" class: narrow text in and out of its selection, lengths in bytes, one
// character format for the control, the background colour and event mask it keeps, typing,
// and the rich-edit library name that loads the platform's own module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/richedit.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Drives the control by sending it messages and reading back lengths, text, formats and painted
// pixels. The usual round is a selection set by character range, a replacement or a read of it,
// then a check of the whole text. Typed text goes in through the null host instead and lands in
// the focused window, so those tests call SetFocus first. EM_GETSELTEXT is told no buffer size, so
// a selection read through the helper must fit 63 bytes and a terminator; the longest here is 13
// bytes.
std::string Selected(HWND edit) {
  char buffer[64] = {};
  const LRESULT length = SendMessageA(edit, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(length));
  return buffer;
}

// Positions count characters, not bytes, and 0 to -1 selects the whole text.
void Select(HWND edit, LONG from, LONG to) {
  CHARRANGE range{from, to};
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

TEST(RichEditTest, NarrowTextGoesInAndOutOfTheSelection) {
  RecordingParent parent;
  HWND edit = parent.Add(RICHEDIT_CLASSW, L"", 0, RECT{10, 10, 210, 40}, 7);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("caf\xC3\xA9 au lait"));
  // The é takes two bytes, so 12 characters make a length of 13.
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 13);
  Select(edit, 0, -1);
  EXPECT_EQ(Selected(edit), "caf\xC3\xA9 au lait");
  // Characters 5 and 6 are "au", since é is the one character at 3; counted in bytes, 5 to 7 would
  // give " a".
  Select(edit, 5, 7);
  EXPECT_EQ(Selected(edit), "au");
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("en"));
  Select(edit, 0, -1);
  EXPECT_EQ(Selected(edit), "caf\xC3\xA9 en lait");
  Select(edit, 0, -1);
  // Replacing a full selection with an empty string is how the text is cleared.
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 0);
  SetFocus(edit);
  null_host::TypeText(L"xy");
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 2);
}

TEST(RichEditTest, TakesTextPastItsWidth) {
  RecordingParent parent;
  // The box is 20 pixels wide and has no ES_AUTOHSCROLL, the case where a plain edit control stops
  // taking typed text at its right edge.
  HWND edit = parent.Add(RICHEDIT_CLASSW, L"", 0, RECT{10, 10, 30, 30}, 7);
  SetFocus(edit);
  null_host::TypeText(L"a longer line than the box");
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 26);
}

TEST(RichEditTest, KeepsOneFormatABackgroundAndAnEventMask) {
  RecordingParent parent;
  HWND edit = parent.Add(RICHEDIT_CLASSW, L"", 0, RECT{10, 10, 210, 40}, 7);
  // The height is in twips, 1440 to the inch: 240 is 12 points, or 16 pixels at 96 dpi, hence the
  // lfHeight of -16 below. CFE_BOLD becomes weight 700.
  CHARFORMATA format{sizeof(CHARFORMATA), 0xE800000F, CFE_BOLD, 240, 0, RGB(1, 2, 3), 0, 0, {}};
  std::strcpy(format.szFaceName, "DejaVu Sans");
  EXPECT_EQ(SendMessageA(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format)), 1);
  CHARFORMATA back{};
  back.cbSize = sizeof back;
  SendMessageA(edit, EM_GETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&back));
  // Compares whole structures, so the mask and the zeros after the face name must come back too.
  EXPECT_EQ(std::memcmp(&back, &format, sizeof format), 0);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW shown{};
  GetObjectW(font, sizeof shown, &shown);
  EXPECT_EQ(shown.lfHeight, -16);
  EXPECT_EQ(shown.lfWeight, 700);
  // The answer is the colour being replaced, so this first call reveals the default, white.
  EXPECT_EQ(SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 255)), static_cast<LRESULT>(RGB(255, 255, 255)));
  EXPECT_EQ(SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(9, 9, 9)), static_cast<LRESULT>(RGB(0, 0, 255)));
  EXPECT_EQ(SendMessageA(edit, EM_SETEVENTMASK, 0, static_cast<LPARAM>(0xFFFFFFFF)), 0);
  // Cut to 32 bits, so the check holds whether or not the mask was sign-extended into the wider
  // LRESULT.
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(edit, EM_SETEVENTMASK, 0, 0)), 0xFFFFFFFFu);
}

// The text is painted in the character format's colour when the format carries one, else in
// the colour the parent chooses (black here).
TEST(RichEditTest, PaintsItsTextInTheFormatsColour) {
  RecordingParent parent;
  const struct {
    const char* name;
    DWORD mask;
    bool coloured;
  } cases[] = {{"with the colour", 0xE800000F, true}, {"without it", 0xA800000F, false}};
  for (const auto& c : cases) {
    HWND edit = parent.Add(RICHEDIT_CLASSW, L"WWWW", 0, RECT{10, 10, 210, 50}, 7);
    CHARFORMATA format{sizeof(CHARFORMATA), c.mask, 0, 360, 0, RGB(160, 0, 0), 0, 0, {}};
    std::strcpy(format.szFaceName, "DejaVu Sans");
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    InvalidateRect(edit, nullptr, TRUE);
    // Paints at once, so the pixels read below are current.
    UpdateWindow(edit);
    const HDC dc = GetDC(edit);
    bool red = false, ink = false;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) {
        const COLORREF pixel = GetPixel(dc, x, y);
        // White and black both give a difference of 0, while the full text colour gives 160; 60
        // also accepts partly covered edge pixels.
        red = red || GetRValue(pixel) - GetGValue(pixel) > 60;
        // The red text never goes below 160 in this channel, so this finds black text and is
        // checked for the uncoloured case alone.
        ink = ink || GetRValue(pixel) < 128;
      }
    ReleaseDC(edit, dc);
    EXPECT_EQ(red, c.coloured) << c.name;
    if (!c.coloured) EXPECT_TRUE(ink) << "the text is painted";
    DestroyWindow(edit);
  }
}

TEST(RichEditTest, TheRichEditLibraryIsThePlatformItself) {
  HMODULE library = LoadLibraryA("RICHED32.DLL");
  ASSERT_NE(library, nullptr);
  // Finds the platform's module from the address of one of its own functions, so no module name is
  // needed.
  EXPECT_EQ(library, ModuleOfAddress(reinterpret_cast<const void*>(&SendMessageA)));
  EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
}  // namespace kp::ui
