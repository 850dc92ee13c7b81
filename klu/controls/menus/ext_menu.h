// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own popup menus: levels drawn in the colour schemes and driven by a master
// with its own modal loop and a keyboard hook; ExtTrackPopupMenu replaces TrackPopupMenu.
// A master in bar mode is a menu bar shown in a CExtMenuHost, whose items drop down levels.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/menu.h"
#include "platform/win/types.h"

struct ExtMenuItem {
  RECT rcItem{};
  std::wstring pszText;
  std::wstring pszAccel;
  BOOL bSeparator = FALSE;
  BOOL bSubMenu = FALSE;
  BOOL bGrayed = FALSE;
  BOOL bChecked = FALSE;
  BOOL bRadio = FALSE;
  BOOL bOwnerDraw = FALSE;
  UINT nCommand = 0;
  HBITMAP hBitmap = nullptr;
  ULONG_PTR dwItemData = 0;
  WCHAR chMnemonic = 0;
  HMENU hSubMenu = nullptr;
};

class CExtMenuMaster;

class CExtMenuPopup : public CWnd {
 public:
  CExtMenuPopup();
  ~CExtMenuPopup() override;

  BOOL Create(HWND parent, CExtMenuMaster* master, const RECT* anchor, HMENU menu, BOOL below, BOOL rightAligned,
              BOOL noNotify, BOOL useScheme, BOOL contextMenu);
  void SetHotItem(int index);
  void OpenSubMenu(int index);
  CExtMenuPopup* OpenSubMenuAt(int index);
  void CloseSubMenu();
  void ActivateItem(int index);
  BOOL HandleKey(UINT vk);
  BOOL ForwardMouseMove(POINT screen);
  BOOL ContainsPoint(POINT screen) const;
  HFONT GetItemFont(int index) const;
  void DrawItem(HDC dc, int index, BOOL hot, BOOL buffered);

  int HotItem() const { return nHotItem; }
  int ItemCount() const { return static_cast<int>(pItems.size()); }
  const ExtMenuItem& Item(int index) const { return pItems[static_cast<size_t>(index)]; }
  CExtMenuPopup* Child() const { return pChild.get(); }
  BOOL IsUpdating() const { return bUpdating; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Measure();
  void RunUpdateHandlers();
  void Place(const RECT& anchor, BOOL below, BOOL rightAligned, BOOL contextMenu);
  void Paint(HDC dc);
  void DrawGutter(HDC dc, const RECT& rect) const;
  void DrawItemIcon(HDC dc, int index) const;
  bool HasIcon(int index) const;
  // The greyed form of an item's icon, made once for the level's lifetime.
  HIMAGE DimmedIcon(HIMAGE image) const;
  void OnMouseMove(POINT client);
  void OnButtonDown(POINT client, UINT message);
  void OnTimer();
  int ItemAt(POINT client) const;
  void KillItemTimer();
  int NextSelectable(int from, int step) const;

  BOOL bUpdating = FALSE;
  int nItemHeight = 22, nSeparatorHeight = 6, nGutterWidth = 6, nCheckWidth = 22;
  int nBorderX = 3, nBorderY = 3, nArrowWidth = 22, nTextMargin = 4;
  BOOL bUseScheme = FALSE;
  BOOL bThemed = FALSE;
  UINT nShowDelay = 400;
  HWND hWndParent = nullptr;
  int nHotItem = -1;
  BOOL bSubMenuOpen = FALSE;
  int nOpenSubItem = -1;
  CExtMenuMaster* pMaster = nullptr;
  UINT_PTR nTimerId = 0;
  int nTimerItem = -1;
  BOOL bHasColumns = FALSE;
  std::vector<int> anColumnX;
  int nDefaultItem = -1;
  BOOL bMouseInside = FALSE;
  std::vector<ExtMenuItem> pItems;
  HMENU hMenu = nullptr;
  POINT ptLastMouse{-1, -1};
  HFONT hFont = nullptr;
  HFONT hBoldFont = nullptr;
  std::unique_ptr<CExtMenuPopup> pChild;
  mutable std::map<HIMAGE, HIMAGE> mDimmedIcons;
};

class CExtMenuMaster {
 public:
  CExtMenuMaster();
  virtual ~CExtMenuMaster();

  UINT TrackPopup(HWND owner, const RECT& anchor, HMENU menu, UINT flags, BOOL useScheme);
  void EndMenu(BOOL active);
  UINT GetHotCommand() const;
  void SetOwner(HWND owner) { hWndOwner = owner; }
  HWND GetOwner() const { return hWndOwner; }
  BOOL ClosePopups();
  void CloseMenus();
  void OnItemChosen(UINT command, const std::wstring& text);
  void OnMouseOutside(UINT message, POINT screen);
  BOOL OnKey(UINT vk, LPARAM flags);
  // A press taken from the queue for `window`: outside the bar it ends keyboard mode.
  void OnPressElsewhere(HWND window);
  BOOL PopupMode() const { return bPopupMode; }

  // ---- Bar mode. The owner sets bUseScheme and bAlwaysCompact before CreateBar; the menu
  // comes from the resource module through the command table. `reserved` is kept unused.
  BOOL CreateBar(CWnd* owner, UINT menuId, int align, int reserved, BOOL allItems);
  void SetBarWindow(HWND bar) { hWndBar = bar; }
  void GetBarRect(RECT* rect) const { *rect = rcBar; }
  int GetBarWidth(BOOL full) const;
  BOOL HitTestBar(POINT point) const { return BarItemAt(point) >= 0; }
  void LayoutBar();
  void PaintBar(HDC dc);
  // state: 0 normal, 1 hot, 2 open; atOrigin draws the item with its top-left corner at (0, 0).
  void DrawBarItem(HDC dc, int index, int state, BOOL atOrigin);
  void RedrawBar();
  void OnBarMouseMove(POINT point);
  BOOL OnBarLButtonDown(POINT point);
  void OnBarMouseLeave();
  void OnBarSize(const RECT& client);
  BOOL OpenBarItem(int index);
  void OpenBarItemFromKey(int index);
  void SetHotBarItem(int index);
  void CancelMenu();
  void InvalidateMenu() { bNeedReload = TRUE; }
  void ReloadMenu();

  int BarItemCount() const { return static_cast<int>(pBarItems.size()); }
  const ExtMenuItem& BarItem(int index) const { return pBarItems[static_cast<size_t>(index)]; }
  int HotBarItem() const { return nHotBarItem; }
  BOOL IsCompact() const { return bCompact; }
  BOOL KeyboardMode() const { return bKeyboardMode; }
  CExtMenuPopup* OpenLevel() const { return pPopup.get(); }
  HMENU BarMenu() const { return hBarMenu; }

  BOOL bUseScheme = FALSE;
  BOOL bAlwaysCompact = FALSE;

  // The master whose menu is open now, and the one running a context-menu loop.
  static CExtMenuMaster* ActiveMaster();
  static CExtMenuMaster* ModalMaster();
  // The bars that receive keys while no menu is active: the current module tab's and the
  // main menu's; registered by the main bar (null: none).
  static void SetModuleBarMaster(CExtMenuMaster* master);
  static void SetMainMenuMaster(CExtMenuMaster* master);
  static CExtMenuMaster* ModuleBarMaster();
  static CExtMenuMaster* MainMenuMaster();

 private:
  int BarItemAt(POINT point) const;
  int BarItemWithMnemonic(UINT vk) const;
  int NeighbourBarItem(int step) const;
  void LeaveKeyboardMode();
  void TakeHookReference();
  void MakeActive();
  void ExpandMenu(const std::wstring& number);
  HMENU LoadBarMenu(const wchar_t* expand, HMENU* expanded, UINT options) const;
  int BarItemWidth(HDC dc, const ExtMenuItem& item) const;

  UINT nMenuId = 0;
  uint16_t nModuleMask = 0xFFFF;
  HWND hWndBar = nullptr;
  RECT rcBar{}, rcFull{}, rcCompact{};
  HWND hWndOwner = nullptr;
  int nBarWidth = 0;
  int nAlign = 0;
  BOOL bCountsInHook = FALSE;
  BOOL bPopupMode = FALSE;
  BOOL bReturnCmd = FALSE;
  UINT nResult = 0;
  BOOL bCompact = FALSE, bIconBar = FALSE, bNeedReload = FALSE, bExpanded = FALSE, bReopening = FALSE;
  HMENU hMenu = nullptr;
  HMENU hBarMenu = nullptr;
  std::vector<ExtMenuItem> pBarItems;
  int nHotBarItem = -1;
  BOOL bPopupOpen = FALSE;
  BOOL bKeyboardMode = FALSE;
  POINT ptLastMouse{-1, -1};
  BOOL bAltAfterPopup = FALSE;
  BOOL bAltDown = FALSE;
  BOOL bActive = TRUE;
  std::unique_ptr<CExtMenuPopup> pPopup;
};

// The child window that shows a bar: it paints the bar, passes the mouse on and never keeps
// the focus.
class CExtMenuHost : public CWnd {
 public:
  BOOL Create(CWnd* parent, const RECT& rect);

  BOOL bTrackingLeave = FALSE;
  CExtMenuMaster* pMaster = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The frame-activation message a host passes to its bar (wParam TRUE: the frame is active).
constexpr UINT WM_KLU_FRAMEACTIVATE = 0x8072;

// True when target lies below root; path then holds the item positions from root down to it.
BOOL FindSubMenuPath(HMENU root, HMENU target, std::vector<int>* path);

// The upper-case character after the first "&" of a menu text, 0 without one.
WCHAR MenuMnemonic(const std::wstring& text);

constexpr UINT kMenuExpanderCommand = 10623;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Shows the menu as a context menu of the owner and returns the chosen command with
// TPM_RETURNCMD (else posts it and returns 0); 0 when nothing was chosen or a menu is open.
UINT ExtTrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWndOwner, const RECT* anchor,
                       BOOL bUseScheme);
