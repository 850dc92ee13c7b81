// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/main_fs_bar.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/messages.h"

namespace {

// Paints a themed popup bar and holds the rules for showing it, placing it and mapping its
// commands. The window class keeps only theme sizes and a scheme flag, while the free functions
// work from their arguments alone and need no window. A caller gathers FSBarFacts, passes them to
// DecideFSBar and carries out the returned action itself.
constexpr wchar_t kClassName[] = L"WND_KLUMAINFSBAR";
// The cursor shows the bar at most this far below the frame's top ...
constexpr int kShowBand = 2;
// ... and hides it this far below the bar.
constexpr int kHideMargin = 10;

}  // namespace

CMainFSBar::CMainFSBar() { CThemeManager::GetToolButtonSize(FALSE, &m_nIconSize, &m_nButtonSize); }

BOOL CMainFSBar::Create(CWnd* owner, const RECT& rect) {
  if (!RegisterControlClass(kClassName, CS_SAVEBITS)) return FALSE;
  return CreateEx(0, kClassName, L"KluMainFSBar", WS_POPUP | WS_CLIPCHILDREN, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, owner->GetSafeHwnd(), nullptr);
}

int CMainFSBar::GetHeight() const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  return client.bottom - client.top;
}

LRESULT CMainFSBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // The bar's whole look is drawn during the erase; returning 1 tells Windows that the
      // background is done.
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_SIZE:
      // Sizing goes straight to Windows and skips CWnd::WindowProc.
      return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CMainFSBar::PaintBackground(HDC dc) const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(m_bUseScheme);
  RECT fill = client;
  FillSolidRectInclusive(dc, fill, scheme.clrFace);
  DrawSolidLine(dc, client.left, client.bottom - 1, client.right, client.bottom - 1, scheme.clrDarkShadow);
}

FSBarAction DecideFSBar(const FSBarFacts& facts) {
  const POINT& cursor = facts.ptCursor;
  const RECT& frame = facts.rcFrame;
  if (cursor.y < frame.top || cursor.x < frame.left || cursor.x >= frame.right) return FSBarAction::kNone;
  const int below = cursor.y - frame.top;
  // Two thresholds keep the bar from flickering: a 40-pixel bar shows at 0 to 2 pixels below the
  // frame's top, hides from 50 on, and in between keeps its state.
  if (facts.bShown) {
    return below >= facts.nBarHeight + kHideMargin && facts.bMayHide ? FSBarAction::kHide : FSBarAction::kNone;
  }
  return below <= kShowBand && facts.bMayShow ? FSBarAction::kShow : FSBarAction::kNone;
}

RECT FSBarRect(const RECT& monitor, int mode, int mainBarHeight, int rebarHeight) {
  // Heights of 32 and 40 give 73 in mode 2 and 32 in any other mode.
  const int height = mainBarHeight + (mode == 2 ? rebarHeight + 1 : 0);
  return RECT{monitor.left, monitor.top, monitor.right, monitor.top + height};
}

int FullScreenCommandMode(UINT command) {
  if (command == kSwitchFullScreenCommand) return -1;
  if (command >= kFullScreenMode0Command && command <= kFullScreenMode2Command) {
    return static_cast<int>(command - kFullScreenMode0Command);
  }
  return -2;
}

BOOL IsFullScreenCommandChecked(UINT command, BOOL fullScreen, int mode) {
  const int commandMode = FullScreenCommandMode(command);
  // With full screen on in mode 1, 10512 and 10514 are checked, 10513 and 10515 are not.
  if (commandMode == -2 || !fullScreen) return FALSE;
  return commandMode == -1 || commandMode == mode;
}
