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

#include "klu/controls/trees/medium_folders_tree.h"
#include "klu/controls/trees/tests/folder_tree_test_support.h"
#include "klu/tests/window_program.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTreeId = 501, kCountsId = 502, kOkId = 1;
constexpr UINT_PTR kTickTimer = 7;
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

// Photos (2 images) / 2024 / Summer (3), Winter (1); Photos / 2025 (4) / Empty.
fs::path MakeFolders(const fs::path& folder) {
  const fs::path root = folder / "Photos";
  MakeFolder(root, "", 2);
  MakeFolder(root, "2024/Summer", 3);
  MakeFolder(root, "2024/Winter", 1);
  MakeFolder(root, "2025/Empty", 0);
  return root;
}

class TreeDialog : public CDialog {
 public:
  TreeDialog(ScannedFolders& folders, std::string screenshot)
      : folders_(folders), screenshot_(std::move(screenshot)), script_(kMaxTicks, kPatience) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CWnd* placeholder = GetDlgItem(kTreeId);
    RECT place{};
    ::GetWindowRect(placeholder->m_hWnd, &place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                place, this, kTreeId);
    tree.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
    tree.SetData(&folders_.data, TRUE);
    tree.Expand(ItemOf(folders_.Find(L"2024")), TVE_EXPAND);
    tree.Expand(ItemOf(folders_.Find(L"2025")), TVE_EXPAND);
    ShowCounts();
    FolderRecord* const year = folders_.Find(L"2024");
    script_.SetSteps({
        {"tick the check box of 2024",
         [this, year] { kp::ui::qt_host::FakeClick(BoxOf(*year)); },
         [this, year] { return changes > 0 && year->checked && ::GetCapture() == nullptr; }},
    });
    ::SetTimer(m_hWnd, kTickTimer, kTickMs, nullptr);
    return TRUE;
  }

  std::vector<std::string> Failures() const { return failures_; }

  CAddMediumFoldersTreeCtrl tree;
  int changes = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FOLDERTREE_CHANGED) {
      ++changes;
      ShowCounts();
      return 0;
    }
    if (message == WM_TIMER && wParam == kTickTimer) {
      if (!script_.Tick()) Finish();
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  HTREEITEM ItemOf(const FolderRecord* record) const { return FindFolderItem(tree, record); }
  // The middle of a folder's check box on the screen: the box lies before the 16-pixel image.
  POINT BoxOf(const FolderRecord& record) const {
    RECT label{};
    tree.GetItemRect(ItemOf(&record), &label, TRUE);
    return ScreenPoint(tree.m_hWnd, label.left - 24, (label.top + label.bottom) / 2);
  }
  void ShowCounts() {
    int all = 0, checked = 0, folders = 0, included = 0;
    tree.GetCounts(&all, &checked, &folders, &included);
    const std::wstring text = L"Files " + std::to_wstring(checked) + L" / " + std::to_wstring(all) + L", folders " +
                              std::to_wstring(included) + L" / " + std::to_wstring(folders);
    SetDlgItemText(kCountsId, text.c_str());
  }
  void Finish() {
    ::KillTimer(m_hWnd, kTickTimer);
    failures_ = script_.Unfinished();
    int counts[4] = {};
    tree.GetCounts(&counts[0], &counts[1], &counts[2], &counts[3]);
    const FolderRecord* summer = folders_.Find(L"2024/Summer");
    if (!summer || !summer->checked || !tree.GetCheck(ItemOf(summer))) {
      failures_.push_back("the check did not go to the folder below");
    }
    if (counts[1] != 4 || counts[3] != 4 || folders_.data.checkedFiles != 4 || folders_.data.includedFolders != 4) {
      failures_.push_back("the counts are " + std::to_string(counts[1]) + " checked files and " +
                          std::to_string(counts[3]) + " included folders");
    }
    if (failures_.empty()) PhotographScreen(screenshot_, kMinColours, failures_);
    EndDialog(IDOK);
  }

  ScannedFolders& folders_;
  const std::string screenshot_;
  StepScript script_;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("kelvo-folder-tree-window");
  const window_program::Session session({.language = true});
  ScannedFolders folders(MakeFolders(scratch.path()));
  TreeDialog dialog(folders, screenshot);
  return RunScriptedDialog("folder_tree_window", dialog, TreeTemplate(), [&] { return dialog.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "folder_tree_window", Run); }
