// SPDX-License-Identifier: GPL-3.0-or-later
// The standard filter readied for matching and testing items: the keyword list expanded
// through the user's keyword hierarchy, the GPS search box, and the tests run cheapest first
// (kinds, extension, name pattern, dates, size) before those that read metadata.
#include <cmath>
#include <cwchar>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kba/file_previews.h"
#include "kba/folder_items.h"
#include "kba/image_compare.h"
#include "kba/keyword_hierarchy.h"
#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/media/filter_std.h"
#include "kba/media/media_context.h"
#include "kba/media/util.h"
#include "kba/vector_formats.h"
#include "platform/com/unknown.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

constexpr double kEarthRadiusKm = 6372;
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kPathLength = 260;
constexpr uint32_t kFileKindBits = 0x3E;  // other files, raster, vector, FLIC, the kind no file has
constexpr int32_t kInfoName = 4, kInfoAuthor = 5, kInfoDescription = 6, kInfoKeywords = 9;
constexpr int32_t kInfoLongitude = 82, kInfoLatitude = 83, kInfoLabel = 107;

HRESULT Verdict(bool passes) { return passes ? S_OK : S_FALSE; }

bool ContainsNoCase(const std::wstring& text, const wchar_t* part) {
  return kp::ToLowerSimple(text).find(kp::ToLowerSimple(part)) != std::wstring::npos;
}

bool EqualsOrMatchesNoCase(const wchar_t* text, const wchar_t* pattern) {
  return kp::EqualsNoCase(text, pattern) || KdaUtilMatchWildcardNoCase(pattern, text);
}

// The strings of a double-zero-terminated list.
std::vector<const wchar_t*> ListEntries(const wchar_t* list) {
  std::vector<const wchar_t*> entries;
  for (const wchar_t* entry = list; entry && *entry; entry += std::wcslen(entry) + 1) entries.push_back(entry);
  return entries;
}

std::wstring LastElement(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A metadata value of the item: the descriptor, and for a value held in a buffer the bytes
// (with room for a terminating zero).
struct ItemValue {
  InfoItemDetails details{};
  std::vector<wchar_t> buffer;
  bool Buffered() const { return (details.flags & kInfoFlagBuffered) != 0; }
};

// Asks for the value's length, then reads a buffered value. S_OK with the value, the item's
// answer when it has none, E_UNEXPECTED when the buffered value cannot be read.
HRESULT ReadValue(IKdaItem* item, int32_t id, ItemValue& value) {
  value.details = InfoItemDetails{};
  value.details.id = static_cast<uint32_t>(id);
  const HRESULT hr = item->GetDetailValue(nullptr, &value.details);
  if (hr != S_OK || !value.Buffered()) return hr;
  value.buffer.assign((value.details.size + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
  value.details.size = static_cast<uint32_t>((value.buffer.size() - 1) * sizeof(wchar_t));
  return item->GetDetailValue(value.buffer.data(), &value.details) == S_OK ? S_OK : E_UNEXPECTED;
}

// degrees + (minutes + seconds / 60) / 60 in radians; each part in single precision, 0 for a
// zero denominator; negated for the other hemisphere than `positive`.
double CoordinateRadians(const GPSCoordinate& c, uint32_t positive) {
  const auto part = [](uint32_t numerator, uint32_t denominator) {
    return denominator ? static_cast<float>(numerator) / static_cast<float>(denominator) : 0.0f;
  };
  double degrees = part(c.degrees_numerator, c.degrees_denominator) +
                   (part(c.minutes_numerator, c.minutes_denominator) +
                    part(c.seconds_numerator, c.seconds_denominator) / 60.0) /
                       60.0;
  if (c.reference != 0 && c.reference != positive) degrees = -degrees;
  return degrees * kPi / 180;
}

bool ReadCoordinate(IKdaItem* item, int32_t id, GPSCoordinate& coordinate) {
  InfoItemDetails details{};
  details.id = static_cast<uint32_t>(id);
  details.size = sizeof coordinate;
  return item->GetDetailValue(&coordinate, &details) == S_OK;
}

// The kind bit of a file by its name: raster, vector, FLIC, else the other files.
uint32_t KindBitOf(const wchar_t* path) {
  const bool named = std::wcslen(path) > 2;
  const UINT raster = named ? KIMGetFormatFileNDAW(path) & 0xFFFF : 0;
  if (raster >= 1 && raster <= 999) return 0x04;
  const UINT vector = named ? KVLGetFormatFileNDAW(path) : 0;
  if (vector >= 1001 && vector <= 1999) return 0x08;
  if (KdaGetImageTypeExW(path, FALSE, nullptr, FALSE, nullptr) == KDA_MEDIA_FLIC) return 0x10;
  return 0x02;
}

}  // namespace

CKdaFilterStd::GpsBox CKdaFilterStd::MakeGpsBox(double latitude, double longitude, double radiusKm) {
  GpsBox box;
  box.longitude0 = longitude * kPi / 180;
  box.latitude0 = latitude * kPi / 180;
  const double theta = radiusKm / kEarthRadiusKm;
  const double delta = std::asin(std::sin(theta) / std::cos(box.latitude0));
  box.longitudeMin = box.longitude0 - delta;
  box.longitudeMax = box.longitude0 + delta;
  box.latitudeMin = box.latitude0 - theta;
  box.latitudeMax = box.latitude0 + theta;
  const double t = std::tan(radiusKm / (2 * kEarthRadiusKm));
  box.haversine = t * t / (1 + t * t);
  return box;
}

void CKdaFilterStd::DropReferenceImage() {
  if (referenceImage_) KIMDeleteImage(referenceImage_);
  referenceImage_ = 0;
}

HRESULT CKdaFilterStd::Prepare() {
  if (!context_) return E_UNEXPECTED;
  DropReferenceImage();
  if (!similarityPath_.empty()) {
    referenceImage_ = KdaGetFilePreviewW(context_, similarityPath_.c_str());
    if (!referenceImage_) return E_FAIL;
  }
  try {
    return ExpandKeywords();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The entered keywords, each followed by every keyword below it when it names a category of
// the user's hierarchy; "all of" a category then means "any of" its keywords.
HRESULT CKdaFilterStd::ExpandKeywords() {
  expandedKeywords_.clear();
  if (keywords_.empty()) return S_FALSE;
  CKdaKeywordSet<int> hierarchy;
  const wchar_t* storage = KdaContextGetKeywordStorage(context_);
  if (keywordMode_ < 1 || keywordMode_ > 3 || !storage || !KdaLoadKeywordHierarchy(hierarchy, storage)) {
    expandedKeywords_ = keywords_;
    return S_OK;
  }
  std::vector<std::wstring> names;
  const auto add = [&names](const std::wstring& name) {
    for (const std::wstring& known : names) {
      if (kp::EqualsNoCase(known, name)) return;
    }
    names.push_back(name);
  };
  for (const wchar_t* entered : ListEntries(keywords_.c_str())) {
    add(entered);
    const auto* entry = hierarchy.FindKeyword(entered);
    if (!entry || !entry->value->IsCategory() || entry->value->children->Empty()) continue;
    std::vector<const CKdaKeywordSet<int>::PlaceList*> pending{entry->value->children.get()};
    while (!pending.empty()) {
      const auto* list = pending.back();
      pending.pop_back();
      for (auto* place = list->First(); place; place = list->Next(place)) {
        const auto& keyword = *place->value.keyword->value;
        add(keyword.name);
        if (keyword.IsCategory()) pending.push_back(keyword.children.get());
      }
    }
    if (keywordMode_ == 1) keywordMode_ = 2;
  }
  for (const std::wstring& name : names) expandedKeywords_.append(name).push_back(L'\0');
  expandedKeywords_.push_back(L'\0');
  return S_OK;
}

HRESULT CKdaFilterStd::MatchItem(uint32_t mask, IKdaItem* item) {
  if (!context_) return E_UNEXPECTED;
  if (!item) return S_FALSE;
  if (mask != 0xFC02 && mask != KDA_FILTER_ALL) return E_NOTIMPL;
  try {
    int32_t kind = 0;
    const bool isFolder = SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FOLDER;
    HRESULT hr = MatchKindAndExtension(mask, item, isFolder);
    if (hr == S_OK && (mask & KDA_FILTER_WILDCARDS) && !wildcards_.empty()) hr = MatchPattern(item);
    if (hr != S_OK || isFolder) return hr;
    // The archive-media group is never tested here.
    using Test = HRESULT (CKdaFilterStd::*)(uint32_t, IKdaItem*);
    constexpr Test kTests[] = {
        &CKdaFilterStd::MatchDate,       &CKdaFilterStd::MatchSize,       &CKdaFilterStd::MatchTexts,
        &CKdaFilterStd::MatchKeywords,   &CKdaFilterStd::MatchRating,     &CKdaFilterStd::MatchLabel,
        &CKdaFilterStd::MatchInfoValues, &CKdaFilterStd::MatchSimilarity, &CKdaFilterStd::MatchGps,
        &CKdaFilterStd::MatchInfoTexts,
    };
    for (const Test test : kTests) {
      hr = (this->*test)(mask, item);
      if (hr != S_OK) return hr;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CKdaFilterStd::MatchKindAndExtension(uint32_t mask, IKdaItem* item, bool isFolder) {
  const uint32_t kinds = (mask & KDA_FILTER_KINDS) ? kindMask_ : KDA_FILTER_ALL;
  // Every kind and no list of extensions take any item: its path is not read.
  if (kinds == KDA_FILTER_ALL && !KdaFormatGetExtString(extFilter_)) return S_OK;
  // Only the first unit is cleared: an item writes its path with its end, or nothing.
  wchar_t path[kPathLength];
  path[0] = L'\0';
  BOOL isFile = FALSE;
  if (FAILED(item->GetTargetPath(path, kPathLength, &isFile))) path[0] = L'\0';
  if (kinds == KDA_FILTER_ALL) return !path[0] || isFolder ? S_OK : MatchExtension(path);
  if (!path[0]) return Verdict((kinds & (isFolder ? 0x01 : 0x02)) != 0);
  if (isFolder) return Verdict((kinds & 0x01) != 0);
  if (!(kinds & kFileKindBits)) return S_FALSE;
  if ((kinds & kFileKindBits) != kFileKindBits && !(kinds & KindBitOf(path))) return S_FALSE;
  return (mask & KDA_FILTER_EXTENSIONS) ? MatchExtension(path) : S_OK;
}

HRESULT CKdaFilterStd::MatchExtension(std::wstring_view path) {
  if (!KdaFormatGetExtString(extFilter_)) return S_OK;
  const size_t dot = path.find_last_of(L'.');
  const size_t slash = path.find_last_of(L'/');
  if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return S_FALSE;
  return Verdict(extensions_.Holds(path.substr(dot)));
}

HRESULT CKdaFilterStd::MatchPattern(IKdaItem* item) {
  wchar_t buffer[kPathLength] = {};
  std::wstring name;
  if (item->GetFilePath(buffer, kPathLength) == S_OK) {
    name = LastElement(buffer);
  } else if (item->GetTargetPath(buffer, kPathLength, nullptr) == S_OK) {
    name = LastElement(buffer);
  } else if (item->GetDisplayName(buffer, kPathLength) == S_OK) {
    name = buffer;
  } else {
    return S_FALSE;
  }
  return Verdict(ContainsNoCase(name, wildcards_.c_str()) ||
                 KdaUtilMatchWildcardNoCase(wildcards_.c_str(), name.c_str()));
}

HRESULT CKdaFilterStd::MatchDate(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_DATE)) return S_OK;
  const bool fromSet = dateFrom_.dwLowDateTime | dateFrom_.dwHighDateTime;
  const bool toSet = dateTo_.dwLowDateTime | dateTo_.dwHighDateTime;
  if (!fromSet && !toSet) return S_OK;
  FILETIME date{}, modified{};
  if (FAILED(item->GetFileTimes(&date, &modified))) return S_OK;
  // The item's date is its capture date once its metadata is read; read it here, so that the
  // answer does not depend on whether something else read the metadata first.
  InfoItemDetails taken{};
  taken.id = static_cast<uint32_t>(KDA_DETAIL_TAKEN);
  if (dateMode_ == 2 && item->GetDetailValue(nullptr, &taken) == S_OK && taken.type == kInfoTypeFileTime) {
    date = taken.value.time;
  }
  const FILETIME time = dateMode_ == 2 ? date : modified;
  if (!(time.dwLowDateTime | time.dwHighDateTime)) return S_OK;
  return Verdict(!(fromSet && CompareFileTime(&dateFrom_, &time) > 0) &&
                 !(toSet && CompareFileTime(&dateTo_, &time) < 0));
}

HRESULT CKdaFilterStd::MatchSize(uint32_t mask, IKdaItem* item) {
  uint32_t size = 0;
  if (!(mask & KDA_FILTER_FILE_SIZE) || sizeMode_ == 1 || FAILED(item->GetFileSize(&size, nullptr))) return S_OK;
  if (sizeMode_ == 2) return Verdict(sizeHigh_ == 0 && size >= sizeLow_);
  if (sizeMode_ == 3) return Verdict(sizeHigh_ != 0 || size <= sizeLow_);
  return S_OK;
}

HRESULT CKdaFilterStd::MatchTexts(uint32_t mask, IKdaItem* item) {
  const std::tuple<uint32_t, int32_t, const std::wstring&> texts[] = {
      {KDA_FILTER_NAME, kInfoName, name_},
      {KDA_FILTER_AUTHOR, kInfoAuthor, author_},
      {KDA_FILTER_DESCRIPTION, kInfoDescription, description_},
  };
  for (const auto& [bit, id, wanted] : texts) {
    if (!(mask & bit) || wanted.empty()) continue;
    ItemValue value;
    if (ReadValue(item, id, value) != S_OK || value.buffer.empty()) return S_FALSE;
    if (!ContainsNoCase(value.buffer.data(), wanted.c_str())) return S_FALSE;
  }
  return S_OK;
}

HRESULT CKdaFilterStd::MatchKeywords(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_KEYWORDS) || keywordMode_ == 0) return S_OK;
  if (keywordMode_ < 1 || keywordMode_ > 4) return E_INVALIDARG;
  ItemValue value;
  const bool hasList = ReadValue(item, kInfoKeywords, value) == S_OK;
  if (keywordMode_ == 4) return Verdict(!hasList);
  if (expandedKeywords_.empty()) return S_OK;
  if (!hasList) return Verdict(keywordMode_ == 3);
  const std::vector<const wchar_t*> own = ListEntries(value.buffer.empty() ? nullptr : value.buffer.data());
  const auto found = [&own](const wchar_t* wanted) {
    for (const wchar_t* keyword : own) {
      if (EqualsOrMatchesNoCase(keyword, wanted)) return true;
    }
    return false;
  };
  for (const wchar_t* wanted : ListEntries(expandedKeywords_.c_str())) {
    const bool hit = found(wanted);
    if (keywordMode_ == 1 && !hit) return S_FALSE;
    if (keywordMode_ == 2 && hit) return S_OK;
    if (keywordMode_ == 3 && hit) return S_FALSE;
  }
  return Verdict(keywordMode_ != 2);
}

HRESULT CKdaFilterStd::MatchRating(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_RATING) || ratingMode_ == 1) return S_OK;
  int32_t rating = 0;
  if (FAILED(item->GetRating(&rating, FALSE))) rating = 0;
  if (ratingMode_ == 2 && rating_ != 0) return Verdict(rating != 0 && rating >= rating_);
  if (ratingMode_ == 3 && rating_ != 0) return Verdict(rating != 0 && rating <= rating_);
  if (ratingMode_ == 4) return Verdict(rating == rating_);
  return S_OK;
}

HRESULT CKdaFilterStd::MatchLabel(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_COLOR_LABELS) || colorLabels_.empty()) return S_OK;
  ItemValue value;
  const HRESULT hr = ReadValue(item, kInfoLabel, value);
  if (hr == E_UNEXPECTED) return hr;
  const bool text = hr == S_OK && value.details.type == kInfoTypeText && value.Buffered();
  const std::wstring label = text ? value.buffer.data() : L"";
  for (const std::wstring& name : colorLabels_) {
    if (kp::EqualsNoCase(label, name)) return S_OK;
  }
  return S_FALSE;
}

HRESULT CKdaFilterStd::MatchInfoValues(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_INFO_VALUES)) return S_OK;
  for (size_t i = 0; i < infoValues_.size(); ++i) {
    InfoItemDetails details{};
    details.id = infoValues_[i].id;
    const HRESULT hr = item->GetDetailValue(nullptr, &details);
    if (FAILED(hr)) return hr;
    if (hr != S_OK) return S_FALSE;
    if (details.flags & kInfoFlagBuffered) return E_UNEXPECTED;
    const int order = KimInfoCompareDetails(&details, nullptr, 0, &infoValues_[i], nullptr, 0);
    const int32_t mode = infoValueModes_[i];
    const bool holds = (mode == 1 && order > 0) || (mode == 2 && order < 0) || (mode == 3 && order != 0) ||
                       (mode == 4 && order == 0) || (mode == 5 && order >= 0) || (mode == 6 && order <= 0);
    if (!holds) return S_FALSE;
  }
  return S_OK;
}

HRESULT CKdaFilterStd::MatchSimilarity(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_SIMILARITY) || !referenceImage_) return S_OK;
  wchar_t path[kPathLength] = {};
  if (item->GetTargetPath(path, kPathLength, nullptr) != S_OK) return S_FALSE;
  const HIMAGE preview = KdaGetFilePreviewW(context_, path);
  if (!preview) return S_FALSE;
  const float difference = CompareImages(preview, referenceImage_);
  KIMDeleteImage(preview);
  return Verdict(threshold_ <= 1.0f - difference);
}

HRESULT CKdaFilterStd::MatchGps(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_GPS) || radiusKm_ == 0) return S_OK;
  GPSCoordinate longitude{}, latitude{};
  if (!ReadCoordinate(item, kInfoLongitude, longitude) || !ReadCoordinate(item, kInfoLatitude, latitude)) {
    return S_FALSE;
  }
  const double lambda = CoordinateRadians(longitude, 'E');
  const double phi = CoordinateRadians(latitude, 'N');
  // Written so that a NaN lies outside.
  if (!(lambda >= gpsBox_.longitudeMin && lambda <= gpsBox_.longitudeMax)) return S_FALSE;
  if (!(phi >= gpsBox_.latitudeMin && phi <= gpsBox_.latitudeMax)) return S_FALSE;
  const double halfPhi = std::sin((phi - gpsBox_.latitude0) / 2);
  const double halfLambda = std::sin((lambda - gpsBox_.longitude0) / 2);
  const double a = halfPhi * halfPhi + std::cos(gpsBox_.latitude0) * std::cos(phi) * halfLambda * halfLambda;
  return Verdict(gpsBox_.haversine >= a);
}

HRESULT CKdaFilterStd::MatchInfoTexts(uint32_t mask, IKdaItem* item) {
  if (!(mask & KDA_FILTER_INFO_TEXTS) || infoTexts_.empty() || infoTextMode_ == 0) return S_OK;
  for (const KdaInfoTextCondition& condition : infoTexts_) {
    ItemValue value;
    const HRESULT hr = ReadValue(item, condition.infoId, value);
    if (hr == E_UNEXPECTED) return hr;
    bool found = false;
    if (hr == S_OK) {
      std::wstring text;
      if (value.details.type == kInfoTypeText) {
        text = value.buffer.empty() ? L"" : value.buffer.data();
      } else {
        wchar_t formatted[256] = {};
        if (KimInfoGetDetailsAsStringW(&value.details, value.Buffered() ? value.buffer.data() : nullptr, formatted,
                                       256, L',') > 0) {
          text = formatted;
        }
      }
      const std::wstring wanted(condition.text, wcsnlen(condition.text, std::size(condition.text)));
      found = !text.empty() && ContainsNoCase(text, wanted.c_str());
    }
    const bool holds = (condition.mode == 4 && found) || (condition.mode == 3 && !found);
    if (infoTextMode_ == 2 && holds) return S_OK;
    if (infoTextMode_ != 2 && !holds) return S_FALSE;
  }
  return Verdict(infoTextMode_ != 2);
}
