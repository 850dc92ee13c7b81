// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/panels/histogram_panel.h"

#include <cmath>

#include "kba/kim_drawing.h"
#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/histogram.h"
#include "klu/utils/histogram_picture.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/gdi/blit.h"
#include "platform/ui/menu.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace {

// Keeps histogram data and a picture drawn from it as two separate stages. SetImage fills the
// data, and UpdatePicture redraws the picture from it, so a new view, exposure setting or colour
// scheme does not need the image again. Paint only copies the finished picture and adds a grey
// scale below it. Settings are read in Create and written back when the window is destroyed.
constexpr wchar_t kClassName[] = L"KDA_EXTPANELHISTOGRAM";
constexpr UINT kMenuId = 2024;
// Commands of the larger histogram window that the panel does not offer.
constexpr UINT kRemovedCommands[] = {10481, 10480, 10736, 10482, 10477, 10486, 10487, 10472};

}  // namespace

CExtPanelHistogram::CExtPanelHistogram() {
  RegisterControlClass(kClassName, CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

CExtPanelHistogram::~CExtPanelHistogram() {
  // The window has to go while this object is still a CExtPanelHistogram: in the base destructor
  // the WindowProc override would no longer be called, and WM_DESTROY would not reach
  // SaveSettings. The picture is freed afterwards, when nothing can paint it.
  DestroyWindow();
  if (hPicture) KIMDeleteImage(hPicture);
}

// Window and picture sizes change together. The small form leaves 134 - 128 = 6 and 62 - 50 = 12
// pixels, so the centred picture starts at 3, 6 and the scale fits below it.
void CExtPanelHistogram::SetSizes() {
  nWndWidth = bFullSize ? 262 : 134;
  nWndHeight = bFullSize ? 112 : 62;
  nPicWidth = bFullSize ? 256 : 128;
  nPicHeight = bFullSize ? 100 : 50;
}

BOOL CExtPanelHistogram::Create(CWnd* parent, UINT id, const wchar_t* registryKey) {
  strRegKey = registryKey ? registryKey : L"";
  pParent = parent;
  if (!strRegKey.IsEmpty()) {
    const wchar_t* key = strRegKey.GetString();
    nHistogramDisplayType = KbaLoadRegIntW(key, L"nHistogramDisplayType", nHistogramDisplayType, 0, 5, 0);
    bDark = KbaLoadRegBOOLW(key, L"bDark", bDark, 0);
    bFullSize = KbaLoadRegBOOLW(key, L"bFullSize", bFullSize, 0);
    bExposureWarning = KbaLoadRegBOOLW(key, L"bExposureWarning", bExposureWarning, 0);
    // The stored bFullSize decides the size, so this must run before CreateEx uses it.
    SetSizes();
  }
  return CreateEx(0, kClassName, L"ExtHistogramWnd", WS_CHILD, 0, 0, nWndWidth, nWndHeight,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// A null image only clears the flag; the old data stays in histogram but is not drawn. The image
// and mask handles are not stored by this class.
void CExtPanelHistogram::SetImage(HIMAGE image, HIMAGE mask) {
  if (image) {
    FillHistogramData(image, mask, &histogram);
    bHasData = TRUE;
  } else {
    bHasData = FALSE;
  }
  UpdatePicture();
}

void CExtPanelHistogram::UpdatePicture() {
  SetSizes();
  if (hPicture) KIMDeleteImage(hPicture);
  hPicture = 0;
  if (bHasData) {
    hPicture = KIMCreateImage(nPicWidth, nPicHeight, 24);
    if (hPicture) {
      DrawHistogramPicture(histogram, hPicture, nHistogramDisplayType,
                           theThemeManager.GetColorScheme(bUseScheme)->clrFace, bExposureWarning);
    }
  }
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

RECT CExtPanelHistogram::PictureRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const int w = hPicture ? KIMWidth(hPicture) : nPicWidth, h = hPicture ? KIMHeight(hPicture) : nPicHeight;
  // floor rounds the same way when the client is smaller than the picture: a width of 124 against
  // 128 gives floor(-1.5) = -2, where the cast alone would give -1.
  const int x = static_cast<int>(std::floor((client.right - w) / 2.0 + 0.5));
  const int y = static_cast<int>(std::floor((client.bottom - h) / 2.0 + 0.5));
  return RECT{x, y, x + w, y + h};
}

void CExtPanelHistogram::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  FillSolidRect(dc, RECT{0, 0, client.right + 1, client.bottom + 1},
                theThemeManager.GetColorScheme(bUseScheme)->clrFace);
  if (!hPicture) return;
  RECT picture = PictureRect();
  KIMBitBlt(dc, &picture, hPicture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  GradientFillH(dc, RECT{picture.left, picture.bottom + 1, picture.right, picture.bottom + 1 + nScaleHeight},
                RGB(0, 0, 0), RGB(255, 255, 255));
}

HMENU CExtPanelHistogram::PrepareContextMenu() const {
  const HMENU menu = LoadLanguagePopupMenu(kMenuId);
  if (!menu) return nullptr;
  for (const UINT command : kRemovedCommands) DeleteMenu(menu, command, MF_BYCOMMAND);
  // Deleting commands can leave separators side by side or at an end, so this follows the loop.
  RemoveExtraSeparators(menu);
  if (nHistogramDisplayType >= 0 && nHistogramDisplayType < 6) {
    const UINT current = kHistogramViewCommands[nHistogramDisplayType];
    // The range holds just the current command, so no other item is unchecked. That is enough
    // because the menu is loaded anew each time. The caller must destroy the returned menu.
    CheckMenuRadioItem(menu, current, current, current, MF_BYCOMMAND);
  }
  CheckMenuItem(menu, kHistogramExposureCommand, MF_BYCOMMAND | (bExposureWarning ? MF_CHECKED : MF_UNCHECKED));
  return menu;
}

void CExtPanelHistogram::OnMenuCommand(UINT command) {
  // TPM_RETURNCMD yields 0 when the menu is closed without a choice.
  if (command == 0) return;
  for (int type = 0; type < 6; ++type) {
    if (command == kHistogramViewCommands[type]) nHistogramDisplayType = type;
  }
  if (command == kHistogramExposureCommand) bExposureWarning = !bExposureWarning;
  UpdatePicture();
}

void CExtPanelHistogram::ShowContextMenu(POINT screen) {
  const HMENU menu = PrepareContextMenu();
  if (!menu) return;
  // Without the scheme the own menu is drawn in the system colours.
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr, bUseScheme);
  DestroyMenu(menu);
  OnMenuCommand(command);
}

void CExtPanelHistogram::SaveSettings() const {
  if (strRegKey.IsEmpty()) return;
  const wchar_t* key = strRegKey.GetString();
  KbaSaveRegBOOLW(key, L"nHistogramDisplayType", nHistogramDisplayType, 0);
  KbaSaveRegBOOLW(key, L"bDark", bDark, 0);
  KbaSaveRegBOOLW(key, L"bFullSize", bFullSize, 0);
  KbaSaveRegBOOLW(key, L"bExposureWarning", bExposureWarning, 0);
}

LRESULT CExtPanelHistogram::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_CONTEXTMENU:
      // Screen coordinates are negative on a monitor left of or above the primary one, so both
      // words are read as signed.
      ShowContextMenu(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_KLU_SCHEMECHANGED:
      UpdatePicture();
      return 0;
    case WM_DESTROY: SaveSettings(); break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
