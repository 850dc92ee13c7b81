// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's history of the folders it has shown: entries of a folder's path and display
// name with a current position. "Back" walks from the current entry towards older ones,
// "forward" towards newer ones; the back and forward buttons and their drop-down lists read it.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct SFolderHistoryEntry {
  kp::ComPtr<IKluPath> path;
  wchar_t text[MAX_PATH] = {};  // the display name, cut to fit; may be empty
};

class CKluFolderHistory {
 public:
  // The most entries either list offers.
  static constexpr int kMaxListed = 9;

  // Records that the browser shows the folder. The same folder as the current entry adds
  // nothing; another one drops the entries ahead of the current one and becomes the newest and
  // current entry. `name`, when given, receives the text of the folder the browser came from
  // when the new folder is that folder's parent (so going up can select it), else it is emptied.
  void Add(IKluPath* path, const wchar_t* text, std::wstring* name);
  void Clear();

  // How many entries lie behind or ahead of the current one, at most kMaxListed.
  int CountBack() const;
  int CountForward() const;
  // The text of the n-th entry behind or ahead of the current one (0 the nearest); null when
  // there is no such entry or its text is empty.
  const wchar_t* GetBackText(int n) const;
  const wchar_t* GetForwardText(int n) const;
  // Moves n + 1 entries back or forward and hands out the new current entry's path (one
  // reference); FALSE, a null path and nothing changed when there is no such entry.
  BOOL GoBack(int n, IKluPath** path);
  BOOL GoForward(int n, IKluPath** path);

 private:
  const wchar_t* TextAt(int index) const;
  BOOL MoveTo(int index, IKluPath** path);

  std::vector<SFolderHistoryEntry> entries_;  // oldest first
  int current_ = -1;
  // The entry current before the last move; the folder the browser came from when the next
  // folder it adds is the current one again (the open that follows a move).
  int previous_ = -1;
};
