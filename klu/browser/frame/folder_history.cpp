// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/folder_history.h"

#include <algorithm>
#include <cwchar>

namespace {

// A null on either side counts as different, so two null paths never match.
bool SamePath(IKluPath* a, IKluPath* b) { return a != nullptr && b != nullptr && a->IsEqual(b) == S_OK; }

bool IsParentOf(IKluPath* parent, IKluPath* child) {
  if (child == nullptr) return false;
  kp::ComPtr<IKluPath> up;
  return child->GetParent(up.Put()) == S_OK && SamePath(up.Get(), parent);
}

}  // namespace

void CKluFolderHistory::Add(IKluPath* path, const wchar_t* text, std::wstring* name) {
  if (name != nullptr) name->clear();
  if (path == nullptr) return;
  // If the folder is already the current entry, the browser came from the entry that the last move
  // left. With "root" then "sub" recorded, GoBack(0) sets previous_ to 1 and current_ to 0; adding
  // "root" again then takes entry 1 and answers "sub".
  int cameFrom = previous_;
  if (current_ < 0 || !SamePath(entries_[current_].path.Get(), path)) {
    cameFrom = current_;
    // Drops the forward entries. On an empty history current_ is -1, so the size stays 0; cameFrom
    // is never among the dropped ones.
    entries_.resize(current_ + 1);
    SFolderHistoryEntry& entry = entries_.emplace_back();
    entry.path = kp::ComPtr<IKluPath>(path);
    // Copies at most MAX_PATH - 1 characters into a zero-filled array, so a text that is cut still
    // ends in a zero.
    if (text != nullptr) std::wcsncpy(entry.text, text, MAX_PATH - 1);
    current_ = static_cast<int>(entries_.size()) - 1;
  }
  // Must follow every add: it uses up the last move and keeps previous_ from pointing at an entry
  // the resize dropped.
  previous_ = current_;
  if (name != nullptr && cameFrom >= 0 && IsParentOf(path, entries_[cameFrom].path.Get())) {
    *name = entries_[cameFrom].text;
  }
}

void CKluFolderHistory::Clear() {
  entries_.clear();
  current_ = previous_ = -1;
}

int CKluFolderHistory::CountBack() const { return std::min(std::max(current_, 0), kMaxListed); }

// An empty history gives 0 - (-1) - 1 = 0.
int CKluFolderHistory::CountForward() const {
  return std::min(static_cast<int>(entries_.size()) - current_ - 1, kMaxListed);
}

const wchar_t* CKluFolderHistory::TextAt(int index) const {
  return index >= 0 && index < static_cast<int>(entries_.size()) && entries_[index].text[0] != L'\0'
             ? entries_[index].text
             : nullptr;
}

// Unlike CountBack, this is not limited to kMaxListed; only the ends of the list bound it.
const wchar_t* CKluFolderHistory::GetBackText(int n) const { return n >= 0 ? TextAt(current_ - 1 - n) : nullptr; }

const wchar_t* CKluFolderHistory::GetForwardText(int n) const {
  return n >= 0 && current_ >= 0 ? TextAt(current_ + 1 + n) : nullptr;
}

// A negative n becomes index -1, which MoveTo refuses; otherwise n = -1 would name the current
// entry.
BOOL CKluFolderHistory::GoBack(int n, IKluPath** path) { return MoveTo(n >= 0 ? current_ - 1 - n : -1, path); }

BOOL CKluFolderHistory::GoForward(int n, IKluPath** path) {
  return MoveTo(n >= 0 && current_ >= 0 ? current_ + 1 + n : -1, path);
}

BOOL CKluFolderHistory::MoveTo(int index, IKluPath** path) {
  if (path == nullptr) return FALSE;
  *path = nullptr;
  if (index < 0 || index >= static_cast<int>(entries_.size())) return FALSE;
  // Remembered before current_ changes, because the Add that follows the move reads it.
  previous_ = current_;
  current_ = index;
  *path = kp::ComPtr<IKluPath>(entries_[index].path.Get()).Detach();
  return TRUE;
}
