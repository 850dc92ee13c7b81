// SPDX-License-Identifier: GPL-3.0-or-later
// The colour labels of photos as a row of small squares: a no-label square, then the labels
// of the label table. In single choice the current label's square is highlighted and a click
// chooses another; in multiple choice every square toggles, as a filter condition. The owner
// confirms every click and may refuse it, which leaves value and squares as they were.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

// Sent to the owner on a click: wParam the control id (low word) and the square (high word),
// lParam the control's window; a nonzero answer refuses the click.
constexpr UINT WM_EXT_COLORLABEL = 0x808E;

class CExtColorLabelCtrl : public CWnd {
 public:
  static constexpr int kSquares = 10;
  static constexpr int kPitch = 14;

  // Reads the label table.
  CExtColorLabelCtrl();
  ~CExtColorLabelCtrl() override;

  // FALSE when the window class or the window cannot be made.
  BOOL Create(CWnd* owner, const RECT& rect, const wchar_t* value, UINT id, BOOL visible);
  // Takes the place and id of the parent's control; nothing when there is none.
  BOOL CreateFromPlaceholder(CWnd* parent, UINT id, const wchar_t* value, BOOL visible);
  static SIZE GetPreferredSize() { return SIZE{140, 14}; }
  const CString& GetValue() const { return value; }
  void SetValue(const wchar_t* text, BOOL redrawNow);
  // A double-zero-terminated list of names; FALSE (no repaint) at the first name that no
  // square has.
  BOOL SetCheckedLabels(const wchar_t* names);
  void ClearChecked();
  // At most count names of checked squares, in square order; how many.
  int GetCheckedLabels(const wchar_t** names, int count) const;
  void ReloadLabels();
  int IsChecked(int square) const { return checked[square]; }
  // The square's drawn rectangle (13 by 13) in client coordinates.
  RECT SquareRect(int square) const;
  // The tip text of a tool as TTN_NEEDTEXTW answers it.
  CString TipText(UINT_PTR tool) const;

  int multipleChoice = 0;
  int useScheme = 0;
  int tooltipMode = 1;
  COLORREF colours[kSquares] = {};
  CString names[kSquares];
  int checked[kSquares] = {};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadLabels();
  void AddTools();
  int LastNamedSquare() const;
  bool Drawn(int square) const { return square == 0 || !names[square].IsEmpty(); }
  void Paint(HDC target);
  void Repaint(BOOL now);
  void Click(POINT point);
  void RelayToTip(UINT message, WPARAM wParam, LPARAM lParam);

  CWnd* owner = nullptr;
  CString value;
  int mouse = 0;
  CToolTipCtrl tip;
  CString noLabelTip;
  CString tipFormat;
};

// Only while the window exists.
void DDX_ColorLabel(CDataExchange* pDX, CExtColorLabelCtrl& control, CString& text);
void DDX_ColorLabelChecks(CDataExchange* pDX, CExtColorLabelCtrl& control, int* values, int count);
