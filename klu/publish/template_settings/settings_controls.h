// SPDX-License-Identifier: GPL-3.0-or-later
// The windows a template's settings pages are built of: the base of every control (its own
// hidden child window, the label, the scales from dialog units to pixels, the bound variable),
// the containers that lay their controls out in a row or a column, with or without a caption
// over an etched line, and the list of pages, which owns one container window per page.
// Controls report a click (1025) and a changed value (1026) to their parent; containers pass
// both on, so that they reach the settings page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/window_batch.h"

class CVariable;

inline constexpr UINT kCtrlClickedMessage = WM_USER + 1;
inline constexpr UINT kCtrlChangedMessage = WM_USER + 2;

// What every control is built with.
struct CtrlSetup {
  CWnd* parent = nullptr;
  double xs = 1.0;
  double ys = 1.0;
  UINT indent = 0;
  std::wstring label;
  std::wstring description;
  CVariable* variable = nullptr;
};

// Dialog units times the scale, plus 0.5, truncated.
int Pixels(double scaled);

class CCtrlWnd : public CWnd {
 public:
  explicit CCtrlWnd(const CtrlSetup& setup);
  ~CCtrlWnd() override;

  // The size the control needs, from (0, 0).
  virtual CRect GetExtent();
  // Shown or hidden without moving or activating, through the batch when one is given (the
  // handle is replaced by the one the batch returns).
  virtual void ShowCtrl(HDWP* batch);
  virtual void HideCtrl(HDWP* batch);
  // Moved and sized to the rectangle; the rectangle placed.
  virtual CRect PlaceCtrl(HDWP* batch, const CRect& rect);

  UINT GetIndent() const { return m_indent; }
  const std::wstring& GetLabel() const { return m_label; }
  const std::wstring& GetDescription() const { return m_description; }
  CVariable* GetVariable() const { return m_variable; }
  // n horizontal or vertical dialog units in pixels (a template's huge values held to a
  // million pixels either way).
  int X(double n) const { return Pixels(n * m_xs); }
  int Y(double n) const { return Pixels(n * m_ys); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A notification of a child window, once the control is ready.
  virtual void OnChildCommand(int /*id*/, int /*code*/) {}
  // The client size changed.
  virtual void OnSizeChanged() {}
  // Makes a child window of the given class on a member object, in the default font.
  void CreateStatic(CStatic& window, const std::wstring& text, DWORD style, const CRect& rect, UINT id = 0xFFFF);
  void CreateButton(CButton& window, const std::wstring& text, DWORD style, const CRect& rect, UINT id);
  void CreateEdit(CEdit& window, DWORD style, const CRect& rect, UINT id);
  void CreateComboBox(CComboBox& window, DWORD style, const CRect& rect, UINT id);
  void UseDefaultFont(CWnd& window);
  // The label of a one-line field: right-aligned and centred in the indent's column.
  void CreateFieldLabel(CStatic& window);
  // The value was stored: the parent hears of it.
  void ReportChange();
  void SetReady() { m_ready = 1; }
  void ShowOrHide(HDWP* batch, bool show);

  CWnd* m_parent;
  int m_ready = 0;
  int m_cx = 0, m_cy = 0;
  UINT m_indent;
  double m_xs, m_ys;
  std::wstring m_label;
  std::wstring m_description;
  CVariable* m_variable;
};

// The layout of a container, in dialog units; a negative spacing keeps the default.
struct CtrlMargins {
  int horizontal = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int spacing = -1;
};

class CCtrlContainer : public CCtrlWnd {
 public:
  // Without margins: a column, no margins, a spacing of 2 vertical units.
  CCtrlContainer(const CtrlSetup& setup, const CtrlMargins* margins);
  ~CCtrlContainer() override;

  void AddCtrl(std::unique_ptr<CCtrlWnd> control);
  CRect CalcExtent();
  void LayoutChildren(HDWP* batch, const CRect& client);
  // The rectangle widened and heightened to the extent first, unless kept as it is.
  CRect PlaceAtLeast(HDWP* batch, const CRect& rect, BOOL keep);

  CRect GetExtent() override { return CalcExtent(); }
  void ShowCtrl(HDWP* batch) override;
  void HideCtrl(HDWP* batch) override;

  const std::vector<std::unique_ptr<CCtrlWnd>>& Children() const { return m_children; }
  int IsRow() const { return m_row; }
  CRect Margins() const { return CRect(m_left, m_top, m_right, m_bottom); }
  int Spacing() const { return m_spacing; }

 protected:
  void OnSizeChanged() override;
  int m_row = 0;
  int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0, m_spacing = 0;

 private:
  CRect m_extent;
  std::vector<std::unique_ptr<CCtrlWnd>> m_children;
};

// A container with its caption over an etched line.
class CCaptCtrlContainer : public CCtrlContainer {
 public:
  CCaptCtrlContainer(const CtrlSetup& setup, const CtrlMargins* margins);

 protected:
  void OnSizeChanged() override;

 private:
  CStatic m_caption;
  CStatic m_line;
};

// The list of a template's pages: each entry a title, its nesting depth and the page window,
// which the list owns and destroys with the entry.
class CPagesCombo : public CComboBox {
 public:
  ~CPagesCombo() override;
  int AddPage(const std::wstring& title, int depth, std::unique_ptr<CCtrlWnd> page);
  // Every entry and its window gone.
  void Clear();
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CCtrlWnd* GetPage(int index) const;
  const std::wstring& GetTitle(int index) const { return m_pages[static_cast<size_t>(index)].title; }
  int GetDepth(int index) const { return m_pages[static_cast<size_t>(index)].depth; }

 private:
  struct Page {
    std::wstring title;
    int depth = 0;
    std::unique_ptr<CCtrlWnd> window;
  };
  std::vector<Page> m_pages;
};
