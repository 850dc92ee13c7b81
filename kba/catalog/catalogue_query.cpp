// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

#include "kba/catalog/catalogue_query_path.h"

namespace {

// The names of a list, each ended by a zero, one more zero at the end.
std::wstring DoubleZeroList(const std::vector<std::wstring>& names) {
  // The names A and BC become A, zero, B, C, zero, zero. An empty name would look like the end of
  // the list to a reader.
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  return list + L'\0';
}

void AppendNames(const wchar_t* list, std::vector<std::wstring>& names) {
  // Steps over each name and its zero until it meets an empty name. A null list and an empty one
  // both add nothing.
  for (const wchar_t* name = list; name && *name; name += std::wcslen(name) + 1) KluAppendLabel(names, name);
}

}  // namespace

HRESULT KluCreateIndexQuery(IKluIndexQuery** query) {
  if (!query) return E_INVALIDARG;
  auto* created = new (std::nothrow) CKluIndexQuery();
  *query = created;
  if (!created) return E_OUTOFMEMORY;
  // This is the caller's reference; a new object starts without one.
  created->AddRef();
  return S_OK;
}

HRESULT CKluIndexQuery::Parse(const wchar_t* text) {
  // The old conditions go first, so a null or empty text, or one that cannot be split, leaves an
  // empty query.
  Clear();
  if (!text || !*text) return S_OK;
  try {
    std::vector<std::wstring> split;
    if (!KluSplitQueryText(text, split)) return E_INVALIDARG;
    return KluParseConditions(split, conditions_, counts_);
  } catch (const std::bad_alloc&) {
    Clear();
    return E_OUTOFMEMORY;
  }
}

HRESULT CKluIndexQuery::Clear() {
  conditions_.clear();
  // The counts must be emptied together with the conditions, as Has and Count read the counts
  // alone.
  counts_.fill(0);
  return S_OK;
}

// The kind indexes the counts directly, so it must be one of the condition kinds. A count of zero
// is reported as S_FALSE.
HRESULT CKluIndexQuery::Count(int32_t kind, int32_t* count) const {
  if (!count) return E_INVALIDARG;
  *count = counts_[kind];
  return *count ? S_OK : S_FALSE;
}

const KluQueryCondition* CKluIndexQuery::Find(int32_t kind, int32_t index) const {
  for (const KluQueryCondition& condition : conditions_) {
    // The index counts down on matching kinds only. For index 1 in rating, folder, rating, the
    // first rating lowers it to 0 and the second is returned. The pointer holds until the
    // conditions change.
    if (condition.kind == kind && index-- == 0) return &condition;
  }
  return nullptr;
}

// Leaves the counts as they were, so the caller must run Check before anyone reads them.
void CKluIndexQuery::RemoveKind(int32_t kind) {
  std::erase_if(conditions_, [kind](const KluQueryCondition& condition) { return condition.kind == kind; });
}

HRESULT CKluIndexQuery::GetFullText(std::wstring* text, std::wstring* field) {
  if (text) text->clear();
  if (field) field->clear();
  const KluQueryCondition* found = Find(kKluConditionFullText, 0);
  if (!found) return S_FALSE;
  if (text) *text = found->text;
  if (field) *field = KluFieldName(found->field);
  // A condition with an empty text still fills the field name, but is reported as S_FALSE.
  return found->text.empty() ? S_FALSE : S_OK;
}

// Changes the first full-text condition, adds one when there is none, and removes it when the text
// is null or empty. A null field means field 0, which searches all columns, also when an earlier
// field is replaced.
HRESULT CKluIndexQuery::SetFullText(const wchar_t* text, const wchar_t* field) {
  const bool given = text && *text;
  auto found = std::find_if(conditions_.begin(), conditions_.end(),
                            [](const KluQueryCondition& c) { return c.kind == kKluConditionFullText; });
  if (found == conditions_.end()) {
    if (!given) return S_OK;
    KluQueryCondition condition;
    condition.kind = kKluConditionFullText;
    condition.text = text;
    condition.field = field ? KluFieldFromName(field) : 0;
    conditions_.push_back(std::move(condition));
  } else if (given) {
    found->text = text;
    found->field = field ? KluFieldFromName(field) : 0;
  } else {
    conditions_.erase(found);
  }
  return Check();
}

HRESULT CKluIndexQuery::GetCaptureTimeRange(int32_t index, int64_t* from, int64_t* to) {
  if (from) *from = 0;
  if (to) *to = 0;
  const KluQueryCondition* found = index >= 0 ? Find(kKluConditionTimeRange, index) : nullptr;
  if (!found) return E_INVALIDARG;
  if (from) *from = found->start;
  if (to) *to = found->end;
  return S_OK;
}

HRESULT CKluIndexQuery::GetLabels(BOOL* includeNone, BOOL* excludeNone, std::wstring* included,
                                  std::wstring* excluded) {
  if (includeNone) *includeNone = FALSE;
  if (excludeNone) *excludeNone = FALSE;
  // Two zeros form an empty list, so a caller can walk the result even when no label condition
  // exists.
  if (included) *included = std::wstring(2, L'\0');
  if (excluded) *excluded = std::wstring(2, L'\0');
  const KluQueryCondition* found = Find(kKluConditionLabel, 0);
  if (!found) return counts_[kKluConditionLabel] ? E_UNEXPECTED : S_FALSE;
  if (includeNone) *includeNone = found->include_none;
  if (excludeNone) *excludeNone = found->exclude_none;
  if (included) *included = DoubleZeroList(found->included);
  if (excluded) *excluded = DoubleZeroList(found->excluded);
  return S_OK;
}

// Without reset the given entries are added to the label condition already there; with reset it
// starts from an empty one. Asking to include and exclude unlabelled photos in the same call is
// refused before anything changes.
HRESULT CKluIndexQuery::SetLabels(BOOL reset, BOOL includeNone, BOOL excludeNone, const wchar_t* included,
                                  const wchar_t* excluded) {
  if (includeNone && excludeNone) return E_INVALIDARG;
  if (reset && !includeNone && !excludeNone && !included && !excluded) {
    RemoveKind(kKluConditionLabel);
    return Check();
  }
  auto found = std::find_if(conditions_.begin(), conditions_.end(),
                            [](const KluQueryCondition& c) { return c.kind == kKluConditionLabel; });
  if (found == conditions_.end()) {
    KluQueryCondition condition;
    condition.kind = kKluConditionLabel;
    conditions_.push_back(std::move(condition));
    // Adding to the vector may move its elements, which makes the earlier iterator useless.
    found = conditions_.end() - 1;
  } else if (reset) {
    *found = KluQueryCondition{};
    // The fresh condition has lost its kind, and without it Find would no longer see a label
    // condition.
    found->kind = kKluConditionLabel;
  }
  if (includeNone) found->include_none = true;
  if (excludeNone) found->exclude_none = true;
  AppendNames(included, found->included);
  AppendNames(excluded, found->excluded);
  return Check();
}

// Modes mirror SetRating: 2 is at least, 3 is at most, 4 is equal. An operator with no mode gives
// -1, and mode 1 with value 0 is what a caller sees when the index is out of range.
HRESULT CKluIndexQuery::GetRating(int32_t index, int32_t* mode, int32_t* value) {
  if (mode) *mode = 1;
  if (value) *value = 0;
  if (index < 0 || index >= counts_[kKluConditionRating]) return E_INVALIDARG;
  const KluQueryCondition* found = Find(kKluConditionRating, index);
  if (!found) return E_UNEXPECTED;
  if (mode) {
    switch (found->rating_operator) {
      case kKluRatingEqual: *mode = 4; break;
      case kKluRatingLessOrEqual: *mode = 3; break;
      case kKluRatingGreaterOrEqual: *mode = 2; break;
      default: *mode = -1; break;
    }
  }
  if (value) *value = found->rating;
  return S_OK;
}

// Mode 1 removes all rating conditions. Other modes add one, after removing the old ones if reset
// is set; without reset they pile up, and the SQL joins them with OR. Mode 2 with value 3 asks for
// ratings of 3 or more, and a mode outside 1 to 3 means equal.
HRESULT CKluIndexQuery::SetRating(BOOL reset, int32_t mode, int32_t value) {
  if (mode == 1 || reset) RemoveKind(kKluConditionRating);
  if (mode != 1) {
    KluQueryCondition condition;
    condition.kind = kKluConditionRating;
    condition.rating_operator = mode == 2 ? kKluRatingGreaterOrEqual : mode == 3 ? kKluRatingLessOrEqual : kKluRatingEqual;
    condition.rating = value;
    conditions_.push_back(std::move(condition));
  }
  return Check();
}

HRESULT CKluIndexQuery::GetGpsPosition(int32_t index, double* latitude, double* longitude, double* radius) {
  if (latitude) *latitude = 0;
  if (longitude) *longitude = 0;
  if (radius) *radius = 0;
  const KluQueryCondition* found = index >= 0 ? Find(kKluConditionGpsCircle, index) : nullptr;
  if (!found) return E_INVALIDARG;
  if (latitude) *latitude = found->latitude;
  if (longitude) *longitude = found->longitude;
  if (radius) *radius = found->radius;
  return S_OK;
}

// Three zeros mean that no circle is given: with remove they just clear, without it nothing
// changes and S_FALSE is returned. A point at 0, 0 with radius 500 is a real circle.
HRESULT CKluIndexQuery::SetGpsPosition(BOOL remove, double latitude, double longitude, double radius) {
  // A NaN compares unequal to 0, so it counts as given.
  const bool none = latitude == 0 && longitude == 0 && radius == 0;
  if (!remove && none) return S_FALSE;
  if (remove) {
    // The conditions for any and for no position go too, so a new circle does not stand beside one
    // of them.
    for (const int32_t kind : {kKluConditionAnyGps, kKluConditionNoGps, kKluConditionGpsCircle}) RemoveKind(kind);
  }
  if (!none) {
    KluQueryCondition condition;
    condition.kind = kKluConditionGpsCircle;
    condition.latitude = latitude;
    condition.longitude = longitude;
    condition.radius = radius;
    conditions_.push_back(std::move(condition));
  }
  return Check();
}

HRESULT CKluIndexQuery::GetQueryText(std::wstring* text) {
  if (!text) return E_INVALIDARG;
  try {
    // The text is written from the current conditions, so it includes changes made through the
    // setters since Parse.
    return KluFormatQueryText(conditions_, *text);
  } catch (const std::bad_alloc&) {
    text->clear();
    return E_OUTOFMEMORY;
  }
}

HRESULT CKluIndexQuery::CreatePath(IKluPath** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  std::wstring text;
  const HRESULT written = GetQueryText(&text);
  // Success codes other than S_OK also go on to create the path.
  return FAILED(written) ? written : KluCreateIndexQueryPath(text.c_str(), out);
}
