// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/timeline_navigator.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "kba/catalog.h"
#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kIndexLocation[] = L"indx://";

// Null without an application context or when the context yields no index; callers must check
// before use.
kp::ComPtr<IKluIndex> AppIndex() {
  kp::ComPtr<IKluIndex> index;
  tagKdaContext* context = GetAppMediaContext();
  if (!context || KdaContextGetIndex(context, index.Put()) != S_OK) return nullptr;
  return index;
}

// What a catalogue record of the journal asks of the timeline.
struct IndexRecord {
  bool ours = false;      // of this catalogue's cookie
  bool single = false;    // a complete single-photo text
  int64_t time = 0;       // the photo's capture time
};

// A record begins with the cookie of its catalogue. "IndexCookie=5,ITM_ID=7,ITM_CreationTime=0"
// read for cookie 5 is ours and single, with time 0 for an undated photo. "IndexCookie=5,ITM_ID=*"
// is ours but not single, because * is no number, and so speaks of the whole catalogue. The number
// is read to its end, so cookie 1 does not match a record of cookie 12.
IndexRecord ReadRecord(const wchar_t* text, int32_t cookie) {
  IndexRecord record;
  int recordCookie = 0;
  int consumed = 0;
  // %n stores how many characters were read and does not add to the result, hence 1 here and 2
  // below.
  if (std::swscanf(text, L"IndexCookie=%i%n", &recordCookie, &consumed) != 1 || recordCookie != cookie) return record;
  record.ours = true;
  long long id = 0;
  long long time = 0;
  int end = 0;
  // The text must also end after the time: anything left over makes the record count as not
  // single, which leads to a rebuild.
  if (std::swscanf(text + consumed, L",ITM_ID=%lld,ITM_CreationTime=%lld%n", &id, &time, &end) == 2 &&
      text[consumed + end] == 0) {
    record.single = true;
    record.time = time;
  }
  return record;
}

// Only removed and changed records of this scheme can be applied one by one. ReadIndexChanges
// tests validate records by their kind alone.
bool IsIndexRecord(const tagKluJournalChange& change) {
  return (change.kind == KLU_CHANGE_REMOVED || change.kind == KLU_CHANGE_CHANGED) &&
         kp::EqualsNoCase(change.scheme, kIndexLocation);
}

}  // namespace

// Both ends are also kept as file times, so that a photo's time can be compared directly when it
// is added or removed.
CKluNavigatorTimeline::Node::Node(IKluPath* path, TimelineNodeType type, int count, const TimelinePeriod& period)
    : NavigatorNodeBase(path),
      type(type),
      count(count),
      period(period),
      fromTime(ToFileTime(period.from)),
      toTime(ToFileTime(period.to)) {}

void CKluNavigatorTimeline::Activate() {
  ActivateWatching(kIndexLocation, [this] { Rebuild(); });
}

void CKluNavigatorTimeline::Deactivate() { DeactivateWatching(); }

// Accepts index queries by their class alone, whether or not a node stands for the range. A null
// path, or one that cannot tell its class, is refused.
bool CKluNavigatorTimeline::CanShowPath(IKluPath* path) {
  CLSID clsid{};
  return path && SUCCEEDED(path->GetClassID(&clsid)) && clsid == CLSID_KluPath_IndexQuery;
}

void CKluNavigatorTimeline::GetDefaultPath(kp::ComPtr<IKluPath>* out) {
  *out = nullptr;
  // The query for all photos, which SelectPathInTree answers with the top item.
  KluCreateIndexQueryPath(L"index://*", out->Put());
}

CKluNavigatorTimeline::Node* CKluNavigatorTimeline::TimelineNodeOf(HTREEITEM item) const {
  // The cast holds because this class inserts its items through InsertQueryNode, which makes a
  // timeline Node for each.
  return static_cast<Node*>(NodeOf(item));
}

HTREEITEM CKluNavigatorTimeline::InsertQueryNode(const std::wstring& text, TimelineNodeType type, int count,
                                                 const TimelinePeriod& period, HTREEITEM parent, HTREEITEM after) {
  kp::ComPtr<IKluPath> path;
  // Without a path there is no node: the null result travels back through Rebuild's callback as
  // false.
  if (FAILED(KluCreateIndexQueryPath(text.c_str(), path.Put()))) return nullptr;
  const std::wstring label = TimelineLabel(type, period, count);
  return InsertNode(std::make_unique<Node>(path.Get(), type, count, period), label.c_str(), parent, after);
}

HTREEITEM CKluNavigatorTimeline::InsertDateNode(TimelineNodeType type, const TimelinePeriod& period, int count,
                                                HTREEITEM parent, HTREEITEM after) {
  return InsertQueryNode(TimelineQueryText(type, period), type, count, period, parent, after);
}

HTREEITEM CKluNavigatorTimeline::Rebuild() {
  OwnerGuard guard(m_pOwner);
  // Emptied before the catalogue is looked for, so without one the tree stays empty and shows no
  // old counts.
  DeleteAllItems();
  const kp::ComPtr<IKluIndex> index = AppIndex();
  if (!index) return nullptr;
  // The item last inserted of each type: the parent of the next smaller period.
  HTREEITEM last[7] = {};
  // Each period is hung below the item last inserted for the next larger one, so a year must be
  // reported before its months and a month before its days. For March 2010, type - 1 finds the
  // year item of 2010.
  CountTimelinePeriods(index.Get(), [&](TimelineNodeType type, const TimelinePeriod& period, int count) {
    HTREEITEM item = nullptr;
    switch (type) {
      case TimelineNodeType::kAll:
      case TimelineNodeType::kNoDate: {
        const HTREEITEM parent = type == TimelineNodeType::kAll ? TVI_ROOT : last[int(TimelineNodeType::kAll)];
        item = InsertQueryNode(TimelineQueryText(type, period), type, count, period, parent, TVI_LAST);
        break;
      }
      case TimelineNodeType::kSpan:
        // Put first among the children, so the span stands above the no-date item whichever of
        // them came earlier.
        item = InsertDateNode(type, period, count, last[int(TimelineNodeType::kAll)], TVI_FIRST);
        break;
      default: item = InsertDateNode(type, period, count, last[int(type) - 1], TVI_LAST); break;
    }
    last[int(type)] = item;
    return item != nullptr;
  });
  const HTREEITEM all = last[int(TimelineNodeType::kAll)];
  // Opens the tree down to the years; months and days stay folded.
  if (all && TimelineNodeOf(all)->count != 0) Expand(all, TVE_EXPAND);
  if (const HTREEITEM span = last[int(TimelineNodeType::kSpan)]) Expand(span, TVE_EXPAND);
  return all;
}

// TVI_ROOT is a marker and no real item, so the search among the top-level items starts from
// GetRootItem.
HTREEITEM CKluNavigatorTimeline::FindChildOfType(HTREEITEM parent, TimelineNodeType type) const {
  for (HTREEITEM child = parent == TVI_ROOT ? GetRootItem() : GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
    const Node* node = TimelineNodeOf(child);
    if (node && node->type == type) return child;
  }
  return nullptr;
}

HTREEITEM CKluNavigatorTimeline::SpanItem() const {
  const HTREEITEM all = GetRootItem();
  return all ? FindChildOfType(all, TimelineNodeType::kSpan) : nullptr;
}

// The top level is searched first, then the children of the all-photos item, where Rebuild and
// AddItemTime insert it.
HTREEITEM CKluNavigatorTimeline::NoDateItem() const {
  if (const HTREEITEM top = FindChildOfType(TVI_ROOT, TimelineNodeType::kNoDate)) return top;
  const HTREEITEM all = GetRootItem();
  return all ? FindChildOfType(all, TimelineNodeType::kNoDate) : nullptr;
}

// Date nodes whose period equals the range become the match; every other date node loses its
// selected state.
void CKluNavigatorTimeline::ClearDateSelections(HTREEITEM first, const int64_t* from, const int64_t* to,
                                                HTREEITEM* matched) {
  for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
    const Node* node = TimelineNodeOf(item);
    // The span is left out. When all dated photos are of 2011, the span and the year have the same
    // period, and a query for that range must choose the year.
    if (node && node->type >= TimelineNodeType::kYear) {
      if (from && node->fromTime == *from && node->toTime == *to)
        *matched = item;
      else
        SetItemState(item, 0, TVIS_SELECTED);
    }
    ClearDateSelections(GetChildItem(item), from, to, matched);
  }
}

// Returns whether a node was selected. With several ranges each one found is selected in turn, so
// the last match keeps the selection.
bool CKluNavigatorTimeline::SelectPathInTree(IKluPath* path) {
  kp::ComPtr<IKluIndexQuery> query;
  if (!path || FAILED(path->BindToObject(GetAppMediaContext(), IID_IKluIndexQuery, reinterpret_cast<void**>(query.Put()))) ||
      !query)
    return false;
  bool selected = false;
  if (query->HasAll() != S_OK) {
    if (const HTREEITEM undated = NoDateItem()) {
      // HasNoCaptureTime is asked apart from the ranges, since undated photos have no period to
      // compare.
      if (query->HasNoCaptureTime() == S_OK) {
        SelectItem(undated);
        selected = true;
      } else {
        SetItemState(undated, 0, TVIS_SELECTED);
      }
    }
    int32_t ranges = 0;
    if (FAILED(query->GetCaptureTimeRangeCount(&ranges))) ranges = 0;
    for (int32_t i = 0; i < ranges; ++i) {
      int64_t from = 0;
      int64_t to = 0;
      // A range that cannot be read is skipped; the others still get their chance.
      if (FAILED(query->GetCaptureTimeRange(i, &from, &to))) continue;
      HTREEITEM matched = nullptr;
      ClearDateSelections(GetRootItem(), &from, &to, &matched);
      if (matched) {
        SelectItem(matched);
        selected = true;
      }
    }
    // ClearDateSelections leaves the all-photos and span items alone, so one of them may still be
    // selected from an earlier path. It is dropped here when nothing matched.
    if (!selected && GetSelectedItem() && TimelineNodeOf(GetSelectedItem()) &&
        TimelineNodeOf(GetSelectedItem())->type != TimelineNodeType::kNoDate)
      SelectItem(nullptr);
  } else if (const HTREEITEM all = GetRootItem()) {
    SelectItem(all);
    selected = true;
  }
  // The host remembers the path even when no node stands for it; the guard keeps it from
  // navigating.
  NotifyPathSelected(path);
  return selected;
}

// Works in two passes. The first looks for a record that asks for a rebuild, which makes the rest
// of the batch needless; the second applies single photos to the counts. The totals are compared
// at the end.
void CKluNavigatorTimeline::ReadIndexChanges() {
  std::vector<tagKluJournalChange> changes;
  if (!m_pMonitor || KluJournalReadMonitorChanges(m_pMonitor, &changes) != S_OK) return;
  const kp::ComPtr<IKluIndex> index = AppIndex();
  int32_t cookie = 0;
  if (!index || index->GetCookie(&cookie) != S_OK) return;
  {
    OwnerGuard guard(m_pOwner);
    for (const tagKluJournalChange& change : changes) {
      const IndexRecord record = ReadRecord(change.path, cookie);
      if (!record.ours) continue;
      // A record of this catalogue that names no single photo, such as ITM_ID=*, cannot be turned
      // into a change of counts.
      if (change.kind == KLU_CHANGE_VALIDATE || (IsIndexRecord(change) && !record.single)) {
        Rebuild();
        return;
      }
    }
  }
  bool applied = false;
  bool removed = false;
  for (const tagKluJournalChange& change : changes) {
    if (!IsIndexRecord(change)) continue;
    const IndexRecord record = ReadRecord(change.path, cookie);
    if (!record.ours || !record.single) continue;
    applied = true;
    // A changed record counts as one more photo. If the photo was already in the tree, the top
    // count gets too high and the totals below disagree.
    if (change.kind == KLU_CHANGE_CHANGED) {
      AddItemTime(record.time);
    } else {
      RemoveItemTime(record.time);
      removed = true;
    }
  }
  // Once after the whole batch, because the catalogue already holds the state after its last
  // write.
  if (removed) RefreshSpan();
  // A batch without a photo record of this catalogue spares the catalogue these queries.
  if (applied && !TotalsAgree(index.Get())) {
    OwnerGuard guard(m_pOwner);
    Rebuild();
  }
}

// The journal keeps only the last record of a photo in a batch: a photo added and removed
// again before the timer fired leaves only its removal, which the tree never counted. The
// totals tell such a batch apart.
bool CKluNavigatorTimeline::TotalsAgree(IKluIndex* index) const {
  // With three photos, one more added and removed within a batch leaves the tree at 2 and the
  // catalogue at 3, so they disagree. If the totals cannot be read, or the tree is empty, the
  // answer is true and no rebuild follows.
  const HTREEITEM all = GetRootItem();
  int32_t total = 0;
  int32_t undated = 0;
  if (!all || FAILED(index->GetImageCount(&total)) || FAILED(index->GetNoCaptureTimeCount(&undated))) return true;
  const HTREEITEM noDate = NoDateItem();
  return TimelineNodeOf(all)->count == total && (noDate ? TimelineNodeOf(noDate)->count : 0) == undated;
}

void CKluNavigatorTimeline::ChangeCount(HTREEITEM item, int step) {
  Node* node = TimelineNodeOf(item);
  node->count += step;
  // A removal the tree never counted must not show a negative number.
  if (node->count < 0) node->count = 0;
  SetItemText(item, TimelineLabel(node->type, node->period, node->count).c_str());
}

void CKluNavigatorTimeline::SetPeriod(HTREEITEM item, const TimelinePeriod& period) {
  Node* node = TimelineNodeOf(item);
  node->period = period;
  // The stored times follow, or a photo of a year the span grew to could never leave it.
  node->fromTime = ToFileTime(period.from);
  node->toTime = ToFileTime(period.to);
  kp::ComPtr<IKluPath> path;
  if (SUCCEEDED(KluCreateIndexQueryPath(TimelineQueryText(node->type, period).c_str(), path.Put()))) {
    // The hash belongs to the path, so it is taken again with it; if no path can be made, the old
    // path and hash stay together.
    node->path = path;
    node->kindData = 0;
    path->GetHash(&node->kindData);
  }
  SetItemText(item, TimelineLabel(node->type, node->period, node->count).c_str());
}

void CKluNavigatorTimeline::AddItemTime(int64_t time) {
  const HTREEITEM all = GetRootItem();
  if (!all) return;
  ChangeCount(all, 1);
  // Time 0 marks a photo without a date: it joins the no-date node, which is made with count 1 if
  // it is the first such photo.
  if (time == 0) {
    if (const HTREEITEM undated = NoDateItem())
      ChangeCount(undated, 1);
    else
      InsertQueryNode(TimelineQueryText(TimelineNodeType::kNoDate, {}), TimelineNodeType::kNoDate, 1, {}, all, TVI_LAST);
    return;
  }
  const HTREEITEM span = SpanItem();
  // The first dated photo finds no span to go under. Rebuild reads the catalogue, which already
  // holds the photo, so nothing more is added here.
  if (!span) {
    Rebuild();
    return;
  }
  const Node* node = TimelineNodeOf(span);
  const SYSTEMTIME date = ToSystemTime(time);
  const int firstYear = std::min<int>(node->period.from.wYear, date.wYear);
  const int lastYear = std::max<int>(node->period.to.wYear, date.wYear);
  // A photo of 2015 turns a span of 2004 to 2010 into 2004 to 2015. This must come before any
  // removal of that photo, as RemoveFromPeriod skips nodes whose times do not include it.
  if (firstYear != node->period.from.wYear || lastYear != node->period.to.wYear)
    SetPeriod(span, SpanOfYears(firstYear, lastYear));
  ChangeCount(span, 1);
  // Each level returns the item it counted or inserted, which is the parent for the next; a failed
  // insertion ends the chain.
  const HTREEITEM year = AddToPeriod(TimelineNodeType::kYear, span, time);
  const HTREEITEM month = year ? AddToPeriod(TimelineNodeType::kMonth, year, time) : nullptr;
  if (month) AddToPeriod(TimelineNodeType::kDay, month, time);
}

// Siblings stand in order of time, and the walk keeps them so. With the years 2008 and 2012, a
// photo of 2010 passes 2008, meets 2012 as too late and goes in after 2008. One of 2007 is
// inserted first, one of 2013 last. Both ends of a period belong to it.
HTREEITEM CKluNavigatorTimeline::AddToPeriod(TimelineNodeType type, HTREEITEM parent, int64_t time) {
  const TimelinePeriod period = PeriodOf(type, ToSystemTime(time));
  HTREEITEM after = TVI_FIRST;
  for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
    const Node* node = TimelineNodeOf(child);
    if (time < node->fromTime) return InsertDateNode(type, period, 1, parent, after);
    if (time <= node->toTime) {
      ChangeCount(child, 1);
      return child;
    }
    after = child;
  }
  return InsertDateNode(type, period, 1, parent, TVI_LAST);
}

void CKluNavigatorTimeline::RemoveItemTime(int64_t time) {
  const HTREEITEM all = GetRootItem();
  if (all) ChangeCount(all, -1);
  if (time != 0) {
    // Starts at the span, and from there reaches just the year, month and day that hold the time.
    if (const HTREEITEM span = SpanItem()) RemoveFromPeriod(span, time);
    return;
  }
  if (const HTREEITEM undated = NoDateItem()) {
    if (TimelineNodeOf(undated)->count <= 1)
      DeleteItem(undated);
    else
      ChangeCount(undated, -1);
  }
}

// A node that counts its last photo is deleted together with everything below it, so an emptied
// year takes its month and day along. Otherwise its count drops by one and the children are tried
// in turn; those of other periods return at once.
void CKluNavigatorTimeline::RemoveFromPeriod(HTREEITEM item, int64_t time) {
  const Node* node = TimelineNodeOf(item);
  if (time < node->fromTime || time > node->toTime) return;
  if (node->count <= 1) {
    DeleteItem(item);
    return;
  }
  ChangeCount(item, -1);
  for (HTREEITEM child = GetChildItem(item); child;) {
    // Fetched first, since the call may delete the child and its sibling could then no longer be
    // asked for.
    const HTREEITEM next = GetNextSiblingItem(child);
    RemoveFromPeriod(child, time);
    child = next;
  }
}

// After removals the span shrinks to the years that still hold photos.
void CKluNavigatorTimeline::RefreshSpan() {
  const HTREEITEM span = SpanItem();
  const kp::ComPtr<IKluIndex> index = AppIndex();
  int64_t first = 0;
  int64_t last = 0;
  // The span may be gone after the last dated photo was removed; then there is nothing to shrink.
  if (!span || !index || index->GetCaptureTimeRange(&first, &last) != S_OK) return;
  const TimelinePeriod years = SpanOfYears(ToSystemTime(first).wYear, ToSystemTime(last).wYear);
  const int64_t from = ToFileTime(years.from);
  const int64_t to = ToFileTime(years.to);
  int32_t count = 0;
  if (FAILED(index->CountInCaptureTimeRange(&from, &to, &count)) || count == 0) return;
  // Set before SetPeriod, which writes the label from the node's count.
  TimelineNodeOf(span)->count = count;
  SetPeriod(span, years);
}

LRESULT CKluNavigatorTimeline::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    if (wParam == kChangesTimer) ReadIndexChanges();
    // Timer messages end here, whichever timer sent them, and do not reach the base classes.
    return 0;
  }
  // Goes straight to the tree control, past the handling in the navigator base.
  if (message == WM_CONTEXTMENU) return CTreeCtrl::WindowProc(message, wParam, lParam);
  return CKluNavigatorTreeBase::WindowProc(message, wParam, lParam);
}
