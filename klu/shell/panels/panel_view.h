// SPDX-License-Identifier: GPL-3.0-or-later
// A panel view: the child window of a module tab bar that frames one piece of the module's
// user interface (its content window) and, for the Manager's panels, gives it a caption bar
// with a title and a close button. The caption's presses and moves go to the tab bar, which
// drags panels by them.
#pragma once

#include <memory>

#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/shell/panels/panel_tab_ctrl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CMasterTabBar;

// Panel types; they also name a Manager panel's remembered position.
enum PanelViewType {
  kPanelNone = 0,
  kPanelNavigator = 2,
  kPanelPreview = 3,
  kPanelInformation = 4,
  kPanelBrowse = 5,
  kPanelEditor = 6,
  kPanelTasks = 7,
  kPanelVectorEditor = 8,
  kPanelViewer = 9,
  kPanelRaw = 10,
};

// The command that closes a panel (caption button and context menu).
constexpr UINT kClosePanelCommand = 10719;
// The id of the caption's menu button, whose click reaches the panel as this command.
constexpr UINT kPanelMenuButtonId = 1;

class CPanelView : public CWnd {
 public:
  // With a caption: the caption bar, its close button and the frame around the content.
  explicit CPanelView(BOOL hasCaption = FALSE);
  ~CPanelView() override;

  // Creates the window as a visible child of the owner, then the content and caption controls.
  BOOL CreatePanel(CMasterTabBar* owner, int type);
  // Destroys the content and the window, and deletes the view.
  void DestroyPanel();

  virtual void CreateContent() {}
  virtual void DestroyContent() {}
  virtual void LoadSettings(const wchar_t* key) {}
  virtual void SaveSettings(const wchar_t* key) {}
  virtual void ResetSettings() {}
  virtual void ShowNextPage() {}
  virtual BOOL CanClose() { return TRUE; }
  virtual RECT GetContentRect() const;
  virtual RECT GetFrameRect() const;
  virtual RECT GetCaptionRect() const;
  virtual RECT GetCaptionTextRect() const;
  virtual RECT GetTabStripRect() const;
  virtual void CreateCaptionControls() {}
  virtual void OnTabSelected(int index) {}
  virtual void RefreshContent() {}
  // The menu button was clicked: the content's menu opens under it.
  virtual void OnMenuButton() {}
  // The menu button's caption follows the content's checked menu item.
  virtual void UpdateMenuButton() {}

  void ShowCloseButton(BOOL show);
  BOOL IsCloseButtonVisible() const;
  // Shows or hides the menu button when it exists, then redraws the panel.
  void ShowMenuButton(BOOL show);
  BOOL IsMenuButtonVisible() const;
  CThemeButton* GetMenuButton() const { return m_pMenuButton.get(); }
  void SetCaption(const wchar_t* text);
  void FocusContent();
  // The content window laid out in the content rectangle, or null.
  void SetContent(HWND content) { m_hContent = content; }
  HWND GetContent() const { return m_hContent; }

  int GetPanelType() const { return m_nType; }
  void SetPanelType(int type) { m_nType = type; }
  BOOL HasCaption() const { return m_bHasCaption; }
  const CString& GetCaption() const { return m_strCaption; }
  CMasterTabBar* GetOwnerBar() const { return m_pOwner; }
  // M: the system menu height plus 2, at least 18; H, the caption height, M + 4.
  static int CaptionMetric();
  static int CaptionHeight();
  // The strip of mode tabs along the bottom (the navigator's), or null.
  CPanelViewTabCtrl* GetTabStrip() const { return m_pTabStrip.get(); }

 protected:
  // Makes the tab strip at the bottom of the panel with the captions; FALSE when it cannot.
  BOOL CreateTabStrip(const UINT* captionIds, int count);
  // Makes the caption's menu button, captioned "Menu", shown or hidden.
  void CreateMenuButton(BOOL visible);
  // Opens the menu of that id under the menu button, right-aligned, as the target's update
  // handlers set it, and sends the target the command chosen. Extra separators go first unless
  // every item is to stay.
  void TrackMenuOfButton(UINT menuId, HWND target, bool keepAllItems);
  // The checked item's text of the menu of that id, as the target's update handlers set it,
  // becomes the menu button's caption; the button is placed again and the panel redrawn.
  void CaptionMenuButton(UINT menuId, HWND target);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LayoutChildren();
  // The menu button's width: its caption in the UI font plus M + 10.
  int MenuButtonWidth() const;
  void PaintCaption(HDC target);
  void ForwardMouse(UINT message, LPARAM lParam);
  void OnClose();

  CMasterTabBar* m_pOwner = nullptr;
  int m_nType = kPanelNone;
  HWND m_hContent = nullptr;
  CThemeToolBarButton m_closeButton;
  std::unique_ptr<CPanelViewTabCtrl> m_pTabStrip;
  std::unique_ptr<CThemeButton> m_pMenuButton;
  BOOL m_bThemed = TRUE;
  CString m_strCaption;
  BOOL m_bHasCaption = FALSE;
};

// TRUE when the focus window is the window or lies inside it.
BOOL IsFocusWithin(HWND window);
// Redraws the first panel view around the window, so that its caption follows the focus.
void RedrawParentPanel(HWND window);
