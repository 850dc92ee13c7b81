// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/navigation_history.h"

#include <algorithm>

namespace {

bool SameLocation(IKluPath* a, IKluPath* b) { return a != nullptr && b != nullptr && a->IsEqual(b) == S_OK; }

bool IsParentOf(IKluPath* parent, IKluPath* child) {
  // A null child is what an unset left_ passes in, so the first visit of an empty history answers
  // no name.
  if (child == nullptr) return false;
  kp::ComPtr<IKluPath> up;
  return child->GetParent(up.Put()) == S_OK && SameLocation(up.Get(), parent);
}

}  // namespace

void CKluNavigationHistory::Visit(IKluPath* location, const wchar_t* name, std::wstring* previousName) {
  if (previousName != nullptr) previousName->clear();
  if (location == nullptr) return;
  const bool atCurrent = current_ >= 0 && SameLocation(entries_[current_].location.Get(), location);
  if (!atCurrent) {
    // Kept as a copy, not an index, so it outlives the truncation below. An empty history has
    // nothing to leave, and left_ stays as it was.
    if (current_ >= 0) left_ = entries_[current_];
    entries_.resize(current_ + 1);
    // A null name is stored as an empty string, since std::wstring must not be built from a null
    // pointer.
    entries_.push_back({kp::ComPtr<IKluPath>(location), name != nullptr ? name : L""});
    current_ = static_cast<int>(entries_.size()) - 1;
  }
  // When the location is already current, left_ still holds the entry that MoveTo left, so going
  // back to a parent also answers the name of the child.
  if (previousName != nullptr && IsParentOf(location, left_.location.Get())) *previousName = left_.name;
}

void CKluNavigationHistory::Clear() {
  entries_.clear();
  current_ = -1;
  left_ = {};
}

int CKluNavigationHistory::GetBackCount() const { return std::min(std::max(current_, 0), kMaxListed); }

// With 12 entries and current_ at 0, 11 lie ahead and 9 are reported; an empty history gives 0 -
// (-1) - 1 = 0.
int CKluNavigationHistory::GetForwardCount() const {
  return std::min(static_cast<int>(entries_.size()) - current_ - 1, kMaxListed);
}

std::wstring CKluNavigationHistory::GetBackName(int n) const {
  return n >= 0 && n < GetBackCount() ? entries_[current_ - 1 - n].name : std::wstring();
}

std::wstring CKluNavigationHistory::GetForwardName(int n) const {
  return n >= 0 && n < GetForwardCount() ? entries_[current_ + 1 + n].name : std::wstring();
}

// The count is the limit here, so an entry beyond kMaxListed cannot be reached in one step, even
// if it exists.
HRESULT CKluNavigationHistory::GoBack(int n, IKluPath** location) {
  return MoveTo(n >= 0 && n < GetBackCount() ? current_ - 1 - n : -1, location);
}

HRESULT CKluNavigationHistory::GoForward(int n, IKluPath** location) {
  return MoveTo(n >= 0 && n < GetForwardCount() ? current_ + 1 + n : -1, location);
}

HRESULT CKluNavigationHistory::MoveTo(int index, IKluPath** location) {
  if (location == nullptr) return E_POINTER;
  *location = nullptr;
  // Only the lower bound is tested: GoBack and GoForward pass either -1 or an index they checked
  // against their counts. Both counts are 0 on an empty history, so entries_[current_] below is
  // valid. A new caller must keep to this.
  if (index < 0) return E_INVALIDARG;
  left_ = entries_[current_];
  current_ = index;
  *location = kp::ComPtr<IKluPath>(entries_[index].location.Get()).Detach();
  return S_OK;
}
