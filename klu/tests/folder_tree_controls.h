// SPDX-License-Identifier: GPL-3.0-or-later
// The medium folder tree for the real-window programs, over a folder hierarchy made on disk:
// every folder with a check box, and a static beside it with the counts of checked files and
// included folders. Its script step ticks the check box of "2024" through the X server; its
// check reads that the check went to the folders below and that the counts followed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "klu/controls/trees/medium_folders_tree.h"
#include "klu/controls/trees/tests/folder_tree_test_support.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace folder_tree {

// Photos (2 images) / 2024 / Summer (3), Winter (1); Photos / 2025 (4) / Empty. Answers the root.
inline std::filesystem::path MakePhotoFolders(const std::filesystem::path& folder) {
  const std::filesystem::path root = folder / "Photos";
  MakeFolder(root, "", 2);
  MakeFolder(root, "2024/Summer", 3);
  MakeFolder(root, "2024/Winter", 1);
  MakeFolder(root, "2025/Empty", 0);
  return root;
}

class Controls {
 public:
  explicit Controls(const std::filesystem::path& root) : folders_(MakePhotoFolders(root)) {}

  // Makes the tree at `place` of `dialog`'s client area in the dialog's font, its years
  // open, and shows the counts in the dialog's child `countsId`.
  void Create(CWnd& dialog, const RECT& place, UINT id, int countsId) {
    dialog_ = &dialog;
    countsId_ = countsId;
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                place, &dialog, id);
    tree.SendMessage(WM_SETFONT, dialog.SendMessage(WM_GETFONT), FALSE);
    tree.SetData(&folders_.data, TRUE);
    tree.Expand(ItemOf(folders_.Find(L"2024")), TVE_EXPAND);
    tree.Expand(ItemOf(folders_.Find(L"2025")), TVE_EXPAND);
    ShowCounts();
  }

  // The dialog passes on WM_FOLDERTREE_CHANGED.
  void NoteChange() {
    ++changes_;
    ShowCounts();
  }

  std::vector<ScriptStep> Steps() {
    FolderRecord* const year = folders_.Find(L"2024");
    return {{"tick the check box of 2024",
             [this, year] {
               if (!year->checked) kp::ui::qt_host::FakeClick(BoxOf(*year));
             },
             [this, year] { return changes_ > 0 && year->checked && ::GetCapture() == nullptr; }}};
  }

  void Check(std::vector<std::string>& failures) {
    int counts[4] = {};
    tree.GetCounts(&counts[0], &counts[1], &counts[2], &counts[3]);
    const FolderRecord* summer = folders_.Find(L"2024/Summer");
    if (!summer || !summer->checked || !tree.GetCheck(ItemOf(summer))) {
      failures.push_back("the check did not go to the folder below");
    }
    if (counts[1] != 4 || counts[3] != 4 || folders_.data.checkedFiles != 4 || folders_.data.includedFolders != 4) {
      failures.push_back("the counts are " + std::to_string(counts[1]) + " checked files and " +
                         std::to_string(counts[3]) + " included folders");
    }
  }

  CAddMediumFoldersTreeCtrl tree;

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
    dialog_->SetDlgItemText(countsId_, text.c_str());
  }

  ScannedFolders folders_;
  CWnd* dialog_ = nullptr;
  int countsId_ = 0;
  int changes_ = 0;
};

}  // namespace folder_tree
