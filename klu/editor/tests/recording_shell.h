// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as an editor sees it: which window asked to close its tab and which module
// switches were asked for, in order.
#pragma once

#include <string>

#include "klu/editor/editor_shell.h"

class RecordingShell : public IKluEditorShell {
 public:
  RecordingShell() { SetEditorShell(this); }
  ~RecordingShell() override { SetEditorShell(nullptr); }
  RecordingShell(const RecordingShell&) = delete;
  RecordingShell& operator=(const RecordingShell&) = delete;
  void ActivateTabOfWindow(HWND) override {}
  void CloseTabOfWindow(HWND window) override { closed = window; }
  void ToggleFullScreen() override {}
  void ShowActiveInManager() override { switches += L"manager;"; }
  void ShowActiveInViewer(BOOL reuse) override { switches += reuse ? L"viewer;" : L"new viewer;"; }
  HWND closed = nullptr;
  std::wstring switches;
};
