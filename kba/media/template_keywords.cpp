// SPDX-License-Identifier: GPL-3.0-or-later
// The keywords of one item: its file names, sizes, dates and image size, and every metadata
// keyword with its display name; and the list of keywords that user interfaces offer.
#include "kba/media/template_keywords.h"

#include <array>
#include <cwchar>

#include "kba/kim_formats.h"
#include "kba/media/template_values.h"
#include "kba/res/resource_ids.h"
#include "kba/strings.h"
#include "platform/win/text.h"

namespace Kda::templates {

namespace {

constexpr size_t kTargetPathCapacity = 324;
constexpr uint32_t kLinkFlag = 1;

enum class Source { Metadata, Keywords, Gps, Altitude, CustomField };

struct ItemKeyword {
  const wchar_t* name;
  uint32_t id;
  Source source = Source::Metadata;
  uint16_t textFlags = 0;  // formatter flags of the keyword's value texts
};

// Templates write the F-number's own mark as its prefix ({F#P:"F"}), so its value is the
// bare number; units of other values stay in their texts.
constexpr uint16_t kBareNumber = kInfoFlagNoUnit;

// The metadata keywords in lookup order.
constexpr ItemKeyword kItemKeywords[] = {
    {L"C", 54}, {L"CM", 53}, {L"DPI", 55}, {L"A", 5}, {L"T", 4}, {L"K", 9, Source::Keywords}, {L"D", 6},
    {L"AUD", 1}, {L"FLASH", 15}, {L"ET", 16}, {L"F", 17, Source::Metadata, kBareNumber}, {L"FL", 19}, {L"ISO", 21},
    {L"CAM_MAXAPERTURE", 18}, {L"CAM_FOCALLENGTH35MM", 20},
    {L"CAM_DIGITALZOOM", 22}, {L"CAM_EXPOSITIONADJUSTMENT", 23}, {L"CAM_EXPOSUREMETERINGMODE", 24},
    {L"CAM_EXPOSUREMODE", 25}, {L"CAM_WHITEBALANCE", 26}, {L"CAM_MODEPSMA", 27}, {L"CAM_ORIENTATION", 28},
    {L"CAM_SHARPNESS", 29}, {L"CAM_CONTRAST", 30}, {L"CAM_SATURATION", 31}, {L"CAM_GAINCONTROL", 32},
    {L"CAM_SCENECAPTURETYPE", 33}, {L"CAM_LIGHTSOURCE", 34}, {L"CAM_CAMHWMAKER", 35}, {L"CAM_CAMHWMODEL", 36},
    {L"CAM_CAMERASW", 37}, {L"CAM_PHOTOENHANCEMENT", 88}, {L"CAM_COLORPROFILE", 90},
    {L"OA_MEDIUMNAME", 85}, {L"OA_MEDIUMSERIALNUMBER", 86}, {L"IMG_PICTURERATING", 91}, {L"CAM_FLASHDETAILED", 61},
    {L"CAM_FOCALLENGTHRANGE", 81}, {L"CAM_LENSNAME", 81}, {L"CAM_FOCUSMODE", 80}, {L"CAM_FIRMWARE", 77},
    {L"CAM_CAMERASERIALNUMBER", 79}, {L"CAM_CAMERAOWNER", 78}, {L"IMG_ISSIGNED", 92},
    {L"CAM_LONGITUDE", 82, Source::Gps}, {L"CAM_LATITUDE", 83, Source::Gps}, {L"CAM_ALTITUDE", 84, Source::Altitude},
    {L"IMG_HASCAMERADATA", 2}, {L"IMG_HASTEXTDATA", 3}, {L"IMG_COLORSPACE", 58}, {L"IMG_QUALITY", 76},
    {L"IMG_COPYRIGHTPHOTOGRAPH", 8}, {L"IMG_COPYRIGHTEDITOR", 8},
    {L"CAM_FLASHENERGY", 63}, {L"CAM_FLASHBIAS", 104}, {L"CAM_SCENETYPE", 71}, {L"CAM_SUBJECTDISTANCE", 60},
    {L"CAM_SUBJECTDISTANCERANGE", 73},
    {L"IMG_CATEGORY", 38}, {L"IMG_SUPCAT", 39}, {L"IMG_CAPTIONWRITER", 41}, {L"IMG_AUTHORPOSITION", 87},
    {L"IMG_CITY", 42}, {L"IMG_STATE", 43}, {L"IMG_COUNTRY", 44}, {L"IMG_COUNTRYCODE", 45}, {L"IMG_CREDIT", 46},
    {L"IMG_PHOTOSOURCE", 47}, {L"IMG_HEADLINE", 48}, {L"IMG_SPECIALINSTRUCTIONS", 49}, {L"IMG_TRANSREF", 50},
    {L"IMG_URGENCY", 51}, {L"IMG_LOCATION", 105}, {L"IMG_LABEL", 107},
    {L"USRF", 109, Source::CustomField}, {L"RT_SEARCH_RANK", 178}, {L"RT_SEARCH_GPSDISTANCE", 179},
};

// The metadata keywords that user interfaces offer after the file keywords, in their order.
constexpr const wchar_t* kListedMetadataKeywords[] = {
    L"C", L"CM", L"DPI", L"A", L"T", L"K", L"D", L"AUD", L"IMG_PICTURERATING", L"IMG_ISSIGNED", L"FLASH",
    L"CAM_FLASHDETAILED", L"ET", L"F", L"FL", L"CAM_LENSNAME", L"CAM_FOCUSMODE", L"ISO", L"CAM_MAXAPERTURE",
    L"CAM_FOCALLENGTH35MM", L"CAM_DIGITALZOOM", L"CAM_EXPOSITIONADJUSTMENT", L"CAM_EXPOSUREMETERINGMODE",
    L"CAM_EXPOSUREMODE", L"CAM_WHITEBALANCE", L"CAM_MODEPSMA", L"CAM_ORIENTATION", L"CAM_SHARPNESS",
    L"CAM_CONTRAST", L"CAM_SATURATION", L"CAM_GAINCONTROL", L"CAM_SCENECAPTURETYPE", L"CAM_LIGHTSOURCE",
    L"CAM_CAMHWMAKER", L"CAM_CAMHWMODEL", L"CAM_CAMERASW", L"CAM_FIRMWARE", L"CAM_CAMERASERIALNUMBER",
    L"CAM_CAMERAOWNER", L"CAM_PHOTOENHANCEMENT", L"CAM_COLORPROFILE", L"CAM_LONGITUDE", L"CAM_LATITUDE",
    L"CAM_ALTITUDE", L"IMG_HASCAMERADATA", L"IMG_HASTEXTDATA", L"IMG_COLORSPACE", L"IMG_QUALITY",
    L"IMG_COPYRIGHTPHOTOGRAPH", L"IMG_COPYRIGHTEDITOR", L"CAM_FLASHENERGY", L"CAM_FLASHBIAS", L"CAM_SCENETYPE",
    L"CAM_SUBJECTDISTANCE", L"CAM_SUBJECTDISTANCERANGE", L"IMG_CATEGORY", L"IMG_SUPCAT", L"IMG_CAPTIONWRITER",
    L"IMG_AUTHORPOSITION", L"IMG_CITY", L"IMG_STATE", L"IMG_COUNTRY", L"IMG_COUNTRYCODE", L"IMG_CREDIT",
    L"IMG_PHOTOSOURCE", L"IMG_HEADLINE", L"IMG_SPECIALINSTRUCTIONS", L"IMG_TRANSREF", L"IMG_URGENCY",
    L"IMG_LOCATION", L"IMG_LABEL", L"OA_MEDIUMNAME", L"OA_MEDIUMSERIALNUMBER", L"USRF", L"RT_SEARCH_RANK",
    L"RT_SEARCH_GPSDISTANCE",
};

struct FileKeyword {
  const wchar_t* name;
  UINT prompt;
  int32_t isDate;
};

constexpr std::array<FileKeyword, 12> kListedFileKeywords{{
    {L"NAME", IDS_TEMPLATE_NAME, 0}, {L"NAMEEXT", IDS_TEMPLATE_NAME_EXTENSION, 0}, {L"PATH", IDS_TEMPLATE_PATH, 0},
    {L"EXT", IDS_TEMPLATE_EXTENSION, 0}, {L"FT", IDS_TEMPLATE_FILE_TYPE, 0}, {L"FS", IDS_TEMPLATE_FILE_SIZE, 0},
    {L"TC", IDS_TEMPLATE_DATE, 1}, {L"TM", IDS_TEMPLATE_MODIFIED, 1}, {L"W", IDS_TEMPLATE_WIDTH, 0},
    {L"H", IDS_TEMPLATE_HEIGHT, 0}, {L"BPP", IDS_TEMPLATE_BITS_PER_PIXEL, 0}, {L"IS", IDS_TEMPLATE_IMAGE_SIZE, 0},
}};

std::wstring LoadPrompt(UINT id) {
  std::wstring text;
  Kba::LoadStringExW(nullptr, id, text);
  return text;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The parts of a target path that the file keywords show.
struct PathParts {
  std::wstring folder;     // up to and including the last separator
  std::wstring name;       // without the extension
  std::wstring extension;  // without its point
};

PathParts SplitTargetPath(std::wstring path, bool link) {
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  if (link && path.size() >= 4 && kp::EqualsNoCase(std::wstring_view(path).substr(path.size() - 4), L".lnk")) {
    path.resize(path.size() - 4);
  }
  PathParts parts;
  const size_t separator = path.find_last_of(L"/\\");
  const size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
  parts.folder = path.substr(0, nameStart);
  const size_t point = path.rfind(L'.');
  const bool hasExtension = point != std::wstring::npos && point >= nameStart;
  parts.name = path.substr(nameStart, (hasExtension ? point : path.size()) - nameStart);
  if (hasExtension) parts.extension = path.substr(point + 1);
  return parts;
}

class ItemKeywordBuilder {
 public:
  ItemKeywordBuilder(EvaluationState& state, IKdaItem& item) : state_(state), item_(item) {}

  void Build() {
    AddItemType();
    AddFileNames();
    AddTypeAndSize();
    AddTimes();
    AddImageInfo();
    for (const ItemKeyword& keyword : kItemKeywords) {
      AddItemKeyword(keyword);
    }
  }

 private:
  bool KeepsEmpty() const { return (state_.flags & 2) != 0; }

  ReplaceKeywordTable& Add(const wchar_t* name, const std::wstring& prompt) {
    ReplaceKeywordTable entry{};
    entry.keyword = name;
    if (!prompt.empty()) entry.prompt = state_.Keep(prompt);
    return state_.table.emplace_back(entry);
  }

  // An entry with a value, or with its prompt alone when the value is missing and the call
  // keeps such keywords.
  void AddText(const wchar_t* name, const std::wstring& prompt, const std::wstring& value) {
    if (value.empty() && !KeepsEmpty()) return;
    ReplaceKeywordTable& entry = Add(name, prompt);
    if (!value.empty()) entry.value = state_.Keep(value);
  }

  void AddFunction(const wchar_t* name, const std::wstring& prompt, ReplaceValueFunction function,
                   uintptr_t data) {
    ReplaceKeywordTable& entry = Add(name, prompt);
    entry.valueFunction = function;
    entry.data = data;
    entry.data2 = reinterpret_cast<uintptr_t>(&state_);
  }

  void AddItemType() {
    int32_t kind = 0;
    const bool known = SUCCEEDED(item_.GetKind(&kind));
    const wchar_t* type = known && kind == 1 ? L"FILE" : known && kind == 2 ? L"FOLDER" : L"UNKNOWN";
    Add(L"V_ITEMTYPE", {}).value = type;
    state_.table.back().anyCase = 1;
  }

  void AddFileNames() {
    std::array<wchar_t, kTargetPathCapacity> buffer{};
    BOOL isFile = FALSE;
    const bool hasPath = SUCCEEDED(item_.GetTargetPath(buffer.data(), buffer.size(), &isFile)) && buffer[0];
    const std::wstring path = hasPath ? std::wstring(buffer.data()) : std::wstring();
    uint32_t flags = 0;
    const bool link = SUCCEEDED(item_.TestFlags(kLinkFlag, &flags)) && (flags & kLinkFlag);
    const PathParts parts = SplitTargetPath(path, link);
    std::wstring name = parts.name;
    if (hasPath && path.size() <= 3) {
      std::array<wchar_t, kTargetPathCapacity> display{};
      if (SUCCEEDED(item_.GetDisplayName(display.data(), display.size()))) name = display.data();
    }
    const std::wstring nameWithExtension =
        parts.extension.empty() ? parts.name : parts.name + L"." + parts.extension;
    AddText(L"NAME", LoadPrompt(IDS_TEMPLATE_NAME), name);
    AddText(L"NAMEEXT", LoadPrompt(IDS_TEMPLATE_NAME_EXTENSION), nameWithExtension);
    AddText(L"PATH", LoadPrompt(IDS_TEMPLATE_PATH), parts.folder);
    AddText(L"EXT", LoadPrompt(IDS_TEMPLATE_EXTENSION), parts.extension);
  }

  void AddTypeAndSize() {
    std::array<wchar_t, kTargetPathCapacity> type{};
    const bool hasType = SUCCEEDED(item_.GetTypeName(type.data(), type.size()));
    AddText(L"FT", LoadPrompt(IDS_TEMPLATE_FILE_TYPE), hasType ? type.data() : L"");
    uint32_t size = 0;
    if (item_.GetFileSize(&size, nullptr) == S_OK) {
      AddFunction(L"FS", LoadPrompt(IDS_TEMPLATE_FILE_SIZE), SizeValue, size);
    } else {
      AddText(L"FS", LoadPrompt(IDS_TEMPLATE_FILE_SIZE), {});
    }
  }

  void AddDate(const wchar_t* name, UINT prompt, const FILETIME& time, SYSTEMTIME& stored, bool valid) {
    if (valid && (time.dwLowDateTime || time.dwHighDateTime) && FileTimeToSystemTime(&time, &stored)) {
      AddFunction(name, LoadPrompt(prompt), TimeDateReplaceTagValueW, reinterpret_cast<uintptr_t>(&stored));
    } else {
      AddText(name, LoadPrompt(prompt), {});
    }
  }

  void AddTimes() {
    FILETIME date{}, modified{};
    const bool valid = SUCCEEDED(item_.GetFileTimes(&date, &modified));
    AddDate(L"TC", IDS_TEMPLATE_DATE, date, state_.itemDate, valid);
    AddDate(L"PT", IDS_TEMPLATE_DATE, date, state_.itemDate, valid);
    AddDate(L"TM", IDS_TEMPLATE_MODIFIED, modified, state_.modified, valid);
    AddDate(L"TA", IDS_TEMPLATE_MODIFIED, modified, state_.modified, valid);
  }

  void AddImageInfo() {
    int32_t width = 0, height = 0, depth = 0;
    const bool valid = SUCCEEDED(item_.GetImageInfo(nullptr, &width, &height, &depth, nullptr)) && width > 0 &&
                       height > 0 && depth > 0;
    const auto number = [valid](int32_t value) { return valid ? std::to_wstring(value) : std::wstring(); };
    AddText(L"W", LoadPrompt(IDS_TEMPLATE_WIDTH), number(width));
    AddText(L"H", LoadPrompt(IDS_TEMPLATE_HEIGHT), number(height));
    AddText(L"BPP", LoadPrompt(IDS_TEMPLATE_BITS_PER_PIXEL), number(depth));
    if (!valid) {
      AddText(L"IS", LoadPrompt(IDS_TEMPLATE_IMAGE_SIZE), {});
      return;
    }
    const uint64_t bytes = static_cast<uint64_t>(KIMCalcScanBytes(width, depth)) * static_cast<uint64_t>(height);
    AddFunction(L"IS", LoadPrompt(IDS_TEMPLATE_IMAGE_SIZE), SizeValue, static_cast<uint32_t>(bytes));
  }

  void AddMetadata(const ItemKeyword& keyword, const std::wstring& prompt) {
    const uint16_t request = (state_.flags & 1) ? kDetailRequestFlag : 0;
    const std::optional<DetailValue> value = ReadDetail(item_, keyword.id, request);
    const std::wstring text = value ? DetailText(*value, keyword.textFlags) : std::wstring();
    AddText(keyword.name, prompt, text);
    if (text.empty()) return;
    ReplaceKeywordTable& entry = state_.table.back();
    entry.valueShort = state_.Keep(DetailText(*value, keyword.textFlags | kInfoFlagShortText));
    entry.valueParsing = entry.valueShort;
  }

  void AddItemKeyword(const ItemKeyword& keyword) {
    const std::wstring prompt = keyword.source == Source::CustomField ? std::wstring() : DetailName(keyword.id);
    const auto item = reinterpret_cast<uintptr_t>(&item_);
    switch (keyword.source) {
      case Source::Metadata:
        if (!prompt.empty()) AddMetadata(keyword, prompt);
        break;
      case Source::Keywords:
        AddFunction(keyword.name, prompt, KeywordsValue, item);
        break;
      case Source::Gps:
        AddFunction(keyword.name, prompt, GpsValue, item);
        break;
      case Source::Altitude:
        AddFunction(keyword.name, prompt, AltitudeValue, item);
        break;
      case Source::CustomField:
        AddFunction(keyword.name, prompt, CustomFieldValue, item);
        break;
    }
  }

  EvaluationState& state_;
  IKdaItem& item_;
};

uint32_t ListedKeywordId(std::wstring_view name) {
  for (const ItemKeyword& keyword : kItemKeywords) {
    if (name == keyword.name) return keyword.id;
  }
  return 0;
}

}  // namespace

void AddItemKeywords(EvaluationState& state, IKdaItem& item) { ItemKeywordBuilder(state, item).Build(); }

}  // namespace Kda::templates

namespace Kda {

wchar_t* ReplaceLoadPropmtW(HMODULE module, unsigned id) {
  std::wstring text;
  if (Kba::LoadStringExW(module, id, text) <= 0 || text.empty()) return nullptr;
  auto* copy = new (std::nothrow) wchar_t[text.size() + 1];
  if (!copy) return nullptr;
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

int GetKeywordsList(std::vector<KeywordTableNode>& list) {
  for (const templates::FileKeyword& keyword : templates::kListedFileKeywords) {
    list.push_back({keyword.name, templates::LoadPrompt(keyword.prompt), keyword.isDate});
  }
  for (const wchar_t* name : templates::kListedMetadataKeywords) {
    const uint32_t id = templates::ListedKeywordId(name);
    const std::wstring prompt = std::wstring_view(name) == L"USRF" ? std::wstring() : templates::DetailName(id);
    if (prompt.empty() && std::wstring_view(name) != L"USRF") continue;
    list.push_back({name, prompt, 0});
  }
  return 1;
}

void FreeKeywordsList(std::vector<KeywordTableNode>& list) { list.clear(); }

}  // namespace Kda
