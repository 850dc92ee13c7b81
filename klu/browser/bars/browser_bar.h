// SPDX-License-Identifier: GPL-3.0-or-later
// A thin notice bar across the browser's view: a line of text after up to four push buttons,
// each sending its command on to the bar's parent, over the scheme's face colour with a
// two-pixel separator along its top or bottom edge.
#pragma once

#include "klu/controls/themed/theme_button.h"
#include "platform/ui/afx/afxwnd.h"

class CKluBrowser;

class CKluBrowserBar : public CWnd {
 public:
  static constexpr int kMaxButtons = 4;

  CKluBrowserBar();
  ~CKluBrowserBar() override;

  // A hidden child of the parent with the id, its buttons made as set before.
  BOOL CreateIn(CWnd* parent, UINT id);

  // Index 0-3 (others are ignored); a made button takes the caption and the command at once.
  void SetButton(int index, const CString& caption, UINT command);
  void SetButton(int index, UINT captionText, UINT command);
  void EnableButton(int index, BOOL enable);
  // Shows the first `count` buttons and hides the rest; a count above 4 is ignored.
  void SetButtonCount(int count);
  void SetText(const CString& text);
  void SetText(UINT text);
  void SetLinesAtBottom(BOOL atBottom) { m_bLinesAtBottom = atBottom; }
  void SetBrowser(CKluBrowser* browser) { m_pBrowser = browser; }
  // The font's height with its external leading plus 20 pixels; 0 without a DC.
  int GetBarHeight() const;
  // Places the shown buttons left to right, each as wide as its caption plus 25 pixels.
  void RecalcLayout();

  int GetButtonCount() const { return m_nButtonCount; }
  UINT GetButtonCommand(int index) const { return index >= 0 && index < kMaxButtons ? m_commands[index] : 0; }
  const CString& GetButtonCaption(int index) const { return m_captions[index & (kMaxButtons - 1)]; }
  const CString& GetText() const { return m_strText; }
  CThemeButton& Button(int index) { return m_buttons[index & (kMaxButtons - 1)]; }
  // Where the text is drawn and what of it shows in that width (cut with "..." when it does
  // not fit, empty when not even one character does).
  RECT TextRect() const;
  CString FittedText(HDC dc) const;
  // The bar's own answer to a code; nothing for a plain bar.
  virtual void OnBarNotify(int /*code*/) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Every button command goes on unchanged to the parent; TRUE when it was sent.
  virtual BOOL OnBarCommand(WPARAM wParam, LPARAM lParam);
  // Whether the bar answers the command itself; the parent is not asked for its state.
  virtual bool IsOwnCommand(UINT /*command*/) const { return false; }
  CKluBrowser* m_pBrowser = nullptr;

 private:
  int OnCreate();
  // The idle pass: each shown button whose command goes to the parent takes the state the
  // parent's update handlers give that command, so one nothing answers shows grey.
  void UpdateButtonStates();
  void Paint(HDC dc);
  // The look object's message font.
  HFONT Font() const;
  // Button i's place in the client area when the first `count` buttons show.
  RECT ButtonRect(HDC dc, int index) const;
  // The text line's height: the font's height and external leading.
  int LineHeight(HDC dc) const;

  CThemeButton m_buttons[kMaxButtons];
  CString m_captions[kMaxButtons];
  UINT m_commands[kMaxButtons] = {};
  BOOL m_enabled[kMaxButtons] = {TRUE, TRUE, TRUE, TRUE};
  CString m_strText;
  int m_nButtonCount = 0;
  BOOL m_bLinesAtBottom = FALSE;
  BOOL m_bThemed = TRUE;
};
