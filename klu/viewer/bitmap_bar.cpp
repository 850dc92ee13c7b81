// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/bitmap_bar.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "kba/registry.h"
#include "kba/strings.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/viewer/preview_wnd.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"

namespace {

// Keeps four prepared strings and a collapsed flag, and draws the strings in two lines. SetEntry
// queries the item and rebuilds the strings without asking for a repaint; Paint only reads them.
// OnToggle flips the flag and has the owner lay out again, and the WM_SIZE that follows a change
// of size puts the button in its place. The flag is read from the registry on construction and
// written back only on destruction.
constexpr const wchar_t* kPreferences = L"Preferences";
constexpr const wchar_t* kCollapsedValue = L"HideBitmapInfoBar";
constexpr UINT kCreatedLabel = 31042;
constexpr UINT kModifiedLabel = 30194;
constexpr UINT kSizeLabel = 30191;
constexpr UINT kDimensionsLabel = 30188;

// The label of the resource module, ": " and the value.
std::wstring Labelled(UINT label, const std::wstring& value) { return LoadText(label) + L": " + value; }

// The time as the user's short date, a space and the time without seconds, in local time;
// empty for a zero time or one that cannot be shown.
std::wstring TimeText(const FILETIME& time) {
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return {};
  // The returned buffer is owned here and freed with delete[]; a null one becomes the empty
  // string, for which SetEntry leaves out the label too.
  const std::unique_ptr<wchar_t[]> text(KbaFileTimeToText(kp::FileTimeTicks(time), FALSE, TRUE));
  return text ? std::wstring(text.get()) : std::wstring();
}

// Measures with the font selected into the DC at that moment, so Paint selects the message font
// before calling it.
LONG TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

HFONT MessageFont() {
  const HFONT font = theThemeManager.GetMessageFont();
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

CKluBitmapBar::CKluBitmapBar() : collapsed(KbaLoadRegBOOLW(kPreferences, kCollapsedValue, 0, 0)) {}

CKluBitmapBar::~CKluBitmapBar() { KbaSaveRegBOOLW(kPreferences, kCollapsedValue, collapsed, 0); }

BOOL CKluBitmapBar::CanShow(const CKluPreviewImageCache::Entry* entry) const {
  return m_hWnd && entry && entry->kind == KDA_LOADED_IMAGE && entry->pending == nullptr;
}

int CKluBitmapBar::GetHeight(int* width, int* height) const {
  if (width) *width = kCollapsedSize;
  if (height) *height = kCollapsedSize;
  // The 4 matches Paint's spacing: 1 pixel above, 2 between the lines and 1 below. A font height
  // of 15 gives 34. The outs are filled whether or not the bar is collapsed.
  return collapsed ? 0 : 2 * theThemeManager.GetMessageFontHeight() + 4;
}

void CKluBitmapBar::SetEntry(const CKluPreviewImageCache::Entry* entry) {
  // Emptied before anything is queried, so a query that fails leaves its text blank instead of
  // showing the previous entry's.
  firstTimeText.clear();
  secondTimeText.clear();
  sizeText.clear();
  dimensionsText.clear();
  if (!entry || !entry->item) return;
  const kp::ComPtr<IKdaItem> item = entry->item;
  FILETIME first{}, second{};
  if (SUCCEEDED(item->GetFileTimes(&first, &second))) {
    if (const std::wstring text = TimeText(first); !text.empty()) firstTimeText = Labelled(kCreatedLabel, text);
    if (const std::wstring text = TimeText(second); !text.empty()) secondTimeText = Labelled(kModifiedLabel, text);
  }
  uint32_t low = 0, high = 0;
  // Stricter than the SUCCEEDED tests around it: another success code, such as S_FALSE, also
  // yields no size text.
  if (item->GetFileSize(&low, &high) == S_OK) {
    wchar_t size[256] = {};
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301 bytes.
    Kba::GenerateFileSizeTextW((static_cast<int64_t>(high) << 32) | low, size, 256, 1, Kba::FileSizeBytes, 0,
                               nullptr);
    sizeText = Labelled(kSizeLabel, size);
  }
  int32_t type = 0, width = 0, height = 0, depth = 0;
  uint32_t flags = 0;
  if (SUCCEEDED(item->GetImageInfo(&type, &width, &height, &depth, &flags))) {
    // The dashes stay when the query succeeds but the width, height or depth is zero.
    wchar_t dimensions[64] = L"---";
    if (width != 0 && height != 0 && depth != 0) std::swprintf(dimensions, 64, L"%i x %i x %i", width, height, depth);
    dimensionsText = Labelled(kDimensionsLabel, dimensions);
  }
}

void CKluBitmapBar::OnToggle() {
  // Flipped first, because Glyph reads the new value. Without an owner the flag and glyph still
  // change, but no layout is requested.
  collapsed = !collapsed;
  if (toggleButton.m_hWnd) toggleButton.UpdateGlyph(Glyph());
  if (owner) owner->RecalcLayout(TRUE);
}

void CKluBitmapBar::PlaceButton() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // In a client area 400 wide and 34 high the expanded bar's button sits at (388, 2); in a
  // collapsed one of 12 by 12 it fills the whole area from (0, 0).
  const int top = collapsed ? client.bottom - kCollapsedSize : 2;
  toggleButton.MoveWindow(client.right - kCollapsedSize, top, kCollapsedSize, kCollapsedSize, TRUE);
}

void CKluBitmapBar::Paint(HDC dc) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT fill = client;
  FillSolidRectInclusive(dc, fill, scheme->clrFace);
  DrawSolidLine(dc, client.left, client.top, client.right, client.top, scheme->clrLight);

  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, scheme->clrButtonText);
  const HGDIOBJ oldFont = SelectObject(dc, MessageFont());
  RECT area = client;
  InflateRect(&area, -1, -1);
  const int lineHeight = theThemeManager.GetMessageFontHeight();
  // The wider of the two left texts sets the column for both lines, so the two times start at the
  // same x.
  const LONG leftWidth = std::max(TextWidth(dc, sizeText), TextWidth(dc, dimensionsText)) + 10;
  const LONG secondTop = area.top + lineHeight + 2;
  TextOutW(dc, area.left, area.top, sizeText.data(), static_cast<int>(sizeText.size()));
  TextOutW(dc, area.left, secondTop, dimensionsText.data(), static_cast<int>(dimensionsText.size()));
  // The times are shortened with "..." to what remains beside the left column and the button.
  for (const auto& [text, top] : {std::pair{&firstTimeText, area.top}, {&secondTimeText, secondTop}}) {
    // The 12 on the right keeps the text clear of the button. With a client 400 wide and a
    // leftWidth of 110 the box runs from 111 to 387; on a bar too narrow for any box the time is
    // not drawn.
    RECT box{area.left + leftWidth, top, area.right - 12, top + lineHeight};
    if (box.right > box.left) {
      DrawTextW(dc, text->data(), static_cast<int>(text->size()), &box,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }
  // The caller's DC gets back its font, colour and mode; the message font is not deleted, as it
  // belongs to the theme manager or is a stock object.
  SelectObject(dc, oldFont);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

LRESULT CKluBitmapBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (Default() == -1) return -1;
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // Created at the expanded position even when the bar starts collapsed; PlaceButton corrects
      // that on WM_SIZE.
      toggleButton.Create(this, RECT{client.right - kCollapsedSize, 2, client.right, 2 + kCollapsedSize}, kToggleId);
      toggleButton.SetGlyph(Glyph());
      toggleButton.ShowWindow(SW_SHOW);
      return 0;
    }
    case WM_SIZE:
      Default();
      // A size message can arrive while the button has no window yet.
      if (toggleButton.m_hWnd) PlaceButton();
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // The same colour that Paint fills with, so erasing shows no flash of another one; returning
      // 1 reports the background as done.
      FillSolidRectInclusive(reinterpret_cast<HDC>(wParam), client, theThemeManager.GetColorScheme(TRUE)->clrFace);
      return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); });
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kToggleId) {
        OnToggle();
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
