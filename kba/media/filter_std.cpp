// SPDX-License-Identifier: GPL-3.0-or-later
// The standard item filter: the state of its sixteen condition groups, their
// defaults, copies between filters and the named extra properties.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kba/media/filter_std.h"
#include "kba/media_util.h"
#include "media_context.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// Keeps a filter's conditions as plain fields, grouped into sixteen mask bits, and moves them in
// and out through setters and getters. Reset puts the chosen groups back to values that
// HasConditions counts as no condition, so the two must agree group by group. CopyTo resets the
// target and then replays the chosen groups through its public setters. State derived from a
// condition, such as the extension set, the GPS box, the keyword expansion and the reference
// image, is renewed or dropped in the setter that changes its source. Getters for texts and lists
// lend pointers into the filter's own storage, which hold until that group changes.
constexpr uint32_t kCapabilities = 0xFDFF;
constexpr size_t kMaxColorLabels = 10;
constexpr size_t kMaxSimilarityPath = 259;

// The pointer refers to the string's own buffer, so a later change to the string ends its use.
// Empty text becomes null, which callers read as no condition.
wchar_t* TextOrNull(std::wstring& text) { return text.empty() ? nullptr : text.data(); }

// The strings of a double-zero-terminated list, each with its terminator, and
// the final zero.
std::wstring CopyMultiString(const wchar_t* list) {
  // A null or empty list becomes an empty string, without even the final zero.
  if (!list || !*list) return {};
  // The added 1 takes in the final zero: "ab", "c" and their terminators make 5 characters, and 6
  // are copied.
  return std::wstring(list, KdaUtilMultiStringLength(list) + 1);
}

bool IsKeywordSpace(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

// A typed keyword text as a double-zero-terminated list: quotes group words,
// two quotes make one.
std::wstring SplitKeywordText(const wchar_t* text) {
  // Typing red "blue sky" 5"" gives three entries: red, blue sky and 5". The space inside the
  // quotes is kept, and the doubled quote at the end becomes one literal quote.
  std::wstring list;
  std::wstring keyword;
  bool quoted = false;
  auto endKeyword = [&] {
    // Runs of spaces yield no entry. An empty entry would put two zeros in a row and end the list
    // too early.
    if (keyword.empty()) return;
    list.append(keyword);
    list.push_back(L'\0');
    keyword.clear();
  };
  for (const wchar_t* p = text; *p; ++p) {
    // The pair is tested before the single quote, or it would open and close a group instead of
    // giving a character. Reading p[1] is within the text, since *p is not yet its terminator.
    if (*p == L'"' && p[1] == L'"') {
      keyword.push_back(L'"');
      ++p;
    } else if (*p == L'"') {
      quoted = !quoted;
    } else if (IsKeywordSpace(*p) && !quoted) {
      endKeyword();
    } else {
      keyword.push_back(*p);
    }
  }
  // The last keyword has no space after it, and a quote left open runs to the end of the text, so
  // both are closed here.
  endKeyword();
  // Text made of spaces leaves the list empty, with no lone zero in it.
  if (!list.empty()) list.push_back(L'\0');
  return list;
}

}  // namespace

// Takes its own reference on the context, then sets all groups through Reset. Virtual calls made
// from here reach this class's setters, not those of a derived filter.
CKdaFilterStd::CKdaFilterStd(tagKdaContext* context) : context_(context) {
  if (context_) KdaContextAddRef(context_);
  Reset(KDA_FILTER_ALL);
}

// Gives back what the members do not free by themselves: the reference image, the owned duplicate
// of the extension filter and the context reference.
CKdaFilterStd::~CKdaFilterStd() {
  DropReferenceImage();
  KdaFormatDeleteExtFilter(extFilter_);
  if (context_) KdaContextRelease(context_);
}

// IPersist is answered with the IPersistStream pointer, which derives from it. Other interfaces
// are left to the base class. A successful answer carries a reference that the caller must
// release.
HRESULT CKdaFilterStd::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStream)) {
    *object = static_cast<IPersistStream*>(this);
    AddRef();
    return S_OK;
  }
  return COrvUnknown::QueryInterface(iid, object);
}

HRESULT CKdaFilterStd::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_KdaFilterStd;
  return S_OK;
}

// Changes are not tracked, and Save ignores its clearDirty argument accordingly.
HRESULT CKdaFilterStd::IsDirty() { return E_NOTIMPL; }

HRESULT CKdaFilterStd::AttachContext(tagKdaContext* context) {
  if (context_) KdaContextRelease(context_);
  context_ = context;
  if (context_) KdaContextAddRef(context_);
  return S_OK;
}

// Of the sixteen bits, 0xFDFF leaves out bit 9, the one HasConditions tests against the medium
// ids. The stored text has no entry for that group either.
HRESULT CKdaFilterStd::GetCapabilities(uint32_t* capabilities) {
  if (!capabilities) return E_INVALIDARG;
  *capabilities = kCapabilities;
  return S_OK;
}

HRESULT CKdaFilterStd::SetImageTypeMask(uint32_t mask) {
  kindMask_ = mask;
  return S_OK;
}

HRESULT CKdaFilterStd::GetImageTypeMask(uint32_t* mask) {
  if (!mask) return E_INVALIDARG;
  *mask = kindMask_;
  return S_OK;
}

// Keeps a duplicate, so the caller still owns the filter it passes in. Null removes the condition.
// The parsed set in extensions_ must change together with extFilter_, as it holds the entries of
// the same list.
HRESULT CKdaFilterStd::SetExtFilter(const KdaExtFilter* filter) {
  KdaFormatDeleteExtFilter(extFilter_);
  extFilter_ = nullptr;
  extensions_ = CKdaExtensionSet();
  if (!filter) return S_OK;
  try {
    const wchar_t* list = KdaFormatGetExtString(filter);
    extensions_ = CKdaExtensionSet(list ? list : L"");
  } catch (const std::bad_alloc&) {
    // extFilter_ is still null at this point, so the group counts as having no condition after the
    // failure.
    return E_OUTOFMEMORY;
  }
  extFilter_ = KdaFormatDuplicateExtFilter(filter);
  return extFilter_ ? S_OK : E_OUTOFMEMORY;
}

// Lends the filter's own object. The caller must not delete it, and it ends with the next
// SetExtFilter or a Reset of this group.
HRESULT CKdaFilterStd::GetExtFilter(KdaExtFilter** filter) {
  if (!filter) return E_INVALIDARG;
  *filter = extFilter_;
  return S_OK;
}

HRESULT CKdaFilterStd::SetWildcards(const wchar_t* pattern) {
  // Patterns that let everything through are stored as empty text, so HasConditions does not
  // report them. "*.jpg" is kept as it is.
  const bool matchesAll = !pattern || !*pattern || !std::wcscmp(pattern, L"*") || !std::wcscmp(pattern, L"*.*");
  return SetText(wildcards_, matchesAll ? nullptr : pattern);
}

HRESULT CKdaFilterStd::GetWildcards(wchar_t** pattern) { return GetText(wildcards_, pattern); }

// Stores the values unchecked. Mode 1 means no size condition; the stored text knows 2 as at least
// and 3 as at most.
HRESULT CKdaFilterStd::SetFileSize(int32_t mode, uint32_t low, uint32_t high) {
  sizeMode_ = mode;
  sizeLow_ = low;
  sizeHigh_ = high;
  return S_OK;
}

HRESULT CKdaFilterStd::GetFileSize(int32_t* mode, uint32_t* low, uint32_t* high) {
  if (mode) *mode = sizeMode_;
  if (low) *low = sizeLow_;
  if (high) *high = sizeHigh_;
  return S_OK;
}

// A null end is stored as a zero time, which stands for an open end. Whether the group holds a
// condition depends on the two times and not on the mode.
HRESULT CKdaFilterStd::SetDateRange(int32_t mode, const FILETIME* from, const FILETIME* to) {
  dateMode_ = mode;
  dateFrom_ = from ? *from : FILETIME{};
  dateTo_ = to ? *to : FILETIME{};
  return S_OK;
}

HRESULT CKdaFilterStd::GetDateRange(int32_t* mode, FILETIME* from, FILETIME* to) {
  if (mode) *mode = dateMode_;
  if (from) *from = dateFrom_;
  if (to) *to = dateTo_;
  return S_OK;
}

HRESULT CKdaFilterStd::SetName(const wchar_t* text) { return SetText(name_, text); }

HRESULT CKdaFilterStd::GetName(wchar_t** text) { return GetText(name_, text); }

HRESULT CKdaFilterStd::SetAuthor(const wchar_t* text) { return SetText(author_, text); }

HRESULT CKdaFilterStd::GetAuthor(wchar_t** text) { return GetText(author_, text); }

HRESULT CKdaFilterStd::SetDescription(const wchar_t* text) { return SetText(description_, text); }

HRESULT CKdaFilterStd::GetDescription(wchar_t** text) { return GetText(description_, text); }

HRESULT CKdaFilterStd::SetKeywordMode(int32_t mode) {
  keywordMode_ = mode;
  return S_OK;
}

// The expansion was made from the old list, so it is emptied here and stays empty until the filter
// is prepared again.
HRESULT CKdaFilterStd::SetKeywords(const wchar_t* list) {
  expandedKeywords_.clear();
  keywords_ = CopyMultiString(list);
  return S_OK;
}

// Text that holds no keyword, such as spaces alone, clears the list just as null does.
HRESULT CKdaFilterStd::SetKeywordsText(const wchar_t* text) {
  if (!text || !*text) return SetKeywords(nullptr);
  const std::wstring list = SplitKeywordText(text);
  return SetKeywords(list.empty() ? nullptr : list.c_str());
}

// Hands out the list as entered, not the expansion made for matching. Either pointer may be null.
HRESULT CKdaFilterStd::GetKeywords(int32_t* mode, wchar_t** list) {
  if (mode) *mode = keywordMode_;
  if (list) *list = TextOrNull(keywords_);
  return S_OK;
}

// Null or a count below 1 clears the ids; otherwise they are copied and the caller keeps its
// array.
HRESULT CKdaFilterStd::SetMediumIds(const int32_t* ids, int count) {
  if (ids && count > 0) {
    mediumIds_.assign(ids, ids + count);
  } else {
    mediumIds_.clear();
  }
  return S_OK;
}

HRESULT CKdaFilterStd::GetMediumIds(int32_t** ids, int* count) {
  // Cleared ahead of the argument check, so a caller that passes no count still gets a null list.
  if (ids) *ids = nullptr;
  if (!ids || !count) return E_INVALIDARG;
  *ids = mediumIds_.empty() ? nullptr : mediumIds_.data();
  *count = static_cast<int>(mediumIds_.size());
  return S_OK;
}

HRESULT CKdaFilterStd::SetRating(int32_t mode, int32_t value) {
  ratingMode_ = mode;
  rating_ = value;
  return S_OK;
}

HRESULT CKdaFilterStd::GetRating(int32_t* mode, int32_t* value) {
  if (mode) *mode = ratingMode_;
  if (value) *value = rating_;
  return S_OK;
}

// Entry i of the modes belongs to record i. Both vectors are filled or cleared together, so their
// sizes stay equal.
HRESULT CKdaFilterStd::SetInfoValueConditions(const InfoItemDetails* records, const int32_t* modes, int count) {
  if (records && modes && count > 0) {
    infoValues_.assign(records, records + count);
    infoValueModes_.assign(modes, modes + count);
  } else {
    infoValues_.clear();
    infoValueModes_.clear();
  }
  return S_OK;
}

HRESULT CKdaFilterStd::GetInfoValueConditionCount(int* count) {
  if (!count) return E_INVALIDARG;
  *count = static_cast<int>(infoValues_.size());
  return S_OK;
}

HRESULT CKdaFilterStd::GetInfoValueConditions(InfoItemDetails* records, int32_t* modes, int count) {
  // The count must be exactly the number held, which GetInfoValueConditionCount tells. With no
  // conditions the call fails, since a count of 0 is refused. A negative count turns into a huge
  // size and fails the comparison.
  if (!records || !modes || count == 0 || static_cast<size_t>(count) != infoValues_.size()) return E_INVALIDARG;
  std::copy(infoValues_.begin(), infoValues_.end(), records);
  std::copy(infoValueModes_.begin(), infoValueModes_.end(), modes);
  return S_OK;
}

HRESULT CKdaFilterStd::SetSimilarity(const wchar_t* path, float threshold) {
  // The image belongs to the old path, so it goes before the path changes, even if the new path is
  // then refused.
  DropReferenceImage();
  // 1.5 is stored as 1 and -0.2 as 0. The threshold is kept even when the path below is refused.
  threshold_ = std::clamp(threshold, 0.0f, 1.0f);
  if (path && kp::Utf16Length(path) > kMaxSimilarityPath) {
    // A refused path leaves the group without a condition instead of keeping the previous path.
    // 259 units pass, 260 do not.
    similarityPath_.clear();
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
  similarityPath_.assign(path ? path : L"");
  return S_OK;
}

// With no path set this gives a pointer to empty text, not null as the other text getters do.
HRESULT CKdaFilterStd::GetSimilarity(wchar_t** path, float* threshold) {
  if (!path || !threshold) return E_INVALIDARG;
  *path = similarityPath_.data();
  *threshold = threshold_;
  return S_OK;
}

HRESULT CKdaFilterStd::SetGpsArea(double latitude, double longitude, double radiusKm) {
  latitude_ = latitude;
  longitude_ = longitude;
  radiusKm_ = radiusKm;
  // The box is rebuilt with each change, so it matches the three stored values. A radius of 0 is
  // the state without a condition.
  gpsBox_ = MakeGpsBox(latitude, longitude, radiusKm);
  return S_OK;
}

HRESULT CKdaFilterStd::GetGpsArea(double* latitude, double* longitude, double* radiusKm) {
  if (latitude) *latitude = latitude_;
  if (longitude) *longitude = longitude_;
  if (radiusKm) *radiusKm = radiusKm_;
  return S_OK;
}

HRESULT CKdaFilterStd::SetInfoTextConditions(const KdaInfoTextCondition* records, int count, int32_t groupMode) {
  if (records && count > 0) {
    infoTexts_.assign(records, records + count);
  } else {
    infoTexts_.clear();
  }
  // The group mode is stored even when the records are cleared. HasConditions needs both a record
  // and a mode other than 0.
  infoTextMode_ = groupMode;
  return S_OK;
}

HRESULT CKdaFilterStd::GetInfoTextConditionCount(int* count) {
  if (!count) return E_INVALIDARG;
  *count = static_cast<int>(infoTexts_.size());
  return S_OK;
}

HRESULT CKdaFilterStd::GetInfoTextConditions(KdaInfoTextCondition* records, int count, int32_t* groupMode) {
  if (!records || count == 0 || static_cast<size_t>(count) != infoTexts_.size()) return E_INVALIDARG;
  std::copy(infoTexts_.begin(), infoTexts_.end(), records);
  if (groupMode) *groupMode = infoTextMode_;
  return S_OK;
}

// Null names are skipped and take none of the ten places: null followed by "Red" stores "Red" at
// index 0. Names beyond the tenth stored one are dropped without an error.
HRESULT CKdaFilterStd::SetColorLabels(const wchar_t* const* names, int count) {
  colorLabels_.clear();
  for (int i = 0; names && i < count && colorLabels_.size() < kMaxColorLabels; ++i) {
    if (names[i]) colorLabels_.emplace_back(names[i]);
  }
  return S_OK;
}

// On entry the count is the room in the array, on return the number of entries written, not the
// number of labels. With 3 labels and room for 12 it returns 10: three names and seven nulls.
HRESULT CKdaFilterStd::GetColorLabels(const wchar_t** names, int* count) {
  if (!names || !count || *count < 1) return E_INVALIDARG;
  *count = std::min(*count, static_cast<int>(kMaxColorLabels));
  for (int i = 0; i < *count; ++i) {
    names[i] = static_cast<size_t>(i) < colorLabels_.size() ? colorLabels_[i].c_str() : nullptr;
  }
  return S_OK;
}

HRESULT CKdaFilterStd::SetExtraProperty(const wchar_t* name, const wchar_t* value) {
  if (!name) return E_INVALIDARG;
  // Removing the old entry first keeps each name unique. A property set again moves to the end,
  // which is also its place in the stored text.
  std::erase_if(extras_, [name](const auto& entry) { return entry.first == name; });
  // A null value deletes the property. S_FALSE is a success code and comes back whether or not the
  // name was there.
  if (!value) return S_FALSE;
  extras_.emplace_back(name, value);
  return S_OK;
}

HRESULT CKdaFilterStd::GetExtraProperty(const wchar_t* name, const wchar_t** value) {
  if (!name || !value) return E_INVALIDARG;
  for (const auto& [key, stored] : extras_) {
    if (key == name) {
      *value = stored.c_str();
      return S_OK;
    }
  }
  // A missing name is no error: the answer is S_FALSE and the caller's pointer is left as it was.
  return S_FALSE;
}

// Reset does not touch these properties, so emptying a filter completely takes both calls.
HRESULT CKdaFilterStd::ClearExtraProperties() {
  extras_.clear();
  return S_OK;
}

HRESULT CKdaFilterStd::SetText(std::wstring& field, const wchar_t* text) {
  field.assign(text ? text : L"");
  return S_OK;
}

// Lends the field's own buffer, or null when the field is empty.
HRESULT CKdaFilterStd::GetText(std::wstring& field, wchar_t** text) {
  if (!text) return E_INVALIDARG;
  *text = TextOrNull(field);
  return S_OK;
}

// Groups with derived state go through their setters, so that state is renewed as well. Size mode
// 1, rating mode 1 and keyword mode 0 are the values HasConditions takes for no condition. For
// dates the zero times decide, and mode 2 is just the default.
HRESULT CKdaFilterStd::Reset(uint32_t mask) {
  if (mask & KDA_FILTER_KINDS) kindMask_ = KDA_FILTER_ALL;
  if (mask & KDA_FILTER_EXTENSIONS) SetExtFilter(nullptr);
  if (mask & KDA_FILTER_WILDCARDS) wildcards_.clear();
  if (mask & KDA_FILTER_FILE_SIZE) SetFileSize(1, 0, 0);
  if (mask & KDA_FILTER_DATE) SetDateRange(2, nullptr, nullptr);
  if (mask & KDA_FILTER_NAME) name_.clear();
  if (mask & KDA_FILTER_AUTHOR) author_.clear();
  if (mask & KDA_FILTER_DESCRIPTION) description_.clear();
  if (mask & KDA_FILTER_KEYWORDS) {
    keywordMode_ = 0;
    SetKeywords(nullptr);
  }
  if (mask & KDA_FILTER_MEDIA) mediumIds_.clear();
  if (mask & KDA_FILTER_RATING) SetRating(1, 0);
  if (mask & KDA_FILTER_INFO_VALUES) SetInfoValueConditions(nullptr, nullptr, 0);
  if (mask & KDA_FILTER_SIMILARITY) SetSimilarity(nullptr, 0);
  if (mask & KDA_FILTER_GPS) SetGpsArea(0, 0, 0);
  if (mask & KDA_FILTER_INFO_TEXTS) SetInfoTextConditions(nullptr, 0, 0);
  if (mask & KDA_FILTER_COLOR_LABELS) colorLabels_.clear();
  return S_OK;
}

int CKdaFilterStd::HasConditions(uint32_t mask) {
  // Entry i answers for mask bit i, so the order here must follow the bit values of the KDA_FILTER
  // constants. A mask of 1 << 3, for example, asks about the file size. A new group needs its
  // entry at the matching place.
  const bool held[] = {
      kindMask_ != KDA_FILTER_ALL,
      extFilter_ != nullptr,
      !wildcards_.empty(),
      sizeMode_ != 1,
      (dateFrom_.dwLowDateTime | dateFrom_.dwHighDateTime | dateTo_.dwLowDateTime | dateTo_.dwHighDateTime) != 0,
      !name_.empty(),
      !author_.empty(),
      !description_.empty(),
      keywordMode_ != 0,
      !mediumIds_.empty(),
      ratingMode_ != 1,
      !infoValues_.empty(),
      !similarityPath_.empty(),
      radiusKm_ != 0,  // true for NaN too
      !infoTexts_.empty() && infoTextMode_ != 0,
      !colorLabels_.empty(),
  };
  for (size_t bit = 0; bit < std::size(held); ++bit) {
    if ((mask & (1u << bit)) && held[bit]) return 1;
  }
  return 0;
}

// Groups outside the mask stay as they are in the target. If a setter fails, the groups before it
// are already copied and the later ones remain reset. The extra properties have no mask bit and
// are not copied, nor is the prepared keyword expansion.
HRESULT CKdaFilterStd::CopyTo(uint32_t mask, IKdaFilter* target) {
  if (!target) return E_INVALIDARG;
  const HRESULT reset = target->Reset(mask);
  if (FAILED(reset)) return reset;
  // Built ahead because the steps are plain function pointers and cannot capture anything. The
  // pointers refer to colorLabels_, which must not change during the copy.
  const std::vector<const wchar_t*> labels = [this] {
    std::vector<const wchar_t*> names;
    for (const auto& label : colorLabels_) names.push_back(label.c_str());
    return names;
  }();
  // Each named group in ascending bit order; the first failing setter ends the
  // copy.
  const std::pair<uint32_t, HRESULT (*)(CKdaFilterStd&, IKdaFilter&, const std::vector<const wchar_t*>&)> steps[] = {
      {KDA_FILTER_KINDS, [](auto& s, auto& t, auto&) { return t.SetImageTypeMask(s.kindMask_); }},
      {KDA_FILTER_EXTENSIONS, [](auto& s, auto& t, auto&) { return t.SetExtFilter(s.extFilter_); }},
      {KDA_FILTER_WILDCARDS, [](auto& s, auto& t, auto&) { return t.SetWildcards(s.wildcards_.c_str()); }},
      {KDA_FILTER_FILE_SIZE,
       [](auto& s, auto& t, auto&) { return t.SetFileSize(s.sizeMode_, s.sizeLow_, s.sizeHigh_); }},
      {KDA_FILTER_DATE, [](auto& s, auto& t, auto&) { return t.SetDateRange(s.dateMode_, &s.dateFrom_, &s.dateTo_); }},
      {KDA_FILTER_NAME, [](auto& s, auto& t, auto&) { return t.SetName(s.name_.c_str()); }},
      {KDA_FILTER_AUTHOR, [](auto& s, auto& t, auto&) { return t.SetAuthor(s.author_.c_str()); }},
      {KDA_FILTER_DESCRIPTION, [](auto& s, auto& t, auto&) { return t.SetDescription(s.description_.c_str()); }},
      {KDA_FILTER_KEYWORDS,
       [](auto& s, auto& t, auto&) {
         // Mode and list form one group, and a refused mode keeps the list from being set.
         const HRESULT hr = t.SetKeywordMode(s.keywordMode_);
         return FAILED(hr) ? hr : t.SetKeywords(s.keywords_.c_str());
       }},
      {KDA_FILTER_MEDIA,
       [](auto& s, auto& t, auto&) {
         return t.SetMediumIds(s.mediumIds_.empty() ? nullptr : s.mediumIds_.data(),
                               static_cast<int>(s.mediumIds_.size()));
       }},
      {KDA_FILTER_RATING, [](auto& s, auto& t, auto&) { return t.SetRating(s.ratingMode_, s.rating_); }},
      {KDA_FILTER_INFO_VALUES,
       [](auto& s, auto& t, auto&) {
         return t.SetInfoValueConditions(s.infoValues_.data(), s.infoValueModes_.data(),
                                         static_cast<int>(s.infoValues_.size()));
       }},
      {KDA_FILTER_SIMILARITY,
       [](auto& s, auto& t, auto&) { return t.SetSimilarity(TextOrNull(s.similarityPath_), s.threshold_); }},
      {KDA_FILTER_GPS, [](auto& s, auto& t, auto&) { return t.SetGpsArea(s.latitude_, s.longitude_, s.radiusKm_); }},
      {KDA_FILTER_INFO_TEXTS,
       [](auto& s, auto& t, auto&) {
         return t.SetInfoTextConditions(s.infoTexts_.data(), static_cast<int>(s.infoTexts_.size()), s.infoTextMode_);
       }},
      {KDA_FILTER_COLOR_LABELS,
       [](auto&, auto& t, auto& names) { return t.SetColorLabels(names.data(), static_cast<int>(names.size())); }},
  };
  for (const auto& [bit, step] : steps) {
    if (!(mask & bit)) continue;
    const HRESULT hr = step(*this, *target, labels);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The object comes back without a reference added here, unlike the one from KdaCreateFilter.
IUnknown* KdaConstructFilterStd(int) {
  return static_cast<IKdaFilter*>(new (std::nothrow) CKdaFilterStd(nullptr));
}

IKdaFilter* KdaCreateFilter(tagKdaContext* context) {
  auto* filter = new (std::nothrow) CKdaFilterStd(context);
  // The caller receives this reference and must release it.
  if (filter) filter->AddRef();
  return filter;
}

// Writes the time without converting its time zone, as in #2024-03-05 07:08:09#, 21 characters.
// With a size of 10 the text is cut to 9 characters plus the terminator, and 9 is returned. On bad
// arguments or a time that does not convert, the result is 0 and the buffer is untouched.
int KdaFilterFormatDateLiteral(wchar_t* buffer, int size, const FILETIME* time) {
  SYSTEMTIME parts{};
  if (!buffer || size <= 0 || !time || !FileTimeToSystemTime(time, &parts)) return 0;
  wchar_t text[64];
  std::swprintf(text, std::size(text), L"#%.4i-%.2i-%.2i %.2i:%.2i:%.2i#", parts.wYear, parts.wMonth, parts.wDay,
                parts.wHour, parts.wMinute, parts.wSecond);
  const size_t length = std::min(std::wcslen(text), static_cast<size_t>(size) - 1);  // cut to the buffer
  std::wmemcpy(buffer, text, length);
  buffer[length] = L'\0';
  return static_cast<int>(length);
}

// Works in place, since each sign is replaced by exactly one other: "a?b*.jpg" becomes "a_b%.jpg"
// and the result is 1. Null or text without wildcards gives 0.
int KdaFilterWildcardsToLike(wchar_t* text) {
  int replaced = 0;
  for (wchar_t* p = text; p && *p; ++p) {
    if (*p == L'*' || *p == L'?') {
      *p = *p == L'*' ? L'%' : L'_';
      replaced = 1;
    }
  }
  return replaced;
}
