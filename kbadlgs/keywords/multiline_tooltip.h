// SPDX-License-Identifier: GPL-3.0-or-later
// A tip control that shows text of one or more lines. The standard control is handed a
// one-character placeholder as the tool's text and grown through its margins until the
// placeholder's box holds the real text, which this class paints itself. The keyword tree
// shows the full names of its rows with it.
//
// The caller creates the window (CToolTipCtrl::Create), adds its tools with callback text
// and, when asked for a tool's text, calls SetToolTipText with the real text and answers
// with GetToolTipPlaceholderText.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kbadlgs/export.h"
#include "platform/ui/afx/afxctl.h"

namespace kbadlgs {

// The lines of a tip's text: a carriage return, a line feed or the two together end a line;
// a break at the very end starts no further line, and two breaks in a row hold an empty line.
std::vector<std::wstring_view> SplitTipLines(std::wstring_view text);

// Deletes a window object that the library made for a caller, through its virtual destructor,
// inside the library's state; null does nothing. Both free functions of the library's
// controls are this one.
void DeleteWindowObject(CWnd* object);

}  // namespace kbadlgs

class CKwgMultiLineToolTip : public CToolTipCtrl {
 public:
  CKwgMultiLineToolTip();
  ~CKwgMultiLineToolTip() override;
  CKwgMultiLineToolTip(const CKwgMultiLineToolTip&) = delete;
  CKwgMultiLineToolTip& operator=(const CKwgMultiLineToolTip&) = delete;

  // Keeps the text and sets the control's margins so that its box fits it. A null or empty
  // text empties the kept text and leaves the margins as they were.
  KBADLGS_API void SetToolTipText(const wchar_t* text);
  // The extra margins around the text, added to those that fit the text (null: nothing).
  KBADLGS_API void GetMarginAux(RECT* margins);
  // Null sets all four to 0. They count from the next SetToolTipText.
  KBADLGS_API void SetMarginAux(RECT* margins);
  // The one-character text to give the standard control for the tool, valid while the object lives.
  KBADLGS_API const wchar_t* GetToolTipPlaceholderText();

  const std::wstring& Text() const { return text_; }

 protected:
  // Fills the window with the tip's background and draws the kept lines at the left, one
  // below the other; the margins do not move them.
  void OnPaint();

 private:
  HFONT font_;  // the stock GUI font, not owned
  std::wstring text_;
  const wchar_t placeholder_[2] = {L'.', L'\0'};
  RECT margins_{};

  DECLARE_MESSAGE_MAP()
};

extern "C" {

// A new tip object without a window, or null when memory runs out.
KBADLGS_API CKwgMultiLineToolTip* KwgAllocateMultiLineToolTip();
// Destroys the object (and its window) made by KwgAllocateMultiLineToolTip; null does nothing.
KBADLGS_API void KwgFreeMultiLineToolTip(CKwgMultiLineToolTip* tip);

}  // extern "C"
