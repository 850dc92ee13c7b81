// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in a real-window program: the settings it starts from and the scripted frame
// that holds it.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/editor_frame.h"
#include "klu/filters/filter_dialog.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"

// The application's media context, the command table and the tool-bar layouts, from an empty
// registry so that each run starts without the settings of the last; undone when it goes.
class EditorProgramSettings {
 public:
  explicit EditorProgramSettings(tagKdaContext* media) {
    KbaDeleteRegKeyW(nullptr, nullptr);
    SetAppMediaContext(media);
    CCommandTable::Initialize();
    theToolBarLayouts.Init();
  }
  ~EditorProgramSettings() {
    CCommandTable::Shutdown(false);
    SetAppMediaContext(nullptr);
  }
  EditorProgramSettings(const EditorProgramSettings&) = delete;
  EditorProgramSettings& operator=(const EditorProgramSettings&) = delete;
};

// A frame whose script walks through stages, with the editor filling it: the frame goes
// once the script is done or has failed, and the message loop ends with it.
template <class Stage>
class StagedEditorFrame : public ScriptedWindow<CWnd> {
 public:
  std::vector<std::string> failures;
  CKluEditor editor;

 protected:
  static constexpr int kPatience = 300;  // ticks a stage may wait

  // One tick of the stage the script is in.
  virtual void Tick() = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && editor.GetSafeHwnd() != nullptr) {
      ::SetWindowPos(editor.GetSafeHwnd(), nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER);
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ScriptedWindow::WindowProc(message, wParam, lParam);
  }
  void OnScriptTick() override {
    if (saving_) return;  // the save's dialog runs its own loop inside a tick
    Tick();
    if (done_) ::DestroyWindow(m_hWnd);
  }

  void Next(Stage stage) {
    stage_ = stage;
    waited_ = 0;
    step_ = 0;
  }
  void Finish() { done_ = true; }
  void Fail(const std::string& failure) {
    failures.push_back(failure);
    done_ = true;
  }
  // Whether the stage has waited longer than its patience, which fails the script with `what`.
  bool Waited(const char* what) {
    if (++waited_ <= kPatience) return false;
    Fail(what);
    return true;
  }
  void Wait(const char* what) { Waited(what); }
  // Saves the editor's picture under the path as Save As does for a user who takes the filter
  // dialog's Format page as it opens (the format the path's extension names).
  bool SaveWithShownFormat(const std::wstring& path) {
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, ApplyFilterDialog);
    saving_ = true;
    const bool saved = editor.View().Document().SaveToFile(path.c_str(), 0) == 1;
    saving_ = false;
    ::KillTimer(nullptr, timer);
    return saved;
  }

  Stage stage_{};
  int waited_ = 0, step_ = 0;

 private:
  // Presses Apply on the modal filter dialog once it is the active window.
  static void ApplyFilterDialog(HWND, UINT, UINT_PTR, DWORD) {
    auto* dialog = dynamic_cast<CFilterDialog2*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    if (dialog != nullptr) ::PostMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CFilterDialog2::kApplyId, BN_CLICKED), 0);
  }

  bool done_ = false;
  bool saving_ = false;
};

// Shows the scripted frame with its editor (`frame.editor`) filling the client area, runs its
// ticks until the frame goes and answers its failures (`frame.failures`).
template <class Frame>
std::vector<std::string> RunEditorFrame(Frame& frame, POINT place, SIZE size, UINT tickMs) {
  window_program::CreateFrameWindow(frame, L"Editor", place, size);
  if (!frame.editor.CreateIn(&frame, 1)) throw std::runtime_error("the editor frame could not be made");
  RECT client{};
  ::GetClientRect(frame.m_hWnd, &client);
  ::SetWindowPos(frame.editor.GetSafeHwnd(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
  frame.StartTicks(tickMs);
  window_program::RunMessageLoop();
  return frame.failures;
}
