// SPDX-License-Identifier: GPL-3.0-or-later
// The medium folder tree on a real desktop, over a folder hierarchy the program makes on
// disk: a dialog shows every folder with a check box and the counts of checked files and
// included folders. A folder's check box is clicked through the X server (XTEST); the
// program checks that the check went to the folders below, that the counts and the tree's
// totals followed and that the dialog heard of the change, photographs the screen and
// checks that the picture is not blank. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/folder_tree_controls.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTreeId = 501, kCountsId = 502, kOkId = 1;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 160;
constexpr int kPatience = 8;
constexpr int kMinColours = 16;

kp::ui::DialogSpec TreeTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 200;
  spec.cy = 190;
  spec.title = L"Folders to archive";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"", kTreeId, 0, 8, 8, 184, 140),
      kp::ui::DialogItem(L"Static", L"", kCountsId, 0, 8, 154, 184, 10),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 142, 170, 50, 14),
  };
  return spec;
}

class TreeDialog : public ScriptedWindow<CDialog> {
 public:
  TreeDialog(const fs::path& folder, std::string screenshot)
      : controls_(folder), screenshot_(std::move(screenshot)), script_(kMaxTicks, kPatience) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CWnd* placeholder = GetDlgItem(kTreeId);
    RECT place{};
    ::GetWindowRect(placeholder->m_hWnd, &place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
    controls_.Create(*this, place, kTreeId, kCountsId);
    script_.SetSteps(controls_.Steps());
    StartTicks(kTickMs);
    return TRUE;
  }

  std::vector<std::string> Failures() const { return failures_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FOLDERTREE_CHANGED) {
      controls_.NoteChange();
      return 0;
    }
    return ScriptedWindow::WindowProc(message, wParam, lParam);
  }

  void OnScriptTick() override {
    if (!script_.Tick()) Finish();
  }

 private:
  void Finish() {
    StopTicks();
    failures_ = script_.Unfinished();
    controls_.Check(failures_);
    if (failures_.empty()) PhotographScreen(screenshot_, kMinColours, failures_);
    EndDialog(IDOK);
  }

  folder_tree::Controls controls_;
  const std::string screenshot_;
  StepScript script_;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("kelvo-folder-tree-window");
  const window_program::Session session({.language = true});
  TreeDialog dialog(scratch.path(), screenshot);
  return RunScriptedDialog("folder_tree_window", dialog, TreeTemplate(), [&] { return dialog.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "folder_tree_window", Run); }
