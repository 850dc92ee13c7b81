// SPDX-License-Identifier: GPL-3.0-or-later
// A self-drawn grid of character cells in groups, each under a header with its name when
// there are several, with a vertical scroll bar, a selected and a hot cell. The wheel
// scrolls by rows, with Ctrl it sizes the glyphs; clicks, double clicks and selection
// changes go to the parent as message 0x80AA with the code in wParam and the cell in lParam.
#pragma once

#include <vector>

#include "klu/controls/fonts/font_charmap.h"
#include "platform/ui/afx/afxctl.h"

// The character map's message to its parent, and its codes.
constexpr UINT WM_CHARMAP_NOTIFY = 0x80AA;
constexpr WPARAM kCharmapClick = 1;
constexpr WPARAM kCharmapDoubleClick = 2;
constexpr WPARAM kCharmapSelChange = 3;

class CCharmapCtrl : public CWnd {
 public:
  CCharmapCtrl() = default;
  ~CCharmapCtrl() override;

  // Takes the place of the parent's child `id`, which it destroys.
  BOOL CreateFromControl(UINT id, CWnd* parent);
  int SetData(const CharmapData& data);
  HRESULT GetCharAt(int index, WORD* code, std::wstring* faceName) const;
  HRESULT FindChar(WORD code, const std::wstring& faceName, int* index) const;
  void SelectChar(int index, BOOL scroll);
  HRESULT SetSelection(int index);
  HRESULT SetHotCell(int index);
  int HitTest(int x, int y) const;
  BOOL GetCellRect(int index, RECT* rect) const;
  void EnsureVisible(int index);
  void ScrollTo(int position, BOOL relative);
  void RecalcLayout();
  void MeasureChars();
  void Clear();

  int GetSelection() const { return selected; }
  int GetHotCell() const { return hot; }
  int GetCellCount() const { return cellCount; }
  int GetColumns() const { return columns; }
  int GetCellHeight() const { return cellHeight; }
  int GetCellWidth() const { return cellWidth; }
  int GetFontHeight() const { return fontHeight; }
  double GetGlyphSize() const { return glyphSize; }
  int GetScrollPosition() const;
  const std::vector<CharmapGroup>& Groups() const { return groups; }
  CScrollBar& ScrollBar() { return scrollBar; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT Area() const;
  HFONT CreateDisplayFont(int fontIndex) const;
  HRESULT ChangeCell(int* cell, int index);
  void InvalidateCell(int index);
  void Notify(WPARAM code, int index);
  void OnPaint();
  void PaintGroups(HDC dc);
  void OnEraseBkgnd(HDC dc);
  void OnVScroll(UINT code);
  void OnMouseWheel(WPARAM wParam, LPARAM lParam);
  void OnMouseMove(POINT point);
  void OnMouseLeave();
  void OnSize();

  CScrollBar scrollBar;
  double wheelRemainder = 0;
  double glyphSize = 24.0;
  int fontHeight = -24;
  int updateDepth = 0;
  BOOL layoutPending = FALSE;
  BOOL tracking = FALSE;
  int selected = -1;
  int hot = -1;
  std::vector<CharmapFont> fonts;
  std::vector<CharmapGroup> groups;
  int cellCount = 0;
  UINT widestGlyph = 0;
  int tallestFont = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  int columns = 1;
};
