// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of file names by their extension (camera RAW files, files that may carry EXIF data)
// and the names of the side files that belong to an image file.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "kba/kim/format_file_names.h"
#include "kba/kim/format_table.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"

namespace {

using namespace std::string_view_literals;

constexpr std::array kRawExtensions = {
    L".raw"sv, L".crw"sv, L".orf"sv, L".nef"sv, L".mrw"sv, L".cr2"sv, L".pef"sv, L".dng"sv,
    L".raf"sv, L".arw"sv, L".sr2"sv, L".srf"sv, L".kdc"sv, L".erf"sv, L".mef"sv, L".3fr"sv,
    L".x3f"sv, L".rw2"sv, L".nrw"sv, L".fff"sv, L".rwz"sv, L".rwl"sv, L".srw"sv};

// Formats whose EXIF data can be written back as well as read.
constexpr std::array kExifWritableExtensions = {L".jpg"sv, L".jpe"sv,  L".jps"sv, L".jpeg"sv,
                                                L".tif"sv, L".tiff"sv, L".thm"sv, L".wdp"sv,
                                                L".hdp"sv, L".jxr"sv,  L".png"sv};
// Formats whose EXIF data can only be read.
constexpr std::array kExifReadOnlyExtensions = {L".psd"sv, L".jp2"sv, L".psb"sv, L".bmp"sv, L".mpo"sv};

struct SideFile {
  std::wstring_view extension;
  bool append;  // added to the whole file name instead of replacing its extension
};

constexpr std::array<SideFile, 3> kSideFiles = {{{L".wav", false}, {L".xmp", false}, {L".exifbak", true}}};
// The XMP side-car belongs to camera RAW files only.
constexpr int kXmpSideFile = 1;

template <size_t N>
bool ExtensionIn(const wchar_t* path, const std::array<std::wstring_view, N>& extensions) {
  if (!path) return false;
  const std::wstring_view name(path);
  const size_t dot = KimFindExtension(name);
  if (dot == std::wstring_view::npos) return false;
  const std::wstring_view extension = name.substr(dot);
  return std::any_of(extensions.begin(), extensions.end(),
                     [extension](std::wstring_view wanted) { return KimEqualsLowered(extension, wanted); });
}

bool IsRawName(const wchar_t* path) { return ExtensionIn(path, kRawExtensions); }

// The path up to its extension's dot, or the whole path when it has no extension.
std::wstring_view PathWithoutExtension(std::wstring_view path) { return path.substr(0, KimFindExtension(path)); }

std::wstring SideFileName(std::wstring_view path, const SideFile& side_file) {
  std::wstring name(side_file.append ? path : PathWithoutExtension(path));
  name += side_file.extension;
  return name;
}

}  // namespace

int IsDigitalCameraRaw(UINT format_id) {
  switch (format_id) {
    case kKimFormatRAW:
    case kKimFormatDNG:
    case kKimFormatCRW:
    case kKimFormatRAF:
    case kKimFormatX3F:
    case kKimFormatRWZ:
      return 1;
    default:
      return 0;
  }
}

int IsDigitalCameraRawByName(const wchar_t* path) { return IsRawName(path) ? 1 : 0; }

int IsExifCompatibleByNameForRead(const wchar_t* path) {
  return ExtensionIn(path, kExifWritableExtensions) || ExtensionIn(path, kExifReadOnlyExtensions) || IsRawName(path);
}

bool KimIsExifWritableByName(const wchar_t* path, bool readFromXmp) {
  return ExtensionIn(path, kExifWritableExtensions) || (readFromXmp && IsRawName(path));
}

int IsExifCompatibleByNameForReadAndWrite(const wchar_t* path) {
  return KimIsExifWritableByName(path, KimGetReadFromAdobeXMP() != 0) ? 1 : 0;
}

int KimCanHaveExternalXMP(const wchar_t* path) { return IsDigitalCameraRawByName(path); }

int KimGetSupportFileName(int index, const wchar_t* path, wchar_t* buffer, int length) {
  if (!buffer || length <= 0) return 0;
  std::memset(buffer, 0, static_cast<size_t>(length) * sizeof(wchar_t));
  if (!path || index < 0 || index >= static_cast<int>(kSideFiles.size())) return 0;
  if (index == kXmpSideFile && !IsRawName(path)) ++index;
  // The room asked for is the whole path, the side file's extension and the terminator.
  const std::wstring_view whole_path(path);
  const SideFile& side_file = kSideFiles[static_cast<size_t>(index)];
  if (whole_path.size() + side_file.extension.size() + 1 > static_cast<size_t>(length)) return 0;
  const std::wstring name = SideFileName(whole_path, side_file);
  std::copy(name.begin(), name.end(), buffer);
  const int next = index + 1;
  return next < static_cast<int>(kSideFiles.size()) ? next : 0;
}
