// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the filter bar's panels: a themed child dialog whose controls follow its size
// through a resize stack, and the operations through which the bar moves one kind of search
// condition between the panel and a catalogue query. Enter gives the keyboard back to the
// browser; Escape closes the condition panels first.
#pragma once

#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/dialogs/theme_dialog.h"

struct IKluIndexQuery;

class CKluBrowserFilterBar_PanelBase : public CThemeDialog {
 public:
  // Makes the panel's dialog from its template as a hidden child of the bar.
  virtual BOOL CreatePanel(CWnd* /*parent*/) { return FALSE; }
  // Takes the panel's condition from the query: TRUE when the query holds one of its kind.
  // With reset, a panel whose kind is absent clears itself.
  virtual BOOL LoadFromQuery(IKluIndexQuery* /*query*/, BOOL /*reset*/) { return FALSE; }
  // Clears the condition and the controls.
  virtual void Reset() {}
  // Writes the panel's condition into the query.
  virtual void ApplyToQuery(IKluIndexQuery* /*query*/) {}
  // Removes the conditions of the panel's kind from the query.
  virtual void RemoveFromQuery(IKluIndexQuery* /*query*/) {}
  // Re-evaluates what depends on the browser's focused item.
  virtual void UpdateState() {}

  // The control's own window text becomes its tooltip; FALSE without the control or the tooltip.
  BOOL AddTextToolTip(UINT id);

  CResizeStack resizeStack;

 protected:
  // The keyboard goes to the browser (the bar's parent).
  void OnOK() override;
  // The condition panels close, then the keyboard goes to the browser.
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Enter and Escape typed in the panel go through the panel's own dialog keys; every other
  // key goes on to the windows above it, as a child dialog's keys do.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 private:
  void FocusBrowser();
};
