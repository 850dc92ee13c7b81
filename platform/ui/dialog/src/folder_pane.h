// SPDX-License-Identifier: GPL-3.0-or-later
// What the file dialogs and the folder browser share: a folder's listing, the places, typed
// paths, and the pane of a dialog that shows them (places list, folder field, up and view
// buttons, the list view) and moves between folders.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/image_list.h"
#include "platform/ui/notify.h"
#include "platform/win/types.h"

namespace kp::ui {

// The error of the calling thread's last common dialog (CommDlgExtendedError).
extern thread_local DWORD last_error;

// One entry of a folder.
struct FolderEntry {
  std::wstring name;     // as shown
  std::string native;    // the name's bytes in the file system
  bool folder = false;   // a folder, or a link to one
  bool named = true;     // false when the name is not UTF-8: the shown name cannot name the file
  long long size = 0;
  std::time_t modified = 0;
};

// TRUE when the name matches the pattern ("*" any run, "?" one character), without case.
bool MatchesPattern(std::wstring_view name, std::wstring_view pattern);
// The patterns of a list separated by ";", blanks around them dropped.
std::vector<std::wstring> SplitPatterns(std::wstring_view list);

// The entries of a folder: its folders, and (with `files`) the files that match one of the
// patterns (all files when there are none); names that start with a dot only with `hidden`.
// Folders first, then by name as people count ("IMG_2" before "IMG_10"), without case. 0, or
// the errno of opening the folder.
int ListFolder(const std::string& folder, bool files, bool hidden, const std::vector<std::wstring>& patterns,
               std::vector<FolderEntry>& entries);

// A typed path as an absolute, lexically normal one: "~" and "~/..." below the home folder,
// a relative path below `folder`.
std::wstring ResolveTypedPath(const std::wstring& folder, std::wstring_view typed);
// The folder of a path (without trailing slash, "/" for the root) and its last name.
std::wstring FolderOf(const std::wstring& path);
std::wstring NameOf(const std::wstring& path);
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// A warning box owned by the dialog, with its caption; the button chosen.
int ShowWarning(HWND dialog, const std::wstring& text, UINT buttons);

// The pane's controls in a template: the folder row at `top`, below it the places and the
// list, `height` high, across `width`.
void AddFolderPaneItems(DialogSpec& spec, SHORT top, SHORT width, SHORT height, bool multiple);

// One place of the places list.
struct Place {
  std::wstring label;
  std::wstring path;
};
// The home folder, the user's folders that exist, the root file system and the mounted
// volumes that hold a user's files (disks and network shares; not the system's own).
std::vector<Place> Places();

// The pane in a dialog made with its controls (kPlacesId, kFolderFieldId, kFolderUpId,
// kListViewId, kDetailsViewId, kFileListId).
class FolderPane {
 public:
  // With `files`, files are listed beside the folders; with `hidden`, names that start with a
  // dot too.
  FolderPane(bool files, bool hidden) : files_(files), hidden_(hidden) {}
  ~FolderPane();
  FolderPane(const FolderPane&) = delete;
  FolderPane& operator=(const FolderPane&) = delete;

  // Finds the controls, sets up columns, icons and places.
  void Attach(HWND dialog);
  // Shows the folder; false (the shown folder kept, the user told why) when it cannot be read.
  bool Open(const std::wstring& folder);
  // Lists the shown folder again.
  void Refresh();
  void SetPatterns(std::vector<std::wstring> patterns);
  // The pane does not go above this folder (empty: anywhere).
  void SetRoot(std::wstring root) { root_ = std::move(root); }

  const std::wstring& Folder() const { return folder_; }
  const std::vector<FolderEntry>& Entries() const { return entries_; }
  // The entries selected in the list, in list order.
  std::vector<int> Selected() const;
  // Selects the entry of that name alone (none when missing).
  void Select(const std::wstring& name);
  // The folder field has the focus, or holds another text than the folder shown.
  bool FolderFieldTyped() const;
  bool ListHasFocus() const;

  // Keeps the dialog's layout as made (call once its controls exist), then, on each size
  // change, moves and stretches its controls: the list takes the new room, the places grow
  // down, the folder field across; the controls below the list follow the bottom edge and
  // its fields widen; buttons at the right follow the right edge. Never below the size made.
  void KeepLayout();

  // Handles the pane's buttons, places and list (WM_COMMAND, WM_NOTIFY) and the dialog's size
  // changes and size limit; true when the message was theirs.
  bool OnCommand(int id, int code);
  bool OnDialogMessage(UINT message, LPARAM lParam);
  // Goes to the folder typed in the folder field; when it cannot, the field shows the folder
  // shown again.
  void OpenTypedFolder();

  // Called when the shown folder changed, when the selection changed, and when a file entry
  // was activated (double click or Enter). Backspace in the list goes one folder up.
  std::function<void()> on_folder;
  std::function<void()> on_selection;
  std::function<void(int)> on_file_activated;

 private:
  bool OnNotify(const NMHDR& header);
  void OnSize();
  void OnMinMaxInfo(MINMAXINFO& info) const;
  void Fill();
  void FillDetails();
  void Activate(int entry);
  void ShowError(const std::wstring& folder, int error) const;

  const bool files_;
  const bool hidden_;
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
  HIMAGELIST icons_ = nullptr;  // the list's, freed with the pane (the dialog is gone by then)
  std::wstring folder_;
  std::wstring root_;
  std::vector<std::wstring> patterns_;
  std::vector<FolderEntry> entries_;
  bool details_filled_ = false;
  std::vector<Place> places_;
  struct Placed {
    HWND control;
    RECT rect;  // in the dialog's client area, as made
  };
  std::vector<Placed> layout_;
  SIZE made_{};         // the client size as made
  SIZE made_window_{};  // the window size as made
};

}  // namespace kp::ui
