// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/options_record.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <type_traits>

#include "kba/kim_icm.h"
#include "kba/kim_settings.h"
#include "kba/media_util.h"
#include "kba/registry.h"
#include "platform/win/file_ops.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

// Gives a new option record its starting values and holds the accessors that need more than a
// plain store. The constructor combines text templates, the temporary folder and the bitmap core's
// current colour and metadata settings. Setters that track changes add OC_ bits to ChangeMask,
// which collects them until it is cleared. Crop lists travel as text through one parser and one
// writer, so both have to keep to the same separators.
const wchar_t kDefaultGPSLink[] =
    L"maps.example.org/maps?q={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}&t=h&om=1&ll={CAM_LATITUDE#F:D},"
    L"{CAM_LONGITUDE#F:D}&spn=0.05,0.05";

const wchar_t kDefaultInfoString[] =
    L"{TC#F:S}\r\n{W#S:\"x\"}{H#S:\"x\"}{BPP}\r\n{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}";
const wchar_t kDefaultTilesFormatString[] =
    L"{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{W#S:\"x\"}{H#S:\"x\"}{BPP#S}{FS}\r\n<b>{T#P#DO:ONLYIFVALID}</b>{T}\r\n"
    L"<b>{K#P#DO:ONLYIFVALID}</b>{K}\r\n<b>{D#P#DO:ONLYIFVALID}</b><alb>{D}</alb>";
const wchar_t kDefaultToolTipString[] = L"{NAME#P#S:\".\"}{EXT}\r\n{FS#P}\r\n{TC#P}";

CKluCoordinator::CKluCoordinator()
    : strGPSLink(kDefaultGPSLink),
      strBrowseStatusBarString(L"{NAME#S:\".\"}{EXT#S:\" - \"}{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{FL#P:\"f=\"#S}"),
      strInfoString(kDefaultInfoString),
      strToolTipString(kDefaultToolTipString),
      strTilesFormatString(kDefaultTilesFormatString) {
  SetEditorScratchPath(nullptr);
  SetCropFixedSize(L"1x1");
  SetCropFixedAspect(L"1x1");
  TakeBitmapCoreSettings();
  // The two crop setters above mark OC_CROP even for these starting values; without this reset a
  // fresh record would count as changed.
  ChangeMask = 0;
}

void CKluCoordinator::TakeBitmapCoreSettings() {
  // A std::wstring must not be built from a null pointer, so a null path becomes an empty string.
  const auto text = [](const wchar_t* value) { return std::wstring(value ? value : L""); };
  strCMYKIn = text(KimICMGetCMYKInProfilePath());
  strCMYKOut = text(KimICMGetCMYKOutProfilePath());
  strMonitor = text(KimICMGetMonitorProfilePath());
  strCamera = text(KimICMGetCameraProfilePath());
  strScanner = text(KimICMGetScannerProfilePath());
  strPrinter = text(KimICMGetPrinterProfilePath());
  strWS = text(KimICMGetWorkingProfilePath());
  bICM = KimICMGetUseICM();
  bC2WL = KimICMGetConvertToWorkingSpace();
  nIntent = static_cast<int>(KimICMGetIntent());
  bExifKeepMakerNote = KimExifGetKeepMakerNote();
  nReadFrom = KimInfoGetPrimarySourceRead();
  bAdobeXMP = KimGetReadFromAdobeXMP();
  bDNGSidecarXMP = KimGetUseForDNGSidecarXMP();
  bWriteKeywsToExif = KimGetWriteKeywordsToEXIF();
  bReadKeywsFromIPTC = KimGetReadKeywordsFromIPTC();
  bWriteTextToEXIF11 = KimGetWriteTextToEXIF();
  bWriteTextToIPTC11 = KimGetWriteTextToIPTC();
  nIPTCCharset = KimInfoGetPrimaryIPTCEncoding();
  strCustomInfo = text(KimGetCustomInfoXMLPath());
  // The built-in colour labels become the current table.
  sLabelInfo labels[kInfoMaxLabels]{};
  // The count goes in as the table's capacity and comes back as the number of labels to hand on.
  // When the call fails, the current table stays as it is.
  int count = kInfoMaxLabels;
  if (KimInfoGetDefaultLabelInfo(&count, labels)) KimInfoSetLabelInfo(count, labels);
}

BOOL CKluCoordinator::GetLabelInfo(int* count, sLabelInfo* table) const { return KimInfoGetLabelInfo(count, table); }

// The record holds no copy of the table, so there is nothing to compare: OC_LABELS is marked on
// each call, whatever the bitmap core answers.
BOOL CKluCoordinator::SetLabelInfo(int count, const sLabelInfo* table) {
  ChangeMask |= OC_LABELS;
  return KimInfoSetLabelInfo(count, table);
}

// The list must not be the pointer GetPluginPathList returned, because the vector behind it is
// cleared before the copy is made.
void CKluCoordinator::SetPluginPathList(const wchar_t* list) {
  pluginPathList.clear();
  if (list && *list) pluginPathList.assign(list, list + KdaUtilMultiStringLength(list) + 1);
  KbaSaveRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", GetPluginPathList(), 0);
}

// Replaces the whole list with every name enabled, so earlier SetFormatEnabled choices are lost.
// Even an empty list counts as built, which turns GetFormatEnabled's answer from -1 into 0.
void CKluCoordinator::SetFormatNames(const std::vector<std::wstring>& names) {
  formats.clear();
  for (const std::wstring& name : names) formats.emplace_back(name, 1);
  formatsBuilt = true;
}

// An unknown or null name answers 0, the same as a disabled format.
int CKluCoordinator::GetFormatEnabled(const wchar_t* name) const {
  if (!formatsBuilt) return -1;
  const auto found = std::find_if(formats.begin(), formats.end(), [name](const auto& f) { return name && f.first == name; });
  return found == formats.end() ? 0 : found->second;
}

// The result tells whether the name was found, not whether the value changed.
int CKluCoordinator::SetFormatEnabled(const wchar_t* name, int value) {
  const auto found = std::find_if(formats.begin(), formats.end(), [name](const auto& f) { return name && f.first == name; });
  if (found == formats.end()) return 0;
  OnChange(found->second, value, OC_FORMATS);
  return 1;
}

void CKluCoordinator::SetThumbSize(int width, int height) {
  width = std::clamp(width, 48, 320);
  height = std::clamp(height, 48, 320);
  // Compares the clamped sizes: asking for 400 when the width is already 320 marks nothing.
  if (width != nSizeX || height != nSizeY) ChangeMask |= OC_FOLDER_PREVIEWS | OC_THUMB_REBUILD;
  nSizeX = width;
  nSizeY = height;
}

void CKluCoordinator::SetCachePathEx(const wchar_t* value) {
  // Copied before strCachePathEx is assigned, so the argument may point into that string.
  const std::wstring path = value ? value : L"";
  // A path that differs only in case is still stored but does not mark OC_CACHE.
  if (lstrcmpiW(path.c_str(), strCachePathEx.c_str()) != 0) ChangeMask |= OC_CACHE;
  strCachePathEx = path;
}

void CKluCoordinator::SetCacheSize(int value) { OnChange(nCacheSize, std::clamp(value, 1000, 250000), OC_CACHE_SIZE); }

void CKluCoordinator::SetCacheFormat(int format, int compression) {
  // Any other format leaves the compression unchanged too.
  if (format != 0 && format != 90) return;
  if (format != nCacheFormat || compression != nCacheCompression) ChangeMask |= OC_CACHE_FORMAT;
  nCacheFormat = format;
  nCacheCompression = compression;
}

void CKluCoordinator::SetEditorScratchPath(const wchar_t* value) {
  if (value && *value) {
    strEditorScratchPath = value;
    return;
  }
  // POSIX paths have no short forms: the temporary folder is already its long form.
  wchar_t temp[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  // GetTempPathW answers 0 on failure and the needed size when the buffer is too small; either way
  // the scratch path becomes empty.
  strEditorScratchPath = length && length < MAX_PATH ? temp : L"";
}

void CKluCoordinator::SetEditorBkColor(COLORREF value) {
  // Replaced before the comparison, so setting 0x808080 twice marks a change at most once.
  if (value == 0x808080) value = 0x7B7B7B;
  OnChange(crEditorBkColor, value, OC_EDITOR_BKCOLOR);
}

namespace {

// The built-in crop lists (the language module's texts in the original; ours are these).
constexpr wchar_t kBuiltInSizes[] = L"640x480;800x600;1024x768;1280x960;1600x1200";
constexpr wchar_t kBuiltInAspects[] = L"1x1;4x3;3x2;16x9";

// Reads the numbers of a crop list text; nothing when one cannot be read.
template <typename T>
std::optional<std::vector<std::pair<T, T>>> ParseCropList(const wchar_t* text) {
  std::vector<std::pair<T, T>> pairs;
  const std::wstring whole = text ? text : L"";
  // A lone ";" is a deliberately empty list, while empty text yields nullopt and makes SetCropList
  // use the built-in list.
  if (whole == L";") return pairs;
  if (whole.empty()) return std::nullopt;
  std::vector<T> numbers;
  size_t start = 0;
  while (start <= whole.size()) {
    // All three separators are equal here, and pairs form by position alone: "4x3;3x2" gives 4, 3,
    // 3, 2 and then (4,3), (3,2). Without a further separator, end is the text's length, and the
    // step to end + 1 finishes the loop.
    const size_t end = std::min(whole.find_first_of(L";xX", start), whole.size());
    // Only the first 127 characters of a part are read; the next part still starts after the
    // separator.
    const std::wstring part = whole.substr(start, std::min<size_t>(end - start, 127));
    if (!part.empty()) {
      wchar_t* stop = nullptr;
      const double value = std::wcstod(part.c_str(), &stop);
      // One part without a leading number rejects the whole text, while trailing characters after
      // a number are ignored.
      if (stop == part.c_str()) return std::nullopt;
      // Integer lists reread the part as decimal digits, so "1e3" becomes 1 there but 1000 in a
      // float list.
      numbers.push_back(static_cast<T>(std::is_integral_v<T> ? std::wcstol(part.c_str(), nullptr, 10) : value));
    }
    start = end + 1;
  }
  // A last number without a partner is dropped: "4x3;5" gives only (4,3).
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) pairs.emplace_back(numbers[i], numbers[i + 1]);
  return pairs;
}

template <typename T>
BOOL SetCropList(std::vector<std::pair<T, T>>& list, const wchar_t* text, const wchar_t* built_in) {
  // Tests whether parsing succeeded, not whether pairs were found, so ";" does empty the list.
  if (auto parsed = ParseCropList<T>(text)) {
    list = std::move(*parsed);
    return TRUE;
  }
  auto fallback = ParseCropList<T>(built_in);
  // The list keeps its old content when neither text can be read.
  if (!fallback) return FALSE;
  list = std::move(*fallback);
  return TRUE;
}

template <typename T>
void CropListText(const std::vector<std::pair<T, T>>& list, const wchar_t* format, std::wstring& out) {
  out.clear();
  for (const auto& [a, b] : list) {
    if (!out.empty()) out += L";";
    out += kp::FormatW(format, a) + L"x" + kp::FormatW(format, b);
  }
  // An empty string would be read back as the built-in list; ";" keeps an empty list empty.
  if (out.empty()) out = L";";
}

}  // namespace

BOOL CKluCoordinator::SetCropFixedSize(const wchar_t* text) {
  // Marked without comparing, even when the text gives the same list.
  ChangeMask |= OC_CROP;
  return SetCropList(cropSizes, text, kBuiltInSizes);
}

BOOL CKluCoordinator::SetCropFixedAspect(const wchar_t* text) {
  ChangeMask |= OC_CROP;
  return SetCropList(cropAspects, text, kBuiltInAspects);
}

void CKluCoordinator::GetCropFixedSizeText(std::wstring& out) const { CropListText(cropSizes, L"%i", out); }

// With %g a ratio keeps six significant digits, so 1.7777778 is written as 1.77778 and reads back
// slightly different.
void CKluCoordinator::GetCropFixedAspectText(std::wstring& out) const { CropListText(cropAspects, L"%g", out); }

void CKluCoordinator::SetCertificateInfo(const BYTE* serial, DWORD length, const char* issuer) {
  // Cleared first so that a shorter serial leaves no bytes of the previous one behind it.
  std::fill(std::begin(certificateSerial), std::end(certificateSerial), BYTE{0});
  // A longer serial is cut to the array's size: a length of 24 is stored as 20.
  certificateSerialLength = std::min<DWORD>(length, sizeof certificateSerial);
  if (serial) std::copy_n(serial, certificateSerialLength, certificateSerial);
  strIssuer = issuer ? issuer : "";
}

// Each output may be null and is then skipped.
void CKluCoordinator::GetCertificateInfo(BYTE* serial, DWORD* length, std::string* issuer) const {
  if (serial) {
    // Clears all 24 bytes the caller must provide, although at most 20 are copied, so the bytes
    // past the serial are zero.
    std::fill_n(serial, 24, BYTE{0});
    std::copy_n(certificateSerial, certificateSerialLength, serial);
  }
  if (length) *length = certificateSerialLength;
  if (issuer) *issuer = strIssuer;
}
