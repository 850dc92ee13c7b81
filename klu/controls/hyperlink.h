// SPDX-License-Identifier: GPL-3.0-or-later
// A static text control of a dialog turned into a web link: drawn in link colours (hover and
// visited colours too), optionally underlined, a hand pointer and a tooltip with the target;
// a click opens the target with the desktop's opener, or only tells the parent in notify mode.
// Only http, https and mailto targets are opened, each handed to the opener as one argument.
// User-interface thread only.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxstr.h"

class CHyperLink : public CStatic {
  DECLARE_DYNAMIC(CHyperLink)

 public:
  static constexpr DWORD kUnderline = 0x01;
  static constexpr DWORD kHoverColour = 0x02;
  static constexpr DWORD kAutoSize = 0x04;
  static constexpr DWORD kFollowOnPress = 0x08;
  static constexpr DWORD kFocusOnClick = 0x10;
  static constexpr DWORD kNoHandCursor = 0x20;
  static constexpr DWORD kNoFocusColour = 0x40;
  static constexpr DWORD kNotifyParent = 0x80;

  static constexpr COLORREF kLinkColour = RGB(0, 0, 255);
  static constexpr COLORREF kFocusColour = RGB(0, 128, 128);
  static constexpr COLORREF kVisitedColour = RGB(0, 0, 255);
  static constexpr COLORREF kHoverColourValue = RGB(255, 0, 0);

  CHyperLink() = default;
  ~CHyperLink() override;

  void SetURL(const CString& target);
  const CString& GetURL() const { return m_strURL; }
  void SetLinkText(const wchar_t* text);
  void SetLinkFont(CFont* font);
  // FALSE, changing nothing, when a bit is both removed and added.
  BOOL ModifyLinkStyle(DWORD remove, DWORD add, BOOL apply);
  DWORD GetLinkStyle() const { return m_dwStyle; }
  BOOL IsVisited() const { return m_bVisited; }
  COLORREF GetCurrentColour() const;
  // Opens the target (or tells the parent in notify mode); a target that cannot be opened is
  // answered with the warning sound and a message.
  void FollowLink(BOOL repaint);
  // The opener's result: above 32 when it started; SE_ERR_NOASSOC for a target that is no
  // http, https or mailto address.
  static HINSTANCE OpenUrl(const wchar_t* target, int showCommand);

  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SizeToText();
  void MakeLinkFont(HFONT from);
  void Refresh();

  BOOL m_bFocused = FALSE;
  BOOL m_bHovering = FALSE;
  BOOL m_bVisited = FALSE;
  DWORD m_dwStyle = kUnderline | kAutoSize | kFocusOnClick;
  CString m_strURL;
  CFont m_font;
  CToolTipCtrl m_toolTip;
};
