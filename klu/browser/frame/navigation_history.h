// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's history of visited locations: entries of a location and its display name with
// a current position; the back list is the entries before the current one (nearest first), the
// forward list those after it.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

class CKluNavigationHistory {
 public:
  // The most entries either list offers to the commands.
  static constexpr int kMaxListed = 9;

  // Records a visit. A location other than the current entry drops the forward entries and
  // becomes the current entry. `previousName` receives the name of the entry that was current
  // before when the new location is its parent (so going up can focus the folder it came from),
  // else it is emptied.
  void Visit(IKluPath* location, const wchar_t* name, std::wstring* previousName);
  void Clear();

  int GetBackCount() const;
  int GetForwardCount() const;
  // The name of the n-th back or forward entry (0 the nearest); empty outside the list.
  std::wstring GetBackName(int n) const;
  std::wstring GetForwardName(int n) const;
  // Makes the n-th back or forward entry current and hands out its location (one reference);
  // E_INVALIDARG and null outside the list.
  HRESULT GoBack(int n, IKluPath** location);
  HRESULT GoForward(int n, IKluPath** location);

 private:
  struct Entry {
    kp::ComPtr<IKluPath> location;
    std::wstring name;
  };
  HRESULT MoveTo(int index, IKluPath** location);

  std::vector<Entry> entries_;
  int current_ = -1;
  // The entry current before the last move, for the answer of the next visit.
  Entry left_;
};
