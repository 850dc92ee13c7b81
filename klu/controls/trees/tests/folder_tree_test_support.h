// SPDX-License-Identifier: GPL-3.0-or-later
// What the folder tree tests share: folder records read from a real folder hierarchy made
// on disk (a folder's file count is the number of its ".jpg" files), and a parent window
// that counts the trees' change messages.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "klu/controls/trees/folder_check_tree.h"
#include "platform/ui/afx/afxwnd.h"

// The records of one scanned hierarchy; the root is `records.root`.
class ScannedFolders {
 public:
  explicit ScannedFolders(const std::filesystem::path& root) { Scan(root, data.root = &rootRecord); }

  // The record of a folder given by its path below the root ("2024/Summer"), or null.
  FolderRecord* Find(const std::wstring& relative) {
    FolderRecord* at = data.root;
    for (const auto& part : std::filesystem::path(relative)) {
      FolderRecord* next = nullptr;
      for (int i = 0; at && i < at->childCount; ++i) {
        if (part.wstring() == at->children[i].name) next = &at->children[i];
      }
      at = next;
    }
    return at;
  }

  FolderTreeData data;

 private:
  void Scan(const std::filesystem::path& folder, FolderRecord* record) {
    names.push_back(std::make_unique<std::wstring>(folder.filename().wstring()));
    record->name = names.back()->c_str();
    std::vector<std::filesystem::path> subfolders;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_directory()) {
        subfolders.push_back(entry.path());
      } else if (entry.path().extension() == ".jpg") {
        ++record->fileCount;
      }
    }
    std::sort(subfolders.begin(), subfolders.end());
    blocks.push_back(std::make_unique<FolderRecord[]>(subfolders.size()));
    record->children = blocks.back().get();
    record->childCount = static_cast<int>(subfolders.size());
    for (size_t i = 0; i < subfolders.size(); ++i) Scan(subfolders[i], &record->children[i]);
  }

  FolderRecord rootRecord;
  std::vector<std::unique_ptr<std::wstring>> names;
  std::vector<std::unique_ptr<FolderRecord[]>> blocks;
};

// Makes `files` empty ".jpg" files in each folder named relative to `root`.
inline void MakeFolder(const std::filesystem::path& root, const std::string& relative, int files) {
  const auto folder = relative.empty() ? root : root / relative;
  std::filesystem::create_directories(folder);
  for (int i = 0; i < files; ++i) std::ofstream(folder / ("photo" + std::to_string(i) + ".jpg")) << "x";
}

// The tree's item of a record, searched through every item, shown or not; null when none.
inline HTREEITEM FindFolderItem(const CTreeCtrl& tree, const FolderRecord* record, HTREEITEM first = nullptr) {
  for (HTREEITEM item = first ? first : tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
    if (tree.GetItemData(item) == reinterpret_cast<DWORD_PTR>(record)) return item;
    if (HTREEITEM const child = tree.GetChildItem(item)) {
      if (HTREEITEM const found = FindFolderItem(tree, record, child)) return found;
    }
  }
  return nullptr;
}

class ChangeCountingParent : public CWnd {
 public:
  int changes = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FOLDERTREE_CHANGED) ++changes;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
