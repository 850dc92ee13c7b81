// SPDX-License-Identifier: GPL-3.0-or-later
// Image colour management: ICC profiles opened from memory or files, colour transforms
// between them and the translation of pixel rows, the colour folder, the standard sRGB
// profile, the monitor profile of a device context and printer profile associations.
// Built over Little CMS 2. Pixel formats (BMFORMAT) keep the byte order their names give
// in memory: BM_RGBTRIPLETS is blue, green, red (an RGBTRIPLE), BM_BGRTRIPLETS red, green,
// blue; BM_CMYKQUADS is the 32-bit value CMYK, so K, Y, M, C in memory, and BM_KYMCQUADS
// C, M, Y, K in memory. Lab uses the 8-bit ICC encoding (L 0-255, a and b offset by 128)
// and the 16-bit ICC version 2 encoding (L 0-0xFF00, a and b offset by 0x8000).
#pragma once

#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct KpColorProfile;
struct KpColorTransform;
using HPROFILE = KpColorProfile*;
using HTRANSFORM = KpColorTransform*;

// PROFILE.dwType
constexpr DWORD PROFILE_FILENAME = 1;
constexpr DWORD PROFILE_MEMBUFFER = 2;
// Access, sharing and creation modes of OpenColorProfileW (only reading is served).
constexpr DWORD PROFILE_READ = 1;
constexpr DWORD PROFILE_READWRITE = 2;
constexpr DWORD FILE_SHARE_READ_PROFILE = 1;
constexpr DWORD OPEN_EXISTING_PROFILE = 3;

struct PROFILE {
  DWORD dwType;
  PVOID pProfileData;  // a path (wide text) or the profile bytes
  DWORD cbDataSize;    // bytes, a path's terminator included
};

// The ICC header with its numbers in the machine's byte order.
struct PROFILEHEADER {
  DWORD phSize;
  DWORD phCMMType;
  DWORD phVersion;
  DWORD phClass;
  DWORD phDataColorSpace;
  DWORD phConnectionSpace;
  DWORD phDateTime[3];
  DWORD phSignature;
  DWORD phPlatform;
  DWORD phProfileFlags;
  DWORD phManufacturer;
  DWORD phModel;
  DWORD phAttributes[2];
  DWORD phRenderingIntent;
  CIEXYZ phIlluminant;
  DWORD phCreator;
  BYTE phReserved[44];
};
static_assert(sizeof(PROFILEHEADER) == 128);

constexpr LONG LCS_SIGNATURE = 0x50534F43;  // 'PSOC'
constexpr int MAX_PATH_ICM = 260;

// In memory lcsFilename is wide text of 260 characters; lcsSize keeps the Windows value 588.
struct LOGCOLORSPACEW {
  DWORD lcsSignature;
  DWORD lcsVersion;
  DWORD lcsSize;
  LCSCSTYPE lcsCSType;
  LCSGAMUTMATCH lcsIntent;
  CIEXYZTRIPLE lcsEndpoints;
  DWORD lcsGammaRed;
  DWORD lcsGammaGreen;
  DWORD lcsGammaBlue;
  WCHAR lcsFilename[MAX_PATH_ICM];
};
constexpr DWORD kLogColorSpaceWindowsSize = 588;

using BMFORMAT = DWORD;
constexpr BMFORMAT BM_x555RGB = 0x0000;
constexpr BMFORMAT BM_RGBTRIPLETS = 0x0002;
constexpr BMFORMAT BM_BGRTRIPLETS = 0x0004;
constexpr BMFORMAT BM_xRGBQUADS = 0x0008;
constexpr BMFORMAT BM_16b_RGB = 0x000A;
constexpr BMFORMAT BM_CMYKQUADS = 0x0020;
constexpr BMFORMAT BM_GRAY = 0x0209;
constexpr BMFORMAT BM_LabTRIPLETS = 0x0203;
constexpr BMFORMAT BM_KYMCQUADS = 0x0305;
constexpr BMFORMAT BM_16b_Lab = 0x0503;
constexpr BMFORMAT BM_16b_GRAY = 0x0505;

// Transform flags.
constexpr DWORD PROOF_MODE = 0x00000001;
constexpr DWORD NORMAL_MODE = 0x00000002;
constexpr DWORD BEST_MODE = 0x00000003;
constexpr DWORD USE_RELATIVE_COLORIMETRIC = 0x00020000;

// Standard colour spaces of GetStandardColorSpaceProfileW.
constexpr DWORD kStandardSRGB = 0x73524742;  // LCS_sRGB

// Header signatures (big-endian four-character codes read as numbers).
constexpr DWORD kIccTagDescription = 0x64657363;  // 'desc'

using PBMCALLBACKFN = BOOL (*)(ULONG done, ULONG total, ULONG_PTR data);

// Opens a profile from memory (the bytes are copied) or from a file. Null when it is not a
// valid ICC profile or the access asks for writing.
extern "C" KPLATFORM_API HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD access, DWORD share,
                                                    DWORD creation);
extern "C" KPLATFORM_API BOOL CloseColorProfile(HPROFILE profile);
extern "C" KPLATFORM_API BOOL GetColorProfileHeader(HPROFILE profile, PROFILEHEADER* header);
// The raw bytes of a tag from `offset` on. *size is the buffer's capacity on entry and the
// tag's size on return; a missing tag or a buffer too small (or null) gives FALSE.
extern "C" KPLATFORM_API BOOL GetColorProfileElement(HPROFILE profile, DWORD tag, DWORD offset, DWORD* size,
                                                     PVOID buffer, BOOL* reference);
// The profile's bytes; with a null or too small buffer FALSE and the size needed.
extern "C" KPLATFORM_API BOOL GetColorProfileFromHandle(HPROFILE profile, BYTE* buffer, DWORD* size);
// An ICC profile made from a logical colour space, in a block of GlobalAlloc (the caller
// frees it with GlobalFree): sRGB for LCS_sRGB; otherwise a display profile whose colorants
// are the end points and whose curves are the gammas (16.16 fixed point).
extern "C" KPLATFORM_API BOOL CreateProfileFromLogColorSpaceW(const LOGCOLORSPACEW* colorSpace, BYTE** buffer);

// A transform from a logical colour space (sRGB, calibrated RGB from its end points and
// gammas, or the profile file it names) to the destination profile, optionally simulating
// a target device. The pixel formats are chosen per TranslateBitmapBits call. One
// transform may be used by several threads at once.
extern "C" KPLATFORM_API HTRANSFORM CreateColorTransformW(const LOGCOLORSPACEW* source, HPROFILE destination,
                                                          HPROFILE target, DWORD flags);
extern "C" KPLATFORM_API BOOL DeleteColorTransform(HTRANSFORM transform);
// Strides of 0 mean rows padded to 4 bytes. The callback, when given, hears each row and
// stops the translation by answering FALSE.
extern "C" KPLATFORM_API BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID source, BMFORMAT sourceFormat,
                                                  DWORD width, DWORD height, DWORD sourceStride, PVOID destination,
                                                  BMFORMAT destinationFormat, DWORD destinationStride,
                                                  PBMCALLBACKFN callback, ULONG_PTR data);

// The colour folder: $XDG_DATA_HOME/icc (default ~/.local/share/icc). *size is the buffer's
// capacity in bytes on entry and the text's size in bytes (UTF-16, terminator included) on
// return. FALSE when the buffer is too small.
extern "C" KPLATFORM_API BOOL GetColorDirectoryW(LPCWSTR machine, LPWSTR buffer, DWORD* size);
// The path of the standard sRGB profile file; FALSE when no such file exists (the colour
// folder's "sRGB.icc", then the system folders). Sizes as GetColorDirectoryW.
extern "C" KPLATFORM_API BOOL GetStandardColorSpaceProfileW(LPCWSTR machine, DWORD colorSpace, LPWSTR buffer,
                                                            DWORD* size);
// The path of the profile SetICMProfileW selected into the device context, else of the monitor
// it shows on, as the host reports it; *size is the buffer's capacity in characters on entry and the length needed
// (terminator included) on return. FALSE when the host knows no profile.
extern "C" KPLATFORM_API BOOL GetICMProfileW(HDC dc, DWORD* size, LPWSTR buffer);
// Copies the profile into the colour folder.
extern "C" KPLATFORM_API BOOL InstallColorProfileW(LPCWSTR machine, LPCWSTR profile);
// Printer profile associations, kept in the registry by device name.
extern "C" KPLATFORM_API BOOL AssociateColorProfileWithDeviceW(LPCWSTR machine, LPCWSTR profile,
                                                               LPCWSTR device);
extern "C" KPLATFORM_API BOOL DisassociateColorProfileFromDeviceW(LPCWSTR machine, LPCWSTR profile,
                                                                  LPCWSTR device);

namespace kp {

// The host's answer to "which profile file belongs to the monitor showing this device
// context": a path, or empty for none. Hosts install it; without one there is none.
using MonitorProfileSource = std::wstring (*)(HDC dc);
KPLATFORM_API void SetMonitorProfileSource(MonitorProfileSource source);
// The profile associated with a device by AssociateColorProfileWithDeviceW, or empty.
KPLATFORM_API std::wstring AssociatedDeviceProfile(std::wstring_view device);

}  // namespace kp
