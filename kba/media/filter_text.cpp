// SPDX-License-Identifier: GPL-3.0-or-later
// The standard filter's stored form: a small XML document, written as a 32-bit
// little-endian byte count and the UTF-8 text. Each condition group is written
// only when it holds a condition; the reader starts from a reset filter and
// applies a group only when every value it needs reads.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "kba/media/filter_std.h"
#include "kba/xml_document.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/format.h"

namespace {

// Turns a filter's conditions into an XML document and back. Save and GetSizeMax both go through
// BuildDocument, while Load parses the stream and hands the document to ApplyDocument, which sets
// the groups through the filter's setters. Groups with single values are attributes of the root
// element; comparisons, labels and extra properties are child elements, as they can repeat. Both
// directions share the document's current position, so root attributes must be handled while the
// root is current. Names, mode words and number prefixes have to stay the same on both sides.
constexpr const wchar_t* kRoot = L"KluSearchCondition";
// A word's place plus 1 is its mode, so "greater" is 1 and "atmost" is 6. Reordering the words
// would change the meaning of stored filters.
constexpr const wchar_t* kComparisonWords[] = {L"greater", L"lower", L"nonequal", L"equal", L"atleast", L"atmost"};
// Matches the ten labels that SetColorLabels keeps.
constexpr size_t kMaxLabels = 10;

// Gives null for a mode outside 1 to 6, which BuildDocument turns into a failed save.
const wchar_t* ComparisonWord(int32_t mode) {
  return mode >= 1 && mode <= 6 ? kComparisonWords[mode - 1] : nullptr;
}

// The number of a comparison word; an unknown word counts as "greater".
int32_t ComparisonMode(const std::wstring& word) {
  // "equal" stands at index 3 and so gives mode 4, the reverse of ComparisonWord.
  for (size_t i = 0; i < std::size(kComparisonWords); ++i) {
    if (word == kComparisonWords[i]) return static_cast<int32_t>(i + 1);
  }
  return 1;
}

// The mode of a word from a table of (word, mode); 0 for a word not in it.
int32_t ModeOf(const std::wstring& word, std::initializer_list<std::pair<const wchar_t*, int32_t>> words) {
  // Callers take the 0 for an unknown word as a sign to leave the group at its defaults.
  for (const auto& [text, mode] : words) {
    if (word == text) return mode;
  }
  return 0;
}

// An empty result lets the caller skip the group. Reading stops at the first character that is no
// digit, so "12 kB" gives 12.
std::optional<uint32_t> ReadUnsigned(const std::wstring& text) {
  unsigned value = 0;
  if (text.empty() || std::swscanf(text.c_str(), L"%u", &value) != 1) return std::nullopt;
  return value;
}

// %i takes the base from the prefix: "0x10" reads as 16 and "010" as 8. BuildDocument writes plain
// decimals, which read back unchanged.
std::optional<int32_t> ReadInt(const std::wstring& text) {
  int value = 0;
  if (text.empty() || std::swscanf(text.c_str(), L"%i", &value) != 1) return std::nullopt;
  return value;
}

// The format must read exactly one double. Any fixed text in it has to match first: with
// "numeric:%lf", "numeric:48.5" gives 48.5 and a bare "48.5" gives nothing.
std::optional<double> ReadDouble(const std::wstring& text, const wchar_t* format) {
  double value = 0;
  if (text.empty() || std::swscanf(text.c_str(), format, &value) != 1) return std::nullopt;
  return value;
}

// A zero time marks an open end of the date range.
bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

// "yyyy-mm-ddThh:mm:ss" of a UTC time, unconverted; nothing when it does not convert.
std::optional<std::wstring> DateText(const FILETIME& time) {
  SYSTEMTIME parts{};
  if (!FileTimeToSystemTime(&time, &parts)) return std::nullopt;
  return kp::FormatW(L"%.4u-%.2u-%.2uT%.2u:%.2u:%.2u", parts.wYear, parts.wMonth, parts.wDay, parts.wHour,
                     parts.wMinute, parts.wSecond);
}

// The time of a "yyyy-mm-ddThh:mm:ss" text; 0 when the text is missing, short or not a
// calendar time.
FILETIME ReadDate(const std::wstring& text) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  FILETIME time{};
  // All six fields are needed. "2024-03-05" alone fills three, so it gives the zero time, and that
  // end of the range is open.
  if (text.empty() ||
      std::swscanf(text.c_str(), L"%4u-%2u-%2uT%2u:%2u:%2u", &year, &month, &day, &hour, &minute, &second) != 6) {
    return time;
  }
  // The 0 in third place is the day of the week, which SystemTimeToFileTime ignores.
  const SYSTEMTIME parts{static_cast<WORD>(year), static_cast<WORD>(month),  0, static_cast<WORD>(day),
                         static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  // Impossible dates such as February 30 are refused by the conversion and become the zero time as
  // well.
  if (year > 0xFFFF || !SystemTimeToFileTime(&parts, &time)) return FILETIME{};
  return time;
}

// A ";"-separated text as a double-zero-terminated list: every ";" ends an entry, and
// an empty entry ends the list.
std::wstring KeywordListOf(const std::wstring& text) {
  std::wstring list = text;
  // One zero ends the last entry and the other ends the list, so "a;b" becomes a, b and the final
  // zero. Text that already ends in ";", as BuildDocument writes it, just gets one zero more than
  // it needs.
  list.append(2, L'\0');
  for (wchar_t& c : list) {
    if (c == L';') c = L'\0';
  }
  return list;
}

// Adds attributes and child elements, remembering the first failure of the document.
class DocumentWriter {
 public:
  // Keeps a reference, so the document must outlive the writer.
  explicit DocumentWriter(CEDOMW& document) : document_(document) {}
  void Attrib(const wchar_t* name, const std::wstring& value) {
    // After the first failure the remaining calls do nothing, so callers can write a whole series
    // and ask Ok once.
    ok_ = ok_ && document_.SetAttrib(name, value.c_str());
  }
  void Element(const wchar_t* name, std::initializer_list<std::pair<const wchar_t*, std::wstring>> attributes) {
    // The new element becomes the current one, which is why the attributes that follow land on it.
    ok_ = ok_ && document_.AddElem(name);
    for (const auto& [attribute, value] : attributes) Attrib(attribute, value);
  }
  bool Ok() const { return ok_; }

 private:
  CEDOMW& document_;
  bool ok_ = true;
};

// The elements of one name among the root's children, in document order.
template <typename Visit>
void ForEachChild(CEDOMW& document, const wchar_t* name, Visit visit) {
  // Starting again before the first child lets each kind of element be read in its own pass,
  // whatever their order in the document. The document must already be inside the root.
  document.ResetMainPos();
  while (document.FindElem(name)) {
    // A visitor returns false to end the pass early, and true to go on, also past an element it
    // skips.
    if (!visit()) return;
  }
}

}  // namespace

// Writes the root's attributes first, then enters it for the child elements and leaves it again
// for the last attribute. On failure the document is incomplete and must be dropped. E_UNEXPECTED
// reports a comparison mode without a word, E_FAIL the other failures.
HRESULT CKdaFilterStd::BuildDocument(CEDOMW& document) {
  if (!document.AddHeader() || !document.AddElem(kRoot)) return E_FAIL;
  DocumentWriter out(document);
  out.Attrib(L"version", L"1.0");
  if (HasConditions(KDA_FILTER_KINDS)) out.Attrib(L"legacy-flags", kp::FormatW(L"%u", kindMask_));
  if (HasConditions(KDA_FILTER_EXTENSIONS)) {
    const wchar_t* text = KdaFormatGetExtString(extFilter_);
    if (text) out.Attrib(L"legacy-extensions", text);
  }
  if (HasConditions(KDA_FILTER_WILDCARDS)) out.Attrib(L"wildcards", wildcards_);
  // Modes without a word here are left out, and the reader then keeps the default.
  if (HasConditions(KDA_FILTER_FILE_SIZE) && (sizeMode_ == 2 || sizeMode_ == 3)) {
    out.Attrib(L"filesize-mode", sizeMode_ == 2 ? L"atleast" : L"atmost");
    out.Attrib(L"filesize", kp::FormatW(L"%u", sizeLow_));
  }
  if (HasConditions(KDA_FILTER_DATE) && (dateMode_ == 1 || dateMode_ == 2)) {
    out.Attrib(L"datetime-mode", dateMode_ == 1 ? L"modified" : L"created");
    for (const auto& [attribute, time] : {std::pair{L"datetime-from", dateFrom_}, std::pair{L"datetime-to", dateTo_}}) {
      // An open end is not written. ReadDate turns the missing attribute back into a zero time.
      if (IsZero(time)) continue;
      const std::optional<std::wstring> text = DateText(time);
      // A time that cannot be expressed fails the whole save, so the range is not stored with one
      // end silently open.
      if (!text) return E_FAIL;
      out.Attrib(attribute, *text);
    }
  }
  if (HasConditions(KDA_FILTER_NAME)) out.Attrib(L"name", name_);
  if (HasConditions(KDA_FILTER_AUTHOR)) out.Attrib(L"author", author_);
  if (HasConditions(KDA_FILTER_DESCRIPTION)) out.Attrib(L"description", description_);
  // The mode picks its word at index mode minus 1, so the range test also guards the array.
  if (HasConditions(KDA_FILTER_KEYWORDS) && keywordMode_ >= 1 && keywordMode_ <= 4) {
    constexpr const wchar_t* kWords[] = {L"matchall", L"matchany", L"matchnone", L"withoutkeywords"};
    out.Attrib(L"keywords-mode", kWords[keywordMode_ - 1]);
    // Mode 4 asks for items without keywords, so a list has no meaning for it.
    if (keywordMode_ != 4) {
      std::wstring joined;
      // Steps from one terminator to the next until it meets an empty entry. The entries a and b
      // become "a;b;". An empty list stops at once, as c_str then points to a zero.
      for (const wchar_t* entry = keywords_.c_str(); *entry; entry += std::wcslen(entry) + 1) {
        joined.append(entry).push_back(L';');
      }
      out.Attrib(L"keywords", joined);
    }
  }
  if (HasConditions(KDA_FILTER_RATING) && ratingMode_ >= 2 && ratingMode_ <= 4) {
    constexpr const wchar_t* kWords[] = {L"atleast", L"atmost", L"equal"};
    // Mode 2 is the first with a word, hence the offset of 2; mode 1 stands for no rating
    // condition.
    out.Attrib(L"imagerating-mode", kWords[ratingMode_ - 2]);
    out.Attrib(L"imagerating", kp::FormatW(L"%i", rating_));
  }
  if (HasConditions(KDA_FILTER_SIMILARITY)) {
    out.Attrib(L"imagesimilarity-path", similarityPath_);
    out.Attrib(L"imagesimilarity-threshold", kp::FormatW(L"%f", static_cast<double>(threshold_)));
  }
  if (HasConditions(KDA_FILTER_GPS)) {
    // The "numeric:" prefix is part of the stored form, and ApplyDocument does not accept a number
    // without it.
    out.Attrib(L"gps-latitude", kp::FormatW(L"numeric:%.15f", latitude_));
    out.Attrib(L"gps-longitude", kp::FormatW(L"numeric:%.15f", longitude_));
    out.Attrib(L"gps-distance", kp::FormatW(L"numeric:%.15f", radiusKm_));
  }
  // Checked before entering the root, since the writer skips its work after a failure while the
  // document calls below would still run.
  if (!out.Ok()) return E_FAIL;

  const bool infoTexts = HasConditions(KDA_FILTER_INFO_TEXTS);
  if (!document.IntoElem()) return E_FAIL;
  if (HasConditions(KDA_FILTER_INFO_VALUES)) {
    for (size_t i = 0; i < infoValues_.size(); ++i) {
      const wchar_t* word = ComparisonWord(infoValueModes_[i]);
      // Unlike an unknown size or rating mode, which is left out, this ends the save.
      if (!word) return E_UNEXPECTED;
      int64_t data = 0;
      // Takes the first eight bytes of the value as one 64-bit integer, whatever its type; the
      // type is stored beside it. On the little-endian platform a value whose first byte is 5 and
      // the rest 0 is written as "numeric-i64:5".
      std::memcpy(&data, infoValues_[i].value.bytes, sizeof data);
      out.Element(L"iid-condition", {{L"mode", word},
                                     {L"id", kp::FormatW(L"%i", static_cast<int32_t>(infoValues_[i].id))},
                                     {L"type", kp::FormatW(L"%i", static_cast<int32_t>(infoValues_[i].type))},
                                     {L"data", kp::FormatW(L"numeric-i64:%I64i", data)}});
    }
  }
  if (infoTexts) {
    for (const KdaInfoTextCondition& condition : infoTexts_) {
      const wchar_t* word = ComparisonWord(condition.mode);
      if (!word) return E_UNEXPECTED;
      // The length is bounded by the array, so a text that fills it without a terminator is still
      // read correctly.
      const std::wstring text(condition.text, wcsnlen(condition.text, std::size(condition.text)));
      out.Element(L"iit-condition", {{L"mode", word}, {L"id", kp::FormatW(L"%i", condition.infoId)}, {L"data", text}});
    }
  }
  if (HasConditions(KDA_FILTER_COLOR_LABELS)) {
    for (const std::wstring& label : colorLabels_) out.Element(L"colorlabel", {{L"text", label}});
  }
  for (const auto& [name, value] : extras_) out.Element(L"extra-property", {{L"name", name}, {L"value", value}});
  // Leaving the root's children makes the root current again, which the attribute below relies on.
  if (!out.Ok() || !document.OutOfElem()) return E_FAIL;
  if (infoTexts) out.Attrib(L"iit-mode", kp::FormatW(L"%i", infoTextMode_));
  return out.Ok() ? S_OK : E_FAIL;
}

// Starts from an empty filter, so conditions absent from the document do not survive from before.
// A wrong root or version therefore leaves the filter reset, and a later failure leaves the groups
// applied so far.
HRESULT CKdaFilterStd::ApplyDocument(CEDOMW& document) {
  Reset(KDA_FILTER_ALL);
  ClearExtraProperties();
  document.ResetPos();
  if (!document.FindElem(kRoot) || document.GetAttrib(L"version") != L"1.0") return E_FAIL;
  // Reads from whichever element is current, so the same helper serves the root now and each child
  // later.
  const auto attrib = [&document](const wchar_t* name) { return document.GetAttrib(name); };

  if (const auto mask = ReadUnsigned(attrib(L"legacy-flags"))) SetImageTypeMask(*mask);
  if (const std::wstring text = attrib(L"legacy-extensions"); !text.empty()) {
    KdaExtFilter* extensions = KdaFormatCreateExtFilterFrom(text.c_str());
    if (!extensions) return E_OUTOFMEMORY;
    const HRESULT hr = SetExtFilter(extensions);
    // SetExtFilter has made its own duplicate, so this one is freed before the result is looked
    // at, on success and failure alike.
    KdaFormatDeleteExtFilter(extensions);
    if (FAILED(hr)) return hr;
  }
  if (const std::wstring text = attrib(L"wildcards"); !text.empty()) SetWildcards(text.c_str());
  if (const std::wstring word = attrib(L"filesize-mode"); !word.empty()) {
    const int32_t mode = ModeOf(word, {{L"atleast", 2}, {L"atmost", 3}});
    // Both a known word and a readable number are needed. A limit of 0 is valid, because the test
    // asks whether a value was read, not what it is.
    if (const auto limit = ReadUnsigned(attrib(L"filesize")); limit && mode) SetFileSize(mode, *limit, 0);
  }
  if (const std::wstring word = attrib(L"datetime-mode"); !word.empty()) {
    const FILETIME from = ReadDate(attrib(L"datetime-from"));
    const FILETIME to = ReadDate(attrib(L"datetime-to"));
    if (const int32_t mode = ModeOf(word, {{L"modified", 1}, {L"created", 2}})) SetDateRange(mode, &from, &to);
  }
  if (const std::wstring text = attrib(L"name"); !text.empty()) SetName(text.c_str());
  if (const std::wstring text = attrib(L"author"); !text.empty()) SetAuthor(text.c_str());
  if (const std::wstring text = attrib(L"description"); !text.empty()) SetDescription(text.c_str());
  if (const std::wstring word = attrib(L"keywords-mode"); !word.empty()) {
    const int32_t mode = ModeOf(word, {{L"matchall", 1}, {L"matchany", 2}, {L"matchnone", 3}, {L"withoutkeywords", 4}});
    const std::wstring text = attrib(L"keywords");
    if (mode) {
      SetKeywordMode(mode);
      // The temporary list lives until the call ends, and SetKeywords copies it. Mode 4 and an
      // empty text both clear the list.
      SetKeywords(mode != 4 && !text.empty() ? KeywordListOf(text).c_str() : nullptr);
    }
  }
  if (const std::wstring word = attrib(L"imagerating-mode"); !word.empty()) {
    const int32_t mode = ModeOf(word, {{L"atleast", 2}, {L"atmost", 3}, {L"equal", 4}});
    if (const auto value = ReadInt(attrib(L"imagerating")); value && mode) SetRating(mode, *value);
  }
  if (const std::wstring path = attrib(L"imagesimilarity-path"); !path.empty()) {
    if (const auto threshold = ReadDouble(attrib(L"imagesimilarity-threshold"), L"%lf")) {
      // A path that SetSimilarity refuses does not stop the load; the group is then left without a
      // condition.
      SetSimilarity(path.c_str(), static_cast<float>(*threshold));
    }
  }
  if (!attrib(L"gps-distance").empty()) {
    const auto latitude = ReadDouble(attrib(L"gps-latitude"), L"numeric:%lf");
    const auto longitude = ReadDouble(attrib(L"gps-longitude"), L"numeric:%lf");
    const auto distance = ReadDouble(attrib(L"gps-distance"), L"numeric:%lf");
    // A circle with one unreadable number is dropped as a whole, because a default of 0 would move
    // it to another place.
    if (latitude && longitude && distance) SetGpsArea(*latitude, *longitude, *distance);
  }
  // Must be read before entering the root, while the root is still the current element. A missing
  // or unreadable mode counts as 1, since 0 would switch the group off.
  const int32_t textMode = ReadInt(attrib(L"iit-mode")).value_or(1);
  if (!document.IntoElem()) return S_OK;  // a root without children

  // Collected first because the setter replaces the whole group; setting them one by one would
  // keep just the last.
  std::vector<InfoItemDetails> records;
  std::vector<int32_t> modes;
  ForEachChild(document, L"iid-condition", [&] {
    const std::wstring word = attrib(L"mode");
    const auto id = ReadInt(attrib(L"id"));
    const auto type = ReadInt(attrib(L"type"));
    // An element lacking its word, id or type is skipped, and the pass goes on with the next.
    if (word.empty() || !id || !type) return true;
    InfoItemDetails record{};
    record.id = static_cast<uint32_t>(*id);
    record.type = static_cast<uint8_t>(*type & 0xFF);
    long long data = 0;
    // Missing or unreadable data counts as 0, and the condition is still kept.
    if (std::swscanf(attrib(L"data").c_str(), L"numeric-i64:%lld", &data) != 1) data = 0;
    std::memcpy(record.value.bytes, &data, sizeof data);
    records.push_back(record);
    modes.push_back(ComparisonMode(word));
    return true;
  });
  if (!records.empty()) SetInfoValueConditions(records.data(), modes.data(), static_cast<int>(records.size()));

  std::vector<KdaInfoTextCondition> texts;
  ForEachChild(document, L"iit-condition", [&] {
    const std::wstring word = attrib(L"mode");
    KdaInfoTextCondition condition{0, 0, {}};
    // The text as the condition keeps it, up to a zero character and within its room: a text
    // that keeps nothing is no condition, as it would be when written and read again.
    std::wstring data = attrib(L"data");
    // Room for the terminator is held back, so a text array of n characters takes at most n - 1
    // from the document.
    data.resize(wcsnlen(data.c_str(), std::min(data.size(), std::size(condition.text) - 1)));
    const auto id = ReadInt(attrib(L"id"));
    if (word.empty() || data.empty() || !id) return true;
    condition.infoId = *id;
    condition.mode = ComparisonMode(word);
    // The condition was created zeroed, so the characters after the copied ones already terminate
    // the text.
    std::wmemcpy(condition.text, data.c_str(), data.size());
    texts.push_back(condition);
    return true;
  });
  if (!texts.empty()) SetInfoTextConditions(texts.data(), static_cast<int>(texts.size()), textMode);

  std::vector<std::wstring> labels;
  ForEachChild(document, L"colorlabel", [&] {
    labels.push_back(attrib(L"text"));
    // Turns false once the tenth label is stored, which ends the pass.
    return labels.size() < kMaxLabels;
  });
  if (!labels.empty()) {
    std::vector<const wchar_t*> names;
    // The pointers are taken after the vector has stopped growing, as moving its strings could
    // make earlier ones stale.
    for (const std::wstring& label : labels) names.push_back(label.c_str());
    SetColorLabels(names.data(), static_cast<int>(names.size()));
  }

  HRESULT result = S_OK;
  ForEachChild(document, L"extra-property", [&] {
    // The texts as the property keeps them, up to a zero character.
    const std::wstring name = attrib(L"name").c_str();
    const std::wstring value = attrib(L"value").c_str();
    // Properties without a name or a value are skipped, so one saved with an empty value does not
    // come back.
    if (name.empty() || value.empty()) return true;
    if (FAILED(SetExtraProperty(name.c_str(), value.c_str()))) result = E_FAIL;
    // The first failure ends the pass; properties set before it stay in the filter.
    return SUCCEEDED(result);
  });
  return result;
}

// The document is built completely before the stream is written, so a filter that cannot be
// expressed leaves the stream untouched. Running out of memory becomes a result code, because
// exceptions must not cross a COM interface.
HRESULT CKdaFilterStd::Save(IStream* stream, BOOL) {
  if (!stream) return E_INVALIDARG;
  try {
    CEDOMW document;
    const HRESULT hr = BuildDocument(document);
    if (FAILED(hr)) return hr;
    return document.Save(stream) ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Builds the same document as Save just to measure it, so it costs nearly as much and can fail for
// the same reasons. The size is 0 when the build fails.
HRESULT CKdaFilterStd::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size->QuadPart = 0;
  try {
    CEDOMW document;
    const HRESULT hr = BuildDocument(document);
    if (FAILED(hr)) return hr;
    size->QuadPart = document.GetSaveSizeMax();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CKdaFilterStd::Load(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  try {
    CEDOMW document;
    // Parsing comes before any change, so a stream that cannot be read leaves the filter's
    // conditions as they were.
    if (!document.Load(stream)) return E_FAIL;
    return ApplyDocument(document);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
