// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/directory_monitor_changes.h"

#include <algorithm>
#include <utility>

#include "kba/media/util.h"

namespace {

bool IsRenameHalf(const KluPendingChange& change) {
  return change.type == KluPendingChange::kRenameSource || change.type == KluPendingChange::kRenameTarget;
}

bool SamePath(const KluPendingChange& a, const KluPendingChange& b) {
  return a.hash == b.hash && EqualNoCase(a.scheme, b.scheme) && EqualNoCase(a.path, b.path);
}

// The entry before `at` is the old name of the rename whose new name stands at `at`.
bool FollowsItsSource(const std::vector<KluPendingChange>& list, size_t at) {
  return at > 0 && list[at].type == KluPendingChange::kRenameTarget &&
         list[at - 1].type == KluPendingChange::kRenameSource && list[at - 1].sequence + 1 == list[at].sequence;
}

}  // namespace

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return KdaUtilCharUpper(x) == KdaUtilCharUpper(y); });
}

void MergePendingChange(std::vector<KluPendingChange>& list, KluPendingChange change) {
  change.hash = kba::media::HashUtf16(change.path, 0);
  if (!list.empty() && list.back().type == change.type && list.back().hash == change.hash &&
      EqualNoCase(list.back().path, change.path)) {
    return;
  }
  for (size_t at = list.size(); at-- > 0;) {
    KluPendingChange& match = list[at];
    if (match.type == KluPendingChange::kCancelled || match.type == KluPendingChange::kValidateBranch) continue;
    if (!SamePath(match, change)) continue;
    if (change.type == KluPendingChange::kRemoved && FollowsItsSource(list, at)) {
      // Renamed and then deleted: a removal under the old name.
      match.type = KluPendingChange::kCancelled;
      list[at - 1].type = KluPendingChange::kRemoved;
      return;
    }
    if (!IsRenameHalf(match)) match.type = KluPendingChange::kCancelled;
  }
  list.push_back(std::move(change));
}
