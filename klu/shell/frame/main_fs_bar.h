// SPDX-License-Identifier: GPL-3.0-or-later
// The bar of the full-screen modes 1 and 2: a hidden popup owned by the main frame that takes
// the main bar (and in mode 2 the rebar panel) while the frame covers the monitor, and is shown
// over the monitor's top edge while the mouse touches it. The auto-hide rule and the bar's place
// are plain functions, so the frame's timer only gathers the facts.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CMainFSBar : public CWnd {
 public:
  // Reads the tool-button sizes of the small look.
  CMainFSBar();

  // Registers "WND_KLUMAINFSBAR" when missing and creates the hidden popup "KluMainFSBar"
  // owned by `owner`.
  BOOL Create(CWnd* owner, const RECT& rect);
  // The height of the client area.
  int GetHeight() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The scheme's face colour with a dark-shadow line along the bottom row.
  void PaintBackground(HDC dc) const;

  BOOL m_bUseScheme = TRUE;
  int m_nIconSize = 0;
  int m_nButtonSize = 0;
};

// What the auto-hide timer does with the bar.
enum class FSBarAction { kNone, kShow, kHide };

// The facts the auto-hide timer decides on.
struct FSBarFacts {
  RECT rcFrame{};        // the frame's window rectangle
  POINT ptCursor{};      // the cursor in screen coordinates
  BOOL bShown = FALSE;   // the bar is visible
  int nBarHeight = 0;    // the bar's client height
  BOOL bMayHide = TRUE;  // no popup menu open and no capture that holds the bar
  BOOL bMayShow = TRUE;  // no capture, the frame enabled and active, no main-menu popup open
};

// The cursor at the top two pixels shows a hidden bar; 10 pixels below a shown bar hides it;
// nothing while the cursor is above the frame or beside it.
FSBarAction DecideFSBar(const FSBarFacts& facts);

// The bar's place: across the monitor's top edge, as high as the main bar plus, in mode 2,
// the rebar panel and one pixel.
RECT FSBarRect(const RECT& monitor, int mode, int mainBarHeight, int rebarHeight);

// The full-screen commands of the main bar: 10512 switches full screen (-1 here), 10513 to
// 10515 toggle modes 0 to 2; -2 for any other command.
constexpr UINT kSwitchFullScreenCommand = 10512;
constexpr UINT kFullScreenMode0Command = 10513;
constexpr UINT kFullScreenMode2Command = 10515;
int FullScreenCommandMode(UINT command);
// The check mark of a full-screen command's item: the switch while full screen is on, a mode's
// item while full screen is on in that mode.
BOOL IsFullScreenCommandChecked(UINT command, BOOL fullScreen, int mode);
