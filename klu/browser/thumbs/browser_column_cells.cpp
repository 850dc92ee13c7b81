// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the details cells: what each kind of column shows of an item.
#include <cwchar>
#include <cwctype>
#include <string>

#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/strings.h"
#include "kba/text_templates.h"
#include "klu/browser/frame/item_file_path.h"
#include "klu/browser/thumbs/browser_columns.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace {

// Turns an item and a column definition into the text of one details cell. GetCellText checks its
// arguments and passes the column's definition to CellText, whose switch on the kind picks one
// reader. The readers give an empty text when the item cannot supply the value, so a failed read
// and a missing value look the same in the cell. Only the search hit column can report that its
// answer is still pending, and its text may carry highlight tags.
constexpr size_t kCellCharacters = 260;
// Room for 260 two-byte characters, as many as the cell text itself holds.
constexpr uint32_t kValueBytes = 520;
// The item's own value with the search words that matched it, a list of texts.
constexpr uint32_t kDetailFoundWords = 177;
constexpr uint32_t kFoundWordsBytes = 512;
constexpr int32_t kOwnValueMode = 1;

std::wstring MetadataText(IKdaItem* item, const SBrowserColumnDef& def) {
  unsigned char value[kValueBytes] = {};
  InfoItemDetails details{};
  details.id = static_cast<uint32_t>(def.infoId);
  details.size = kValueBytes;
  details.flags = def.detailsFlags;
  // Only S_OK counts; another success code such as S_FALSE also leaves the cell empty.
  if (item->GetDetailValue(value, &details) != S_OK) return {};
  wchar_t text[kCellCharacters] = {};
  KimInfoGetDetailsAsStringW(&details, value, text, static_cast<int>(kCellCharacters), L',');
  return text;
}

// The metadata text with the item's search hits between "<h>" and "</h>".
std::wstring MarkedMetadataText(IKdaItem* item, const SBrowserColumnDef& def, BOOL* pending) {
  std::wstring text = MetadataText(item, def);
  wchar_t tokens[kFoundWordsBytes / sizeof(wchar_t)] = {};
  InfoItemDetails details{};
  details.id = kDetailFoundWords;
  details.size = kFoundWordsBytes;
  const HRESULT answer = item->GetOwnDetailValue(tokens, &details, kOwnValueMode);
  // The flag is only ever set, never cleared, so the caller has to start it at FALSE. The unmarked
  // text is still returned and can be shown meanwhile.
  if (answer == E_PENDING && pending) *pending = TRUE;
  if (answer != S_OK || tokens[0] == L'\0' || text.empty()) return text;
  wchar_t marked[kCellCharacters] = {};
  // The copy stops one character short of the zero-filled buffer, so even a text that is cut stays
  // terminated.
  wcsncpy(marked, text.c_str(), kCellCharacters - 1);
  Kda::DoHighliteTokens(marked, kCellCharacters, tokens, L"<h>", L"</h>");
  return marked;
}

// Takes the getter as a member pointer, so the display name and the type name share the buffer and
// the failure handling.
std::wstring ItemString(IKdaItem* item, HRESULT (IKdaItem::*read)(wchar_t*, size_t)) {
  wchar_t text[kCellCharacters] = {};
  if (FAILED((item->*read)(text, kCellCharacters))) return {};
  return text;
}

std::wstring SizeText(int64_t bytes) {
  wchar_t text[kCellCharacters] = {};
  Kba::GenerateFileSizeTextW(bytes, text, static_cast<int>(kCellCharacters), 1, Kba::FileSizeBytes, 0, nullptr);
  return text;
}

std::wstring FileSizeText(IKdaItem* item) {
  uint32_t low = 0, high = 0;
  if (FAILED(item->GetFileSize(&low, &high))) return {};
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 0 give 4294967296 bytes.
  return SizeText(static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low));
}

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// The extension of the file's own name in upper case; empty when its name has no dot.
std::wstring ExtensionText(IKdaItem* item) {
  const std::wstring path = FilePathOf(item);
  const size_t dot = path.rfind(L'.');
  const size_t separator = LastSeparator(path);
  // A dot before the last separator belongs to a folder: in "C:\a.b\c" the dot is at 4 and the
  // separator at 6, so there is no extension.
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) return {};
  std::wstring extension = path.substr(dot + 1);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towupper(c));
  return extension;
}

// The folder of the file with its trailing separator.
std::wstring FolderText(IKdaItem* item) {
  const std::wstring path = FilePathOf(item);
  const size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// The local short date and the time without seconds; empty for a zero time.
std::wstring TimeText(IKdaItem* item, bool modified) {
  FILETIME times[2] = {};
  if (FAILED(item->GetFileTimes(&times[0], &times[1]))) return {};
  const FILETIME& time = times[modified ? 1 : 0];
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return {};
  FILETIME local{};
  SYSTEMTIME parts{};
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts)) return {};
  wchar_t date[kCellCharacters] = {}, clock[kCellCharacters] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, date, static_cast<int>(kCellCharacters));
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &parts, nullptr, clock, static_cast<int>(kCellCharacters));
  return std::wstring(date) + L" " + clock;
}

struct ImageSize {
  int32_t width = 0, height = 0, bitsPerPixel = 0;
};

// The size of a picture item (image types 1 and 3) with all three values known.
bool ReadImageSize(IKdaItem* item, ImageSize* size) {
  int32_t type = 0;
  uint32_t previewFlags = 0;
  // The fields may already be filled when the function returns false, so callers must go by the
  // result and not by the values.
  if (FAILED(item->GetImageInfo(&type, &size->width, &size->height, &size->bitsPerPixel, &previewFlags))) return false;
  return (type == 1 || type == 3) && size->width != 0 && size->height != 0 && size->bitsPerPixel != 0;
}

// A 4000 by 3000 picture with 24 bits per pixel reads "4000 x 3000 x 24".
std::wstring DimensionsText(IKdaItem* item) {
  ImageSize size;
  if (!ReadImageSize(item, &size)) return {};
  return std::to_wstring(size.width) + L" x " + std::to_wstring(size.height) + L" x " +
         std::to_wstring(size.bitsPerPixel);
}

std::wstring MemorySizeText(IKdaItem* item) {
  ImageSize size;
  if (!ReadImageSize(item, &size)) return {};
  // The scan line size is widened to 64 bits before the multiplication: 40000 lines of 120000
  // bytes make 4800000000, more than 32 bits hold.
  return SizeText(static_cast<int64_t>(KIMCalcScanBytes(size.width, size.bitsPerPixel)) * size.height);
}

std::wstring CellText(IKdaItem* item, const SBrowserColumnDef& def, BOOL* pending) {
  switch (def.kind) {
    case kColumnMetadata:
      return MetadataText(item, def);
    case kColumnMetadataHits:
      return MarkedMetadataText(item, def, pending);
    case kColumnDisplayName:
      return ItemString(item, &IKdaItem::GetDisplayName);
    case kColumnFileSize:
      return FileSizeText(item);
    case kColumnExtension:
      return ExtensionText(item);
    case kColumnTypeName:
      return ItemString(item, &IKdaItem::GetTypeName);
    case kColumnCreated:
    case kColumnModified:
      return TimeText(item, def.kind == kColumnModified);
    case kColumnDimensions:
      return DimensionsText(item);
    case kColumnMemorySize:
      return MemorySizeText(item);
    case kColumnFolder:
      return FolderText(item);
    default:
      return {};
  }
}

}  // namespace

// FALSE means only that the arguments were unusable. An item without the value, or a column of
// unknown kind, gives TRUE with an empty text.
BOOL CKluBrowserColumnArray::GetCellText(int position, IKdaItem* item, std::wstring* text, BOOL* pending) const {
  if (position < 0 || position >= GetCount() || !item || !text) return FALSE;
  *text = CellText(item, *(*this)[position].def, pending);
  return TRUE;
}

// Tells for which columns the text from GetCellText may contain "<h>" and "</h>" tags that have to
// be interpreted instead of shown.
BOOL CKluBrowserColumnArray::IsHighlightColumn(int position) const {
  return position >= 0 && position < GetCount() && (*this)[position].def->kind == kColumnMetadataHits;
}
