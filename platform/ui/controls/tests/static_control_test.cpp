// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/static_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Checks static controls from the outside: the commands their parent records, the answers to image
// messages, and pixels read from the parent's client area. Shapes are given and pixels read in the
// same parent coordinates, so expected spots follow directly from this 100 by 40 rectangle. The
// painting tests call UpdateWindow on the parent before they read, because creating a child does
// not by itself put its pixels there. Bitmaps, brushes and icons belong to the tests, which delete
// them after destroying the controls that use them.
constexpr RECT kStaticRect{20, 20, 120, 60};

// Packs x into the low word and y into the high word, as mouse messages expect.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

TEST(StaticControlTest, ReportsClicksAndEnablingOnlyWithNotifyStyle) {
  RecordingParent parent;
  // Both entries must have the same type for the list to be deduced, hence DWORD{0}.
  for (const DWORD notify : {DWORD{0}, SS_NOTIFY}) {
    HWND label = parent.Add(WC_STATICW, L"Label", SS_LEFT | notify, kStaticRect, 9);
    EXPECT_EQ(SendMessageW(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // A label without SS_NOTIFY answers HTTRANSPARENT, so the mouse goes to the window below it.
    EXPECT_EQ(SendMessageW(label, WM_NCHITTEST, 0, Point(40, 30)) == HTTRANSPARENT, notify == 0);
    // Sent straight to the label, past the hit test, so a plain label has to drop clicks that do
    // reach it.
    SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    SendMessageW(label, WM_LBUTTONUP, 0, Point(5, 5));
    SendMessageW(label, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(5, 5));
    EnableWindow(label, FALSE);
    EnableWindow(label, TRUE);
    // The order matters: one click, the double click, then disabling and enabling. The plain label
    // must send nothing at all.
    const std::vector<WORD> expected =
        notify ? std::vector<WORD>{STN_CLICKED, STN_DBLCLK, STN_DISABLE, STN_ENABLE} : std::vector<WORD>{};
    EXPECT_EQ(parent.Commands(label), expected) << "style " << notify;
    DestroyWindow(label);
  }
}

TEST(StaticControlTest, PaintsTextOnTheParentsColour) {
  RecordingParent parent;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The parent hands this brush back when the label asks for its colours.
  parent.ctlcolor_brush = red;
  HWND label = parent.Add(WC_STATICW, L"Text", SS_LEFT, kStaticRect, 10);
  UpdateWindow(parent.hwnd());
  const std::vector<testing::ParentRecord> asked = parent.Of(WM_CTLCOLORSTATIC);
  ASSERT_FALSE(asked.empty());
  // The colour request names the asking control in lParam.
  EXPECT_EQ(reinterpret_cast<HWND>(asked.back().lParam), label);
  // The bottom right corner is far from the short, left-aligned text, so it shows the brush alone.
  EXPECT_EQ(parent.PixelAt(kStaticRect.right - 2, kStaticRect.bottom - 2), RGB(255, 0, 0));
  // Some of the text's pixels are not the background.
  int text_pixels = 0;
  for (int x = kStaticRect.left; x < kStaticRect.left + 30; ++x) {
    for (int y = kStaticRect.top; y < kStaticRect.top + 14; ++y) text_pixels += parent.PixelAt(x, y) != RGB(255, 0, 0);
  }
  EXPECT_GT(text_pixels, 0);
  DestroyWindow(label);
  // Deleted once the label that paints with it is gone.
  DeleteObject(red);
}

TEST(StaticControlTest, DrawsRectanglesFramesAndEtchedLines) {
  struct Case {
    DWORD type;
    int inside_color;  // system colour in the middle, -1: the parent's background
    int edge_color;    // system colour on the left edge halfway down, -1: background
  };
  // The filled types have one colour throughout, while the frames and the etched line must leave
  // the middle as it was; the two sample points, (70, 40) and (20, 40), tell them apart.
  const Case cases[] = {
      {SS_BLACKRECT, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME},
      {SS_GRAYRECT, COLOR_BACKGROUND, COLOR_BACKGROUND},
      {SS_WHITERECT, COLOR_WINDOW, COLOR_WINDOW},
      {SS_BLACKFRAME, -1, COLOR_WINDOWFRAME},
      {SS_WHITEFRAME, -1, COLOR_WINDOW},
      {SS_ETCHEDVERT, -1, COLOR_BTNSHADOW},
  };
  RecordingParent parent;
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  // Turns -1 into the parent's background, the button face colour, and any other value into that
  // system colour.
  auto color_of = [&](int index) { return index < 0 ? background : GetSysColor(index); };
  for (const Case& c : cases) {
    HWND shape = parent.Add(WC_STATICW, L"", c.type, kStaticRect, 11);
    UpdateWindow(parent.hwnd());
    const int middle_y = (kStaticRect.top + kStaticRect.bottom) / 2;
    EXPECT_EQ(parent.PixelAt((kStaticRect.left + kStaticRect.right) / 2, middle_y), color_of(c.inside_color))
        << "type " << c.type;
    EXPECT_EQ(parent.PixelAt(kStaticRect.left, middle_y), color_of(c.edge_color)) << "type " << c.type;
    DestroyWindow(shape);
    // Repaints the uncovered area before the next shape; otherwise the empty middle of a frame
    // could still show the rectangle drawn there earlier.
    UpdateWindow(parent.hwnd());
  }
}

TEST(StaticControlTest, ImagesFollowTheirType) {
  RecordingParent parent;
  // The bits are left unset because this test looks at handles and sizes, not at the picture.
  HBITMAP first = CreateBitmap(16, 12, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(16, 12, 1, 32, nullptr);
  HWND picture = parent.Add(WC_STATICW, L"", SS_BITMAP, kStaticRect, 12);
  // Setting an image answers with the one it replaces, 0 the first time, so the caller can get its
  // earlier bitmap back and delete it.
  EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  // The image type must match the control's style: a bitmap static refuses an icon and reports
  // none.
  EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  RECT client{};
  GetClientRect(picture, &client);
  EXPECT_EQ(client.right, 16);  // the control took the bitmap's size
  EXPECT_EQ(client.bottom, 12);

  // With SS_CENTERIMAGE the picture is placed inside the control, which therefore does not shrink
  // to 16 by 12.
  HWND centred = parent.Add(WC_STATICW, L"", SS_BITMAP | SS_CENTERIMAGE, kStaticRect, 13);
  SendMessageW(centred, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first));
  GetClientRect(centred, &client);
  EXPECT_EQ(client.right, 100);  // its own size kept

  HWND text = parent.Add(WC_STATICW, L"Text", SS_LEFT, kStaticRect, 14);
  // A text static holds no image, so there is nothing to give back.
  EXPECT_EQ(SendMessageW(text, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  DestroyWindow(picture);
  DestroyWindow(centred);
  DestroyWindow(text);
  DeleteObject(first);
  DeleteObject(second);
}

TEST(StaticControlTest, IconStaticShowsItsIcon) {
  RecordingParent parent;
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);  // all 0: opaque everywhere
  // Pixels are 0x00RRGGBB, so the low byte is blue; a COLORREF has blue in the third byte, so the
  // check below uses RGB(0, 0, 255).
  std::vector<uint32_t> blue(16 * 16, 0x000000FFu);
  HBITMAP color = CreateBitmap(16, 16, 1, 32, blue.data());
  // TRUE makes an icon rather than a cursor, and the hot spot is then unused. The icon gets copies
  // of both bitmaps, so the test still deletes its own.
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  HWND picture = parent.Add(WC_STATICW, L"", SS_ICON, kStaticRect, 15);
  // This message takes the icon in wParam, unlike STM_SETIMAGE, and answers with the earlier icon,
  // here none.
  EXPECT_EQ(SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
  EXPECT_EQ(SendMessageW(picture, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
  UpdateWindow(parent.hwnd());
  // The middle of the 16 by 16 icon, which is drawn from the control's top left corner.
  EXPECT_EQ(parent.PixelAt(kStaticRect.left + 8, kStaticRect.top + 8), RGB(0, 0, 255));
  DestroyWindow(picture);
  DestroyIcon(icon);
  DeleteObject(mask);
  DeleteObject(color);
}

TEST(StaticControlTest, EllipsisKeepsTextOnOneLine) {
  RecordingParent parent;
  const wchar_t* text = L"A long sentence that needs more than one line in a narrow label";
  // Counts the pixel rows that hold at least one pixel off the background, a measure of how many
  // lines were drawn that needs no font sizes. The inner loop stops at the first such pixel.
  auto rows_with_ink = [&](DWORD style) {
    HWND label = parent.Add(WC_STATICW, text, style, RECT{20, 20, 120, 80}, 16);
    UpdateWindow(parent.hwnd());
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    int rows = 0;
    for (int y = 20; y < 80; ++y) {
      bool ink = false;
      for (int x = 20; x < 120 && !ink; ++x) ink = parent.PixelAt(x, y) != background;
      rows += ink;
    }
    DestroyWindow(label);
    // Clears the old text, so the next count does not include its rows.
    UpdateWindow(parent.hwnd());
    return rows;
  };
  const int wrapped = rows_with_ink(SS_LEFT);
  const int shortened = rows_with_ink(SS_LEFT | SS_ENDELLIPSIS);
  // Guards the comparison below, which a label that painted nothing would also pass.
  EXPECT_GT(shortened, 0);
  EXPECT_GT(wrapped, shortened);
}

}  // namespace
}  // namespace kp::ui
