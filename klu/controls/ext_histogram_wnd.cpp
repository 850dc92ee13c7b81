// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/ext_histogram_wnd.h"

#include <algorithm>

#include "kba/kim_drawing.h"
#include "kba/registry.h"
#include "klu/utils/language_cursor.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/histogram_picture.h"
#include "klu/utils/language_loader.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"

namespace {

// Draws the counts of an image or document into a picture once, then copies that picture and a
// level bar on every repaint. New data or options go through UpdatePicture, which recomputes the
// sizes, redraws the picture, repaints the window and puts it back in place. The place is kept as
// two fractions, written by dragging and turned back into pixels by MoveToRelativePosition. The
// registry key and the child or popup choice must be set before Create, which reads both. Menu
// choices differ by mode: a child changes its display, a popup its translucency.
constexpr wchar_t kClassName[] = L"KDA_EXTHISTOGRAMWND";
constexpr UINT kMenuId = 2024;
constexpr UINT kMoveCursorId = 21569;
constexpr UINT kTranslucentCommand = 10486;
constexpr UINT kTransparencyCommand = 10487;
constexpr UINT kHideCommand = 10472;
constexpr UINT kExposureCommand = 10479;
constexpr UINT kDarkCommand = 10477;
constexpr UINT kLightCommand = 10482;
// The commands of display types 0 to 5 and of sizes 0 to 2.
constexpr UINT kDisplayCommands[] = {10483, 10485, 10473, 10476, 10475, 10474};
constexpr UINT kSizeCommands[] = {10481, 10480, 10736};

// The signed macros matter: during a captured drag the pointer may be left of or above the window,
// which gives negative coordinates.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

SIZE ClientSize(HWND hwnd) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE WindowSize(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// MapWindowPoints takes the rectangle as two points; the null target window stands for the screen.
RECT ClientOnScreen(HWND hwnd) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// trunc(free × fraction + 0.5): the product in single precision, the addition in double.
int PlaceIn(int free, float fraction) {
  // With 301 free pixels and 0.5 this is 150.5 + 0.5 = 151. A window larger than its area has
  // negative free space: -5 at 1.0 gives -4.5, truncated to -4.
  return static_cast<int>(static_cast<double>(static_cast<float>(free) * fraction) + 0.5);
}

// The range holds one item, so no other item's mark is cleared. OnContextMenu therefore marks one
// item per group on a menu it gets for each opening and destroys afterwards.
void CheckRadio(HMENU menu, UINT command) { CheckMenuRadioItem(menu, command, command, command, MF_BYCOMMAND); }

}  // namespace

CExtHistogramWnd::CExtHistogramWnd() { UpdateSizes(); }

CExtHistogramWnd::~CExtHistogramWnd() {
  // The window must go while this object is still a CExtHistogramWnd: in the base destructor
  // WM_DESTROY would no longer reach this class's WindowProc, and the settings would not be saved.
  if (m_hWnd) DestroyWindow();
  KIMDeleteImageSafe(&hPicture);
}

void CExtHistogramWnd::UpdateSizes() {
  switch (nSize) {
    case 1: nPictureWidth = 256, nPictureHeight = 100; break;
    case 2: nPictureWidth = 512, nPictureHeight = 200; break;
    // Size 0 and any value outside 0 to 2 end here, so a stray registry value still gives a usable
    // picture.
    default: nPictureWidth = 128, nPictureHeight = 50; break;
  }
  nMargin = 2;
  nBarHeight = 5;
  // The extra pixels are two margins and a one-pixel border on both sides: 128 + 4 + 2 = 134.
  // Vertically they are margin 2, gap 1, bar 5, margin 2 and border 2, so 50 becomes 62. Paint
  // relies on the same layout.
  nWindowWidth = static_cast<int>(nPictureWidth) + 6;
  nWindowHeight = static_cast<int>(nPictureHeight) + 12;
}

void CExtHistogramWnd::LoadSettings() {
  const wchar_t* key = strRegKey.GetString();
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  fHPos = KbaLoadRegFloatW(key, L"hPos", 0.5f, 0, 0, 0);
  fVPos = KbaLoadRegFloatW(key, L"vPos", 1.0f, 0, 0, 0);
  bTransparent = KbaLoadRegBOOLW(key, L"bTransparent", 1, 0);
  nTransparency = KbaLoadRegIntW(key, L"nTransparency", 85, 0, 0, 0);
  nHistogramDisplayType = KbaLoadRegIntW(key, L"nHistogramDisplayType", 0, 0, 0, 0);
  bDark = KbaLoadRegBOOLW(key, L"bDark", 0, 0);
  // bFullSize merely supplies the fallback for Size: TRUE gives 1, the 256 × 100 picture, and
  // FALSE gives 0. SaveSettings writes Size alone.
  const int fullSize = KbaLoadRegBOOLW(key, L"bFullSize", 0, 0) != 0;
  nSize = KbaLoadRegIntW(key, L"Size", fullSize, 0, 0, 0);
  bExposureWarning = KbaLoadRegBOOLW(key, L"bExposureWarning", 1, 0);
}

void CExtHistogramWnd::SaveSettings() const {
  // Without a key nothing is stored, just as Create then loads nothing and keeps the member
  // values.
  if (strRegKey.IsEmpty()) return;
  const wchar_t* key = strRegKey.GetString();
  KbaSaveRegFloatW(key, L"hPos", fHPos, 0);
  KbaSaveRegFloatW(key, L"vPos", fVPos, 0);
  KbaSaveRegBOOLW(key, L"bTransparent", bTransparent, 0);
  KbaSaveRegIntW(key, L"nTransparency", nTransparency, 0);
  KbaSaveRegIntW(key, L"nHistogramDisplayType", nHistogramDisplayType, 0);
  KbaSaveRegBOOLW(key, L"bDark", bDark, 0);
  KbaSaveRegIntW(key, L"Size", nSize, 0);
  KbaSaveRegBOOLW(key, L"bExposureWarning", bExposureWarning, 0);
}

BOOL CExtHistogramWnd::Create(CWnd* owner) {
  // Loading comes before UpdateSizes because the stored nSize decides the size passed to CreateEx.
  // It also replaces display options set before this call.
  if (!strRegKey.IsEmpty()) LoadSettings();
  UpdateSizes();
  pOwner = owner;
  if (!RegisterControlClass(kClassName, CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  // WS_VISIBLE is absent and the position is 0, 0, so the owner has to place and show the window
  // after Create.
  const DWORD style = (bChild ? WS_CHILD : WS_POPUP) | WS_BORDER;
  if (!CreateEx(0, kClassName, L"ExtHistogramWnd", style, 0, 0, nWindowWidth, nWindowHeight,
                owner ? owner->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  if (!bChild) ApplyTransparency();
  return TRUE;
}

void CExtHistogramWnd::ApplyTransparency() {
  // nTransparency is a percentage scaled to 0 to 255 and rounded: 85 gives 216.75 + 0.5, so 217,
  // and 100 gives 255.
  const float alpha = static_cast<float>(nTransparency) * 255.0f / 100.0f + 0.5f;
  SetWindowTransparency(m_hWnd, bTransparent, static_cast<BYTE>(static_cast<int>(alpha)));
}

void CExtHistogramWnd::MoveOnly(int x, int y) {
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CExtHistogramWnd::MoveToRelativePosition(float h, float v) {
  // UpdatePicture calls this even before Create, so a missing window or owner simply ends it.
  if (!pOwner || !pOwner->m_hWnd || !m_hWnd) return;
  const HWND owner = pOwner->m_hWnd;
  if (!bChild) {
    // A popup is positioned in screen coordinates, so the owner's client origin is added to the
    // offset.
    const RECT r = ClientOnScreen(owner);
    MoveOnly(r.left + PlaceIn(r.right - r.left - nWindowWidth, h), r.top + PlaceIn(r.bottom - r.top - nWindowHeight, v));
    return;
  }
  // With bKeepInsideClient the fraction refers to the owner's whole window, scroll bars included,
  // which is the base OnMouseMove divides by. The two must stay alike or the window would jump
  // after a drag.
  const SIZE area = bKeepInsideClient ? WindowSize(owner) : ClientSize(owner);
  int x = PlaceIn(area.cx - nWindowWidth, h);
  int y = PlaceIn(area.cy - nWindowHeight, v);
  if (bKeepInsideClient) {
    RECT client{};
    ::GetClientRect(owner, &client);
    const LONG style = ::GetWindowLongW(owner, GWL_STYLE);
    // Pulls the window off the scroll bar. For an owner 300 high with client bottom 283, height 62
    // and fraction 1, y is 238; 238 + 62 passes 283, so y becomes 221.
    if ((style & WS_HSCROLL) && y + nWindowHeight > client.bottom) y = client.bottom - nWindowHeight;
    if ((style & WS_VSCROLL) && x + nWindowWidth > client.right) x = client.right - nWindowWidth;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, nWindowWidth, nWindowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CExtHistogramWnd::SetImage(HIMAGE image, HIMAGE mask) {
  // A null image drops the picture but leaves the earlier counts in histogram, so HasHistogram
  // must be asked before GetHistogramData is used.
  bHasHistogram = image != 0;
  if (image) FillHistogramData(image, mask, &histogram);
  UpdatePicture();
}

void CExtHistogramWnd::SetDocument(CTIEDocument* document) {
  bHasHistogram = document != nullptr;
  if (document) FillHistogramDataFromDocument(document, &histogram);
  UpdatePicture();
}

// Neither notifies the owner nor saves at once; the values reach the registry with the next
// SaveSettings, at the latest on WM_DESTROY.
void CExtHistogramWnd::SetDisplayOptions(int displayType, int size, BOOL dark, BOOL exposureWarning) {
  nHistogramDisplayType = displayType;
  nSize = size;
  bDark = dark;
  bExposureWarning = exposureWarning;
  UpdatePicture();
}

void CExtHistogramWnd::UpdatePicture() {
  // The sizes come first, since both the new picture and the final placement use them.
  UpdateSizes();
  KIMDeleteImageSafe(&hPicture);
  if (bHasHistogram) {
    hPicture = KIMCreateImage(static_cast<int>(nPictureWidth), static_cast<int>(nPictureHeight), 24);
    if (hPicture) {
      DrawHistogramPicture(histogram, hPicture, nHistogramDisplayType, bDark ? clrDarkBackground : clrLightBackground,
                           bExposureWarning);
    }
  }
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // In child mode this also applies a changed window size, not just the position.
  MoveToRelativePosition(fHPos, fVPos);
}

void CExtHistogramWnd::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int w = static_cast<int>(nPictureWidth), h = static_cast<int>(nPictureHeight);
  const int saved = SaveDC(dc);
  if (hPicture) {
    RECT picture{nMargin, nMargin, nMargin + w, nMargin + h};
    RECT visible = picture;
    KIMBitBlt(dc, &picture, hPicture, &visible, KIM_DRAW_WHOLE, SRCCOPY, 0);
    // For a picture 50 high the bar covers rows 53 to 57, one row below the picture's last row,
    // 51.
    const RECT bar{nMargin, h + 3, w + 2, h + 3 + nBarHeight};
    GradientFillH(dc, bar, RGB(0, 0, 0), RGB(255, 255, 255));
    // Cutting the picture and the bar out of the clip region lets the background fill below colour
    // just what surrounds them. RestoreDC lifts the exclusion again.
    ExcludeClipRect(dc, picture.left, picture.top, picture.right, picture.bottom);
    ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
  }
  FillSolidRectInclusive(dc, client, bDark ? clrDarkBackground : clrLightBackground);
  RestoreDC(dc, saved);
}

void CExtHistogramWnd::OnButtonDown(POINT point) {
  if (!bMovable) return;
  ::SetCapture(m_hWnd);
  // The grab point in client coordinates; OnMouseMove subtracts it so that the same spot stays
  // under the pointer.
  ptDrag = point;
  bDragging = TRUE;
}

void CExtHistogramWnd::OnMouseMove(POINT point) {
  if (!bDragging || !pOwner || !pOwner->m_hWnd) return;
  const HWND owner = pOwner->m_hWnd;
  if (bChild) {
    ::MapWindowPoints(m_hWnd, owner, &point, 1);
    int x = std::max(0, static_cast<int>(point.x - ptDrag.x));
    int y = std::max(0, static_cast<int>(point.y - ptDrag.y));
    const SIZE limit = bKeepInsideClient ? ClientSize(owner) : WindowSize(owner);
    // The upper limit is applied after the lower one, so it wins when the owner is smaller than
    // this window: 100 - 134 gives -34.
    x = std::min(x, static_cast<int>(limit.cx) - nWindowWidth);
    y = std::min(y, static_cast<int>(limit.cy) - nWindowHeight);
    MoveOnly(x, y);
    // The fraction is taken over the whole window size, as in MoveToRelativePosition: x 133 in a
    // frame 400 wide with a window of 134 is 133 / 266 = 0.5, which PlaceIn turns back into 133.
    const SIZE frame = WindowSize(owner);
    fHPos = static_cast<float>(x) / static_cast<float>(frame.cx - nWindowWidth);
    fVPos = static_cast<float>(y) / static_cast<float>(frame.cy - nWindowHeight);
    return;
  }
  ::ClientToScreen(m_hWnd, &point);
  const RECT r = ClientOnScreen(owner);
  const int x = std::min(std::max(static_cast<int>(point.x - ptDrag.x), static_cast<int>(r.left)),
                         static_cast<int>(r.right) - nWindowWidth);
  const int y = std::min(std::max(static_cast<int>(point.y - ptDrag.y), static_cast<int>(r.top)),
                         static_cast<int>(r.bottom) - nWindowHeight);
  MoveOnly(x, y);
  fHPos = static_cast<float>(x - r.left) / static_cast<float>(r.right - r.left - nWindowWidth);
  fVPos = static_cast<float>(y - r.top) / static_cast<float>(r.bottom - r.top - nWindowHeight);
}

void CExtHistogramWnd::OnButtonUp() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  bDragging = FALSE;
  // For a popup GetParent returns the owner, so the keyboard focus goes back to the view after a
  // click or drag.
  if (!bChild) ::SetFocus(::GetParent(m_hWnd));
}

void CExtHistogramWnd::OnChildMenuCommand(UINT command) {
  const HWND parent = ::GetParent(m_hWnd);
  // The window does not hide itself: the owner does it on this message, and no setting changes.
  if (command == kHideCommand) {
    ::SendMessageW(parent, WM_HISTOGRAM_HIDE, 0, 0);
    return;
  }
  for (int type = 0; type < 6; ++type) {
    if (command == kDisplayCommands[type]) nHistogramDisplayType = type;
  }
  for (int size = 0; size < 3; ++size) {
    if (command == kSizeCommands[size]) nSize = size;
  }
  if (command == kDarkCommand) bDark = TRUE;
  if (command == kLightCommand) bDark = FALSE;
  if (command == kExposureCommand) bExposureWarning = !bExposureWarning;
  // The picture is renewed before the owner is told, so a handler of the message already reads the
  // new state.
  UpdatePicture();
  ::SendMessageW(parent, WM_HISTOGRAM_SETTINGS, 0, 0);
  SaveSettings();
}

void CExtHistogramWnd::OnPopupMenuCommand(UINT command) {
  if (command == kTranslucentCommand) {
    // This path does not save; the new state is stored when the window is destroyed.
    bTransparent = !bTransparent;
    ApplyTransparency();
  } else if (command == kTransparencyCommand) {
    // The opacity dialog of the filters comes with them; until then the stored opacity stays.
    ApplyTransparency();
  }
}

void CExtHistogramWnd::OnContextMenu(POINT screen) {
  const HMENU menu = LoadLanguagePopupMenu(kMenuId);
  if (!menu) return;
  UINT command = 0;
  if (bChild) {
    DeleteMenu(menu, kTranslucentCommand, MF_BYCOMMAND);
    DeleteMenu(menu, kTransparencyCommand, MF_BYCOMMAND);
    // The range check guards the array index, because the value comes unchecked from the registry
    // or from SetDisplayOptions. An unknown type leaves every display item unmarked.
    if (nHistogramDisplayType >= 0 && nHistogramDisplayType < 6) CheckRadio(menu, kDisplayCommands[nHistogramDisplayType]);
    if (nSize >= 0 && nSize < 3) CheckRadio(menu, kSizeCommands[nSize]);
    CheckRadio(menu, bDark ? kDarkCommand : kLightCommand);
    CheckMenuItem(menu, kExposureCommand, MF_BYCOMMAND | (bExposureWarning ? MF_CHECKED : MF_UNCHECKED));
    // Menu style 0 asks for the plain menu: the own menu system drawn in the system colours.
    command = ExtTrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr,
                                static_cast<BOOL>(nMenuStyle));
    if (command) OnChildMenuCommand(command);
  } else {
    if (bTransparent) {
      CheckMenuItem(menu, kTranslucentCommand, MF_BYCOMMAND | MF_CHECKED);
    } else {
      EnableMenuItem(menu, kTransparencyCommand, MF_BYCOMMAND | MF_GRAYED);
    }
    command = ExtTrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr,
                                static_cast<BOOL>(nMenuStyle));
    OnPopupMenuCommand(command);
  }
  DestroyMenu(menu);
  // A command handler in the owner may have destroyed the window by now, hence the test.
  if (m_hWnd) ::SetFocus(::GetParent(m_hWnd));
}

LRESULT CExtHistogramWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    // Paint covers the whole client area, so erasing first would just add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_LBUTTONDOWN: OnButtonDown(PointOf(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_SETCURSOR: ::SetCursor(LoadLanguageCursor(kMoveCursorId, IDC_SIZEALL)); return TRUE;
    case WM_CONTEXTMENU: OnContextMenu(PointOf(lParam)); return 0;
    // Saved here because dragging and the popup's translucency do not save on their own.
    case WM_DESTROY: SaveSettings(); break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
