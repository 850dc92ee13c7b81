// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's command table: each command id with its handler and the rule that
// enables and checks it from the state of the view, its document and its tools. Commands whose
// behaviour is not built have no row, so menus and tool bars show them disabled.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CKluEditorView;

// A command-state probe: keeps what an update rule asked for and touches no menu or control.
class CKluBogusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on = TRUE) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check = 1) override { checked = check; }
  void SetRadio(BOOL on = TRUE) override { checked = on ? 1 : 0; }
  void SetText(LPCWSTR) override {}

  BOOL enabled = FALSE;
  int checked = -1;
};

// One row: the handler runs the command (none: the command is not built and only shows a
// state), the rule sets the item's state.
struct SEditorCommand {
  UINT first, last;
  void (CKluEditorView::*handler)(UINT id);
  void (CKluEditorView::*rule)(CCmdUI* ui);
  int notification;  // the control notification the handler takes, 0 for a plain command
};

// The row of a command id and notification code, or null.
const SEditorCommand* FindEditorCommand(UINT id, int code);
// The rows of the brush tools' option-bar controls and commands.
const SEditorCommand* FindBrushCommand(UINT id, int code);
// The rows of the red-eye tool's option-bar controls.
const SEditorCommand* FindRERCommand(UINT id, int code);
// The rows of the fill and gradual filter tools' controls and commands.
const SEditorCommand* FindFillGradualCommand(UINT id, int code);
// The rows of the layer bar's opacity and blend-mode fields and of the mask bar's display mode.
const SEditorCommand* FindOptionFieldCommand(UINT id, int code);
