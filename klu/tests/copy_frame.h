// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the window programs that copy files in the background: its button starts one
// copy of the listed files into the target folder, with the frame as the owner window.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/file_operations/overwrite_dialog.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

constexpr UINT kCopyId = 401;

class CopyFrame : public ScriptedFrame {
 public:
  // files: a double-zero-terminated list of full paths.
  CopyFrame(std::string screenshot, std::wstring files, std::wstring target)
      : ScriptedFrame(std::move(screenshot)), files_(std::move(files)), target_(std::move(target)) {}
  CButton copy;
  BOOL started = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kCopyId && HIWORD(wParam) == BN_CLICKED && !started) {
      started = RunFileOperation(m_hWnd, target_.c_str(), files_.c_str(), FileOperationCopy, FALSE, FALSE);
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  std::wstring files_, target_;
};

// The bytes of a file, empty when it cannot be read.
inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The visible top-level window, whoever owns it, that holds the visible item `id`.
inline HWND VisibleWindowWithItem(int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        Search& search = *reinterpret_cast<Search*>(data);
        const HWND item = ::GetDlgItem(window, search.id);
        if (!::IsWindowVisible(window) || !item || !::IsWindowVisible(item)) return TRUE;
        search.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The visible question on a taken name, whoever owns it.
inline HWND TakenNameQuestion() { return VisibleWindowWithItem(CFileOperationOverwriteDlg::kReplaceId); }

// The frame made at the window programs' place with its button, and the first step: a click on
// the button starts the copy, whose progress is kept in *progress.
inline ScriptStep CreateCopyFrame(CopyFrame& frame, const wchar_t* button,
                                  std::shared_ptr<CFileOperationProgress>* progress) {
  window_program::CreateFrameWithButton(frame, L"Kelvo Lumiva 13 x64", POINT{40, 40}, SIZE{420, 200}, frame.copy,
                                        button, kCopyId);
  return {"a click starts the copy in the background",
          [&frame] { kp::ui::qt_host::FakeClick(CentreOf(frame.copy.m_hWnd)); },
          [&frame, progress] {
            if (!frame.started || RunningFileOperations().empty()) return false;
            *progress = RunningFileOperations().front();
            return true;
          }};
}
