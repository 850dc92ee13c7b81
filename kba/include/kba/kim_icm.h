// SPDX-License-Identifier: GPL-3.0-or-later
// Colour management of the bitmap core: the process-wide settings with their profile roles,
// profile files and bytes, the colour fields of an image, transforms and conversions
// between profiles, and the Lab, CMYK and grey conversions that the codecs use.
//
// A profile is passed as ICC bytes and an int size; a size of 0 means "read it from the
// profile's header". Profiles and texts that the library hands to the caller are
// new[] arrays, released with delete[] (a profile may be handed on to an image, which takes
// new[] buffers over). Every operation answers by its result alone and sets no last error.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/icm/icm.h"

class CExifData;

// Colour-space codes of an image.
constexpr DWORD KIM_ICM_NOT_SET = 0;
constexpr DWORD KIM_ICM_SRGB = 1;       // no profile; the pixels count as sRGB
constexpr DWORD KIM_ICM_EMBEDDED = 2;   // an embedded ICC profile describes the pixels
constexpr DWORD KIM_ICM_YCC = 3;
constexpr DWORD KIM_ICM_CONVERTED = 4;  // converted back to RGB from YCbCr, no profile
constexpr DWORD KIM_ICM_YCBCR = 5;

// Target spaces of the conversions.
constexpr DWORD KIM_ICM_TARGET_SRGB = 0;
constexpr DWORD KIM_ICM_TARGET_WORKING = 1;
constexpr DWORD KIM_ICM_TARGET_MONITOR = 2;
constexpr DWORD KIM_ICM_TARGET_PRINTER = 3;
constexpr DWORD KIM_ICM_TARGET_PROOF = 7;

// ---- Settings ----
extern "C" KBA_API int KimICMGetUseICM();
extern "C" KBA_API int KimICMSetUseICM(int use);
extern "C" KBA_API int KimICMGetUsePIM();
extern "C" KBA_API int KimICMSetUsePIM(int use);
extern "C" KBA_API int KimICMGetConvertToWorkingSpace();
extern "C" KBA_API int KimICMConvertImageToWorkingSpace();
extern "C" KBA_API int KimICMSetConvertToWorkingSpace(int convert);
extern "C" KBA_API DWORD KimICMGetIntent();
// Accepts 1, 2, 4 or 8 and answers the previous intent; any other value answers 0.
extern "C" KBA_API DWORD KimICMSetIntent(DWORD intent);

// Path getters answer the role's own buffer; setters keep at most 258 characters and drop
// the role's cached profile (0 for a null path). Data getters load the role's profile on
// first use and keep it, owned by the library; null and size 0 when the path names none.
extern "C" KBA_API const wchar_t* KimICMGetWorkingProfilePath();
extern "C" KBA_API int KimICMSetWorkingProfilePath(const wchar_t* path);
extern "C" KBA_API const wchar_t* KimICMGetMonitorProfilePath();
extern "C" KBA_API int KimICMSetMonitorProfilePath(const wchar_t* path);
extern "C" KBA_API const wchar_t* KimICMGetPrinterProfilePath();
extern "C" KBA_API int KimICMSetPrinterProfilePath(const wchar_t* path);
extern "C" KBA_API const wchar_t* KimICMGetCMYKInProfilePath();
extern "C" KBA_API int KimICMSetCMYKInProfilePath(const wchar_t* path);
extern "C" KBA_API const wchar_t* KimICMGetCMYKOutProfilePath();
extern "C" KBA_API int KimICMSetCMYKOutProfilePath(const wchar_t* path);
extern "C" KBA_API const wchar_t* KimICMGetScannerProfilePath();
extern "C" KBA_API int KimICMSetScannerProfilePath(const wchar_t* path);
extern "C" KBA_API const wchar_t* KimICMGetCameraProfilePath();
extern "C" KBA_API int KimICMSetCameraProfilePath(const wchar_t* path);
KBA_API BYTE* KimICMGetWorkingProfile(int& size);
KBA_API BYTE* KimICMGetMonitorProfile(int& size);
KBA_API BYTE* KimICMGetPrinterProfile(int& size);
KBA_API BYTE* KimICMGetCMYKInProfile(int& size);
KBA_API BYTE* KimICMGetCMYKOutProfile(int& size);
KBA_API BYTE* KimICMGetTWAINProfile(int& size);
KBA_API BYTE* KimICMGetCameraProfile(int& size);
// Defaults: every role but the monitor's points at the colour folder ("euroscalecoated.icc"
// there for CMYK output); colour management off, intent 4. The stop releases every cache.
extern "C" KBA_API void KimICMInitColorProfiles();
extern "C" KBA_API void KimICMDeInitColorProfiles();

// ---- Folders and devices ----
// *size counts bytes of UTF-16, two to a character (not sizeof a wchar_t buffer); on return
// the folder text's byte size.
extern "C" KBA_API int KimICMGetColorDirectory(wchar_t* buffer, DWORD* size);
KBA_API void KimICMGetProfileDirectory(wchar_t* buffer, DWORD& size);
extern "C" KBA_API int KimICMGetICMProfileW(HDC dc, DWORD* size, wchar_t* buffer);
extern "C" KBA_API int KimICMAssociateProfile(DWORD role, const wchar_t* device);
extern "C" KBA_API int KimICMDisassociateProfile(DWORD role, const wchar_t* device);

// ---- Profile files and bytes ----
extern "C" KBA_API int KimICMIsColorProfile(const wchar_t* path);
// The bytes of a profile file with their count in `size`, or null: an array the caller frees
// with delete[] (not KimDelete, which frees single blocks).
KBA_API BYTE* KimICMLoadProfile(const wchar_t* path, int& size);
extern "C" KBA_API DWORD KimICMGetProfileSize(const BYTE* profile);
extern "C" KBA_API BYTE* KimICMDuplicateProfile(const BYTE* profile);
extern "C" KBA_API int KimICMGetProfileHeader(const wchar_t* path, BYTE* header);
extern "C" KBA_API DWORD KimICMGetProfileClass(const wchar_t* path);
extern "C" KBA_API DWORD KimICMGetProfileDataColorSpace(const BYTE* profile);
KBA_API wchar_t* KimICMGetProfileName(const wchar_t* path);
KBA_API wchar_t* KimICMGetProfileName(const BYTE* profile, int size);
KBA_API BYTE* KimICMGetProfilesRGB(int& size);
KBA_API BYTE* KimICMGetProfileAdobeRGB(int& size);

// ---- Colour fields of an image ----
KBA_API BYTE* KimICMGetImageICCProfile(HIMAGE image, int& size);
extern "C" KBA_API int KimICMSetImageICCProfile(HIMAGE image, DWORD code, BYTE* profile, int size, int copy);
extern "C" KBA_API int KimDeleteImageICCProfile(HIMAGE image);
extern "C" KBA_API int KimICMTransferICMData(HIMAGE source, HIMAGE destination);
extern "C" KBA_API DWORD KimICMGetImageColorspace(HIMAGE image);
extern "C" KBA_API int KimICMProfileChanged(HIMAGE a, HIMAGE b);
extern "C" KBA_API int KimICMIsImageInWorkingSpace(HIMAGE image);
extern "C" KBA_API wchar_t* KimICMGetImageColorspaceName(HIMAGE image);
extern "C" KBA_API int KimICMSetImageICCProfileTwain(HIMAGE image);
extern "C" KBA_API int KimICMDoesFormatSupportICM(int format_id);

// ---- Built-in profiles ----
// The profile that the chromaticities, white point and gamma of EXIF data describe, or null.
KBA_API BYTE* KimICMGetColorProfileFromExif(CExifData* exif, int remove);

// ---- Transforms ----
struct sKICMTransform {
  HTRANSFORM transform;        // null: applying the record copies pixels
  HPROFILE destinationProfile;
  HPROFILE proofProfile;
  wchar_t* sourceProfileFile;  // temporary file of the source profile, or null
};

struct sRGBImageBits4ICM {
  void* bits;           // the first row in memory
  int32_t width;
  int32_t height;
  int32_t stride;       // negative: rows run towards lower addresses
  DWORD bitsPerPixel;   // 8, 16, 24 or 48
  DWORD colorSpace;
  const BYTE* profile;
  DWORD profileSize;
};

KBA_API sKICMTransform* KimICMCreateKICMTransform(const BYTE* source, int source_size, const BYTE* destination,
                                                  int destination_size, const BYTE* proof, int proof_size, int best,
                                                  int intent);
KBA_API sKICMTransform* KimICMCreateKICMTransform(const BYTE* source, int source_size, HDC dc, int proof);
KBA_API int KimICMTransformImageBits(sKICMTransform* transform, sRGBImageBits4ICM* source,
                                     sRGBImageBits4ICM* destination);
KBA_API void KimICMFreeKICMTransform(sKICMTransform*& transform);
KBA_API int KimICMColorProfileImageBits(sRGBImageBits4ICM* source, sRGBImageBits4ICM* destination,
                                        const BYTE* source_profile, int source_size, const BYTE* destination_profile,
                                        int destination_size, int best, int intent);
KBA_API int KimICMConvertImageBitsToSpace(sRGBImageBits4ICM* source, sRGBImageBits4ICM* destination, DWORD target);

// ---- Conversions of images ----
KBA_API int KimICMColorProfileImage(HIMAGE source, HIMAGE destination, const BYTE* source_profile, int source_size,
                                    const BYTE* destination_profile, int destination_size, int best, int intent);
KBA_API int KimICMConvertImageToSpace(HIMAGE image, DWORD target);
KBA_API int KimICMConvertImageToSpace(HIMAGE image, HDC dc, int proof);
KBA_API int KimICMColorProofImage(HIMAGE source, HIMAGE destination, const BYTE* source_profile, int source_size);
// A copy in Adobe RGB (24 bits at most) for printers that manage colour; 0 on failure.
KBA_API HIMAGE KimICMGetImageForPrint(HIMAGE image);
// A copy in the printer's space (printer role, else the device's profile) of a 8-, 24- or
// 48-bit image; 0 with `failed` 0 when there is nothing to convert with, 1 when it failed.
KBA_API HIMAGE KimICMGetImageForPrintOutsideDC(HIMAGE image, HDC printer, int& failed);

// ---- Lab, CMYK and grey ----
extern "C" KBA_API int KimICMPaletteTosRGB(HIMAGE grey, HIMAGE rgb, DWORD target);
extern "C" KBA_API int KimICMRGB2Lab(HIMAGE rgb, HIMAGE lab, const BYTE* profile);
extern "C" KBA_API int KimICMLab2RGB(HIMAGE lab, HIMAGE rgb, const BYTE* profile);
// Buffers hold one row per image row in the image's row order: Lab rows are width x 4
// bytes (8-bit) or width x 8 bytes (16-bit) apart, CMYK rows width x 4 bytes.
extern "C" KBA_API int KimRGB2AdobeLab(HIMAGE image, void* lab, int lab_bits);
extern "C" KBA_API int KimAdobeLab2RGB(const void* lab, int lab_bits, HIMAGE image, const BYTE* profile, int size);
extern "C" KBA_API int KimRGB2CMYK(HIMAGE image, BYTE* cmyk, const BYTE* profile, int size, int kymc);
extern "C" KBA_API int KimCMYK2RGB(const BYTE* cmyk, int kymc, HIMAGE image, const BYTE* profile, int size);

// ---- Image files ----
// Embeds the profile in a TIFF (RGB files, saved again) or JPEG file (rewritten without
// decoding); with `keep` a profile already there stays. 1 done; 0 for other formats or failure.
extern "C" KBA_API int KimICMAddProfileToImage(const wchar_t* path, const BYTE* profile, int size, int keep);
// Converts a TIFF, JPEG, HD Photo or JPEG XR file's 24- or 48-bit pixels to the profile and
// saves it again; 1 leaves other files and depths alone.
extern "C" KBA_API int KimICMConvertImageToProfile(const wchar_t* path, const BYTE* profile, int size, int intent);
