// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/icm_profiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "kba/kim/icc_profile_header.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/icm/icm_settings.h"
#include "kba/kim/icm/icm_templates.h"
#include "kba/media/util.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/file_bytes.h"
#include "kba/res/resource_ids.h"
#include "kba/runtime/library_frame.h"
#include "kba/strings.h"
#include "platform/win/global_memory.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Loads, opens, copies, compares and names ICC profiles held in files or in memory. Where profile
// bytes come with a size, 0 or less makes KimICMEffectiveSize take the length from the profile's
// own header; that needs at least five readable bytes, which KimICMLoadProfile ensures for what it
// returns. Returned profiles and texts are new arrays that the caller frees with delete[], and
// null stands for failure. The sRGB and Adobe RGB getters try several sources in turn until one
// gives a profile.
constexpr size_t kHeaderSize = 128;
constexpr size_t kDescriptionOffset = 12;

BYTE* NewCopy(const std::vector<BYTE>& bytes) {
  auto* copy = new (std::nothrow) BYTE[bytes.size()];
  if (copy) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

// The text of a 'desc' element: the ASCII text of a text-description value or the first
// record of a multi-localised one (UTF-16BE, the form of version 4 profiles).
std::wstring DescriptionFromElement(const BYTE* tag, uint32_t size) {
  // The type, four reserved bytes and a length fill bytes 0 to 11, and the text starts at 12. The
  // length field is not used: strnlen stops at the terminator or at the element's end.
  if (size > kDescriptionOffset && std::memcmp(tag, "desc", 4) == 0) {
    const char* text = reinterpret_cast<const char*>(tag + kDescriptionOffset);
    return kp::Utf8ToWide(std::string_view(text, strnlen(text, size - kDescriptionOffset)));
  }
  if (size >= 28 && std::memcmp(tag, "mluc", 4) == 0 && ExifGet32(tag + 8, true) > 0) {
    // The first record follows a 16-byte head: language and country at 16, the text's length in
    // bytes at 20 and its offset from the element's start at 24. That is why at least 28 bytes are
    // required.
    const uint32_t length = ExifGet32(tag + 20, true);
    const uint32_t offset = ExifGet32(tag + 24, true);
    // Subtracts because offset + length could wrap round in 32 bits. With size 100, offset 90 and
    // length 20, 20 is more than the 10 bytes left and the text is refused.
    if (offset > size || length > size - offset) return {};
    std::u16string text;
    // An odd last byte is dropped, so a length of 5 gives two characters.
    for (uint32_t i = 0; i + 1 < length; i += 2) {
      text.push_back(static_cast<char16_t>(tag[offset + i] << 8 | tag[offset + i + 1]));
    }
    return kp::Utf16ToWide(text.substr(0, text.find(u'\0')));
  }
  return {};
}

wchar_t* NewText(const std::wstring& text) {
  auto* copy = new (std::nothrow) wchar_t[text.size() + 1];
  if (copy) std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
  return copy;
}

// The description of an opened profile: null when the element cannot be read, an empty
// text when it holds none.
std::unique_ptr<std::wstring> Description(HPROFILE profile) {
  DWORD size = 0;
  // Without a buffer this call just fetches the element's size; 0 means there is no description to
  // read.
  GetColorProfileElement(profile, kIccTagDescription, 0, &size, nullptr, nullptr);
  if (size == 0) return nullptr;
  std::vector<BYTE> element(size);
  if (!GetColorProfileElement(profile, kIccTagDescription, 0, &size, element.data(), nullptr)) return nullptr;
  return std::make_unique<std::wstring>(DescriptionFromElement(element.data(), size));
}

HPROFILE OpenPath(const wchar_t* path) {
  PROFILE profile{PROFILE_FILENAME, const_cast<wchar_t*>(path), static_cast<DWORD>((wcslen(path) + 1) * 2)};
  return OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ_PROFILE, OPEN_EXISTING_PROFILE);
}

bool HasCdmpExtension(const std::wstring& path) {
  // A dot in a folder name is no extension: in "a.b/c" the dot comes before the slash.
  const size_t slash = path.rfind(L'/');
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
  return kp::EqualsNoCase(std::wstring_view(path).substr(dot), L".cdmp");
}

// The first of two names in the colour folder that exists, loaded.
BYTE* LoadFromColorFolder(const wchar_t* first, const wchar_t* second, int& size) {
  const std::wstring folder = KimICMColorFolder() + L"/";
  std::wstring path = folder + first;
  // The second name is used when the first does not exist, not when it fails to load.
  if (!KdaUtilFileExistsW(path.c_str())) path = folder + second;
  return KdaUtilFileExistsW(path.c_str()) ? KimICMLoadProfile(path.c_str(), size) : nullptr;
}

// The profile that the platform makes from a logical colour space, copied; null when none.
BYTE* ProfileFromTemplate(const LOGCOLORSPACEW& space, int& size) {
  BYTE* made = nullptr;
  if (!CreateProfileFromLogColorSpaceW(&space, &made)) return nullptr;
  size = static_cast<int>(KimICMGetProfileSize(made));
  // The platform's buffer is freed with GlobalFree, but callers use delete[], so they get a copy.
  BYTE* copy = KimICMCopyProfile(made, size);
  GlobalFree(made);
  if (!copy) size = 0;
  return copy;
}

}  // namespace

bool KimICMIsXmlProfile(const BYTE* data, size_t size) {
  return size >= 5 && kp::EqualsNoCase(kp::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), 5)),
                                       L"<?xml");
}

// A positive size is taken as given, without a look at the header. An XML profile without a size
// yields 0, which the open and copy functions refuse.
int KimICMEffectiveSize(const BYTE* profile, int size) {
  if (!profile) return 0;
  return size > 0 ? size : static_cast<int>(KimICMGetProfileSize(profile));
}

HPROFILE KimICMOpenProfile(const BYTE* profile, int size) {
  size = KimICMEffectiveSize(profile, size);
  if (size <= 0) return nullptr;
  PROFILE memory{PROFILE_MEMBUFFER, const_cast<BYTE*>(profile), static_cast<DWORD>(size)};
  return OpenColorProfileW(&memory, PROFILE_READ, FILE_SHARE_READ_PROFILE, OPEN_EXISTING_PROFILE);
}

// Null matches nothing, not even another null, so callers handle missing profiles themselves.
// Sizes are settled first, which lets a size of 0 match a stated one and keeps memcmp from
// comparing profiles of different lengths.
bool KimICMSameProfile(const BYTE* a, int a_size, const BYTE* b, int b_size) {
  if (!a || !b) return false;
  a_size = KimICMEffectiveSize(a, a_size);
  b_size = KimICMEffectiveSize(b, b_size);
  return a_size == b_size && std::memcmp(a, b, a_size) == 0;
}

BYTE* KimICMCopyProfile(const BYTE* profile, int size) {
  size = KimICMEffectiveSize(profile, size);
  if (size <= 0) return nullptr;
  auto* copy = new (std::nothrow) BYTE[size];
  if (copy) std::memcpy(copy, profile, size);
  return copy;
}

wchar_t* KimICMResourceText(UINT id) {
  std::wstring text;
  Kba::LoadStringExW(KbaGetResourceModule(), id, text);
  return text.empty() ? nullptr : NewText(text);
}

// Returns the file's bytes if their count equals the length in the header, so a truncated file or
// one with extra bytes gives null and size 0.
BYTE* KimICMLoadProfile(const wchar_t* path, int& size) {
  size = 0;
  if (!path || !*path || !KdaUtilFileExistsW(path)) return nullptr;
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes) || bytes.empty()) return nullptr;
  if (KimICMIsXmlProfile(bytes.data(), bytes.size())) {
    // A WCS profile becomes ICC only through the platform's converter, which is bound at
    // run time; where it is missing the file yields no profile.
    HMODULE library = LoadLibraryW(L"mscms.dll");
    const bool converter = library && GetProcAddress(library, "WcsCreateIccProfile");
    if (library) FreeLibrary(library);
    if (!converter) return nullptr;
  }
  // A loaded profile is later read without its length (its size field and the XML mark, five
  // bytes), so a shorter file is no profile; an ICC profile states its own length.
  if (bytes.size() < 5 || KimIccProfileHeaderSize(bytes.data()) != bytes.size()) return nullptr;
  BYTE* profile = NewCopy(bytes);
  if (profile) size = static_cast<int>(bytes.size());
  return profile;
}

int KimICMIsColorProfile(const wchar_t* path) {
  if (!path || !KdaUtilFileExistsW(path)) return 0;
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary | std::ios::ate);
  if (!file) return 0;
  const auto length = static_cast<uint32_t>(file.tellg());
  file.seekg(0);
  BYTE first[4] = {};
  const uint32_t header_size = file.read(reinterpret_cast<char*>(first), 4) ? KimIccProfileHeaderSize(first) : 0;
  if (header_size == length) return 1;
  return HasCdmpExtension(path) ? 1 : 0;
}

// XML text has no size field, so it answers 0 instead of having its first characters read as a
// number. The pointer must have five readable bytes.
DWORD KimICMGetProfileSize(const BYTE* profile) {
  if (!profile || KimICMIsXmlProfile(profile, 5)) return 0;
  return KimIccProfileHeaderSize(profile);
}

BYTE* KimICMDuplicateProfile(const BYTE* profile) {
  return profile ? KimICMCopyProfile(profile, 0) : nullptr;
}

// The caller provides 128 bytes. They are cleared first, so they are all zero when the file cannot
// be opened.
int KimICMGetProfileHeader(const wchar_t* path, BYTE* header) {
  if (!path || !header) return 0;
  std::memset(header, 0, kHeaderSize);
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  if (!file) return 0;
  return file.read(reinterpret_cast<char*>(header), kHeaderSize) ? 1 : 0;
}

DWORD KimICMGetProfileClass(const wchar_t* path) {
  BYTE header[kHeaderSize];
  // Bytes 12 to 15 hold the class as a big-endian signature; 'mntr' reads as 0x6D6E7472.
  return KimICMGetProfileHeader(path, header) ? ExifGet32(header + 12, true) : 0;
}

DWORD KimICMGetProfileDataColorSpace(const BYTE* profile) {
  HPROFILE handle = KimICMOpenProfile(profile, 0);
  if (!handle) return 0;
  PROFILEHEADER header{};
  const DWORD space = GetColorProfileHeader(handle, &header) ? header.phDataColorSpace : 0;
  CloseColorProfile(handle);
  return space;
}

wchar_t* KimICMGetProfileName(const wchar_t* path) {
  if (!path) return nullptr;
  HPROFILE profile = OpenPath(path);
  if (!profile) return nullptr;
  const std::unique_ptr<std::wstring> text = Description(profile);
  CloseColorProfile(profile);
  return text && !text->empty() ? NewText(*text) : nullptr;
}

// Unlike the overload for a path, an unreadable description gives the resource text for unnamed
// profiles; an empty one still gives null.
wchar_t* KimICMGetProfileName(const BYTE* profile, int size) {
  HPROFILE handle = KimICMOpenProfile(profile, size);
  if (!handle) return nullptr;
  const std::unique_ptr<std::wstring> text = Description(handle);
  CloseColorProfile(handle);
  if (!text) return KimICMResourceText(IDS_ICM_UNNAMED_PROFILE);
  return text->empty() ? nullptr : NewText(*text);
}

// Tries the system's standard profile, then two file names in the colour folder, then the built-in
// one, and last a profile made from a logical colour space. A failed load falls through to the
// next source.
BYTE* KimICMGetProfilesRGB(int& size) {
  size = 0;
  DWORD bytes = 0;
  GetStandardColorSpaceProfileW(nullptr, kStandardSRGB, nullptr, &bytes);
  if (bytes > 0) {
    std::vector<wchar_t> path(bytes / 2 + 1, L'\0');
    if (GetStandardColorSpaceProfileW(nullptr, kStandardSRGB, path.data(), &bytes) && !HasCdmpExtension(path.data())) {
      if (BYTE* profile = KimICMLoadProfile(path.data(), size)) return profile;
    }
  }
  if (BYTE* profile = LoadFromColorFolder(L"sRGB Color Space Profile.ICC", L"sRGB Color Space Profile.icm", size)) {
    return profile;
  }
  if (BYTE* profile = KimICMGetBuiltInSRGBProfileData(size)) return profile;
  LOGCOLORSPACEW space{};
  KimICMFillSRGBLogColorSpace(space);
  BYTE* profile = ProfileFromTemplate(space, size);
  size = 0;
  return profile;
}

BYTE* KimICMGetProfileAdobeRGB(int& size) {
  size = 0;
  // A file in the colour folder takes precedence over a profile made from the template or the
  // built-in one.
  if (BYTE* profile = LoadFromColorFolder(L"AdobeRGB1998.ICC", L"AdobeRGB1998.icm", size)) return profile;
  LOGCOLORSPACEW space{};
  KimICMFillAdobeRGBLogColorSpace(space);
  // The template holds the primaries' chromaticities where XYZ end points belong; a profile
  // made from it whose white is not D50 describes no real space, so the standard one is built.
  if (KimICMEndPointsMeetD50(space)) return ProfileFromTemplate(space, size);
  return KimICMGetBuiltInAdobeRGBProfileData(size);
}
