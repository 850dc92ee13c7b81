// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "platform/icm/src/lcms_support.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace kp::icm {

namespace {

// The empty body drops Little CMS's error text; callers learn of a failure from a null or zero
// result.
void IgnoreError(cmsContext, cmsUInt32Number, const char*) {}

// Works on any host byte order and alignment, but needs four readable bytes at p. Each byte is
// widened before its shift, because a promoted int would overflow for a top byte of 0x80 or more.
// The bytes 00 00 02 0C give 524.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// An empty file counts as a failure, just like one that cannot be opened, so true means at least
// one byte was read.
bool ReadWholeFile(std::wstring_view path, std::vector<uint8_t>& bytes) {
  std::ifstream file(WideToUtf8(path), std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

// A tone curve of the gamma that a 16.16 fixed-point word holds (1.0 when it is 0).
cmsToneCurve* GammaCurve(DWORD fixed) {
  // For example 0x00023333 is 144179, and 144179 / 65536 is about 2.2.
  const double gamma = fixed ? fixed / 65536.0 : 1.0;
  return cmsBuildGamma(nullptr, gamma);
}

// End points are fixed-point numbers with 30 fraction bits: 0x40000000 becomes 1.0 and 0x1BE8815E
// about 0.43607.
cmsCIEXYZ EndPoint(const CIEXYZ& point) {
  constexpr double kScale = 1.0 / (1 << 30);
  return {point.ciexyzX * kScale, point.ciexyzY * kScale, point.ciexyzZ * kScale};
}

// A display profile whose colorants are the end points as they stand and whose curves
// are the three gammas.
cmsHPROFILE CalibratedProfile(const LOGCOLORSPACEW& colorSpace) {
  cmsHPROFILE profile = NewDisplayProfile();
  if (!profile) return nullptr;
  WriteProfileText(profile, cmsSigProfileDescriptionTag, "Calibrated RGB");
  WriteProfileText(profile, cmsSigCopyrightTag, "No copyright, use freely");
  const cmsCIEXYZ red = EndPoint(colorSpace.lcsEndpoints.ciexyzRed);
  const cmsCIEXYZ green = EndPoint(colorSpace.lcsEndpoints.ciexyzGreen);
  const cmsCIEXYZ blue = EndPoint(colorSpace.lcsEndpoints.ciexyzBlue);
  // The colorants go in without any chromatic adaptation, so the end points are taken as already
  // relative to D50, the white of the ICC connection space.
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsWriteTag(profile, cmsSigRedColorantTag, &red);
  cmsWriteTag(profile, cmsSigGreenColorantTag, &green);
  cmsWriteTag(profile, cmsSigBlueColorantTag, &blue);
  // The two arrays run in parallel: gammas[i] becomes the curve stored under curves[i], so their
  // order must match.
  const DWORD gammas[3] = {colorSpace.lcsGammaRed, colorSpace.lcsGammaGreen, colorSpace.lcsGammaBlue};
  const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int i = 0; i < 3; ++i) {
    cmsToneCurve* curve = GammaCurve(gammas[i]);
    if (curve) cmsWriteTag(profile, curves[i], curve);
    // cmsWriteTag stores a duplicate, so the curve is still owned here. cmsFreeToneCurve ignores
    // null, which covers a failed build.
    cmsFreeToneCurve(curve);
  }
  return profile;
}

}  // namespace

// call_once installs the handler a single time, even when several threads make their first colour
// call together.
void QuietErrors() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(IgnoreError); });
}

cmsHPROFILE NewDisplayProfile() {
  QuietErrors();
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  if (!profile) return nullptr;
  // The version has to be set before tags are written, since Little CMS picks the stored type of a
  // text tag from it: below version 4 a description is not written as mluc.
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigDisplayClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigXYZData);
  return profile;
}

// Stores the text as the one en-US entry of a localised string. When that string cannot be
// allocated, the tag is simply left out and the caller is not told.
void WriteProfileText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  if (!mlu) return;
  cmsMLUsetASCII(mlu, "en", "US", text);
  cmsWriteTag(profile, tag, mlu);
  cmsMLUfree(mlu);
}

cmsHPROFILE OpenFromBytes(const std::vector<uint8_t>& bytes) {
  QuietErrors();
  // 128 bytes is the length of an ICC header. The length test comes first because it also
  // guarantees the four bytes that BigEndian32 reads. A stated size below the buffer's is
  // accepted; a larger one means the data is cut short.
  if (bytes.size() < 128 || BigEndian32(bytes.data()) > bytes.size()) return nullptr;
  return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

std::vector<uint8_t> SaveToBytes(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // The first call has no buffer and only asks for the size; the second one writes.
  if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) return {};
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

cmsHPROFILE ProfileFromLogColorSpace(const LOGCOLORSPACEW& colorSpace) {
  QuietErrors();
  // A named file wins over the end points and gammas, and there is no fallback to them when it
  // cannot be read or parsed.
  if (colorSpace.lcsCSType == LCS_CALIBRATED_RGB && colorSpace.lcsFilename[0]) {
    std::vector<uint8_t> bytes;
    // wcsnlen stops at the array's end, so a name that fills it without a terminator is not read
    // past.
    const std::wstring path(colorSpace.lcsFilename, wcsnlen(colorSpace.lcsFilename, MAX_PATH_ICM));
    return ReadWholeFile(path, bytes) ? OpenFromBytes(bytes) : nullptr;
  }
  if (colorSpace.lcsCSType == LCS_CALIBRATED_RGB) return CalibratedProfile(colorSpace);
  return cmsCreate_sRGBProfile();
}

}  // namespace kp::icm

using namespace kp::icm;

// The result owns copies of everything, so the caller's buffer or file is not needed afterwards.
// Until release() the unique_ptr frees the object on each early return; then the caller owns it
// and ends it with CloseColorProfile.
HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD access, DWORD, DWORD) {
  if (!profile || !profile->pProfileData || access != PROFILE_READ) return nullptr;
  auto object = std::make_unique<KpColorProfile>();
  if (profile->dwType == PROFILE_MEMBUFFER) {
    const auto* data = static_cast<const uint8_t*>(profile->pProfileData);
    object->bytes.assign(data, data + profile->cbDataSize);
  } else if (profile->dwType == PROFILE_FILENAME) {
    // The name must end in a null, as cbDataSize is not consulted for files.
    const auto* path = static_cast<const wchar_t*>(profile->pProfileData);
    if (!ReadWholeFile(path, object->bytes)) return nullptr;
  } else {
    return nullptr;
  }
  // This must precede the resize below: success proves that the stated size is no larger than the
  // buffer, so the resize can only shorten it.
  object->handle = OpenFromBytes(object->bytes);
  if (!object->handle) return nullptr;
  // Bytes past the size the header states belong to no profile.
  object->bytes.resize(BigEndian32(object->bytes.data()));
  return object.release();
}

// The struct has no destructor for its Little CMS handle, so the handle is closed explicitly
// before the object goes.
BOOL CloseColorProfile(HPROFILE profile) {
  if (!profile) return FALSE;
  cmsCloseProfile(profile->handle);
  delete profile;
  return TRUE;
}

BOOL GetColorProfileHeader(HPROFILE profile, PROFILEHEADER* header) {
  if (!profile || !header) return FALSE;
  const uint8_t* raw = profile->bytes.data();
  DWORD* words = reinterpret_cast<DWORD*>(header);
  // Every field up to the reserved bytes is a 32-bit big-endian number in the file.
  constexpr size_t kNumbers = offsetof(PROFILEHEADER, phReserved) / 4;
  // Converts to host order, so the file's bytes 52 47 42 20 read as 0x52474220.
  for (size_t i = 0; i < kNumbers; ++i) words[i] = BigEndian32(raw + 4 * i);
  std::memcpy(header->phReserved, raw + offsetof(PROFILEHEADER, phReserved), sizeof header->phReserved);
  return TRUE;
}

// On entry *size is the buffer's capacity, on return the bytes available from offset. A null or
// short buffer gives FALSE with *size set, which is how a caller asks for the length; an absent
// tag leaves *size alone.
BOOL GetColorProfileElement(HPROFILE profile, DWORD tag, DWORD offset, DWORD* size, PVOID buffer, BOOL* reference) {
  if (!profile || !size) return FALSE;
  if (reference) *reference = FALSE;
  const auto signature = static_cast<cmsTagSignature>(tag);
  if (!cmsIsTag(profile->handle, signature)) return FALSE;
  const cmsUInt32Number whole = cmsReadRawTag(profile->handle, signature, nullptr, 0);
  if (whole == 0 || offset > whole) return FALSE;
  // A 100-byte element read from offset 40 leaves 60. An offset equal to the length passes the
  // test above and leaves 0.
  const DWORD wanted = whole - offset;
  const DWORD capacity = *size;
  *size = wanted;
  if (!buffer || capacity < wanted) return FALSE;
  // Little CMS reads a raw tag from its start, so the whole element is fetched and the part from
  // offset copied out.
  std::vector<uint8_t> raw(whole);
  if (cmsReadRawTag(profile->handle, signature, raw.data(), whole) != whole) return FALSE;
  std::memcpy(buffer, raw.data() + offset, wanted);
  return TRUE;
}

// Uses the same size protocol as GetColorProfileElement, over the bytes as trimmed on opening.
BOOL GetColorProfileFromHandle(HPROFILE profile, BYTE* buffer, DWORD* size) {
  if (!profile || !size) return FALSE;
  const DWORD needed = static_cast<DWORD>(profile->bytes.size());
  const DWORD capacity = *size;
  *size = needed;
  if (!buffer || capacity < needed) return FALSE;
  std::memcpy(buffer, profile->bytes.data(), needed);
  return TRUE;
}

// No length is returned; a caller takes it from the profile's first four bytes. The block comes
// from GlobalAlloc and is the caller's to release with GlobalFree. *buffer stays null on failure.
BOOL CreateProfileFromLogColorSpaceW(const LOGCOLORSPACEW* colorSpace, BYTE** buffer) {
  if (!colorSpace || !buffer) return FALSE;
  *buffer = nullptr;
  cmsHPROFILE profile = ProfileFromLogColorSpace(*colorSpace);
  if (!profile) return FALSE;
  const std::vector<uint8_t> bytes = SaveToBytes(profile);
  // Closed before the result is looked at, so that both outcomes release it.
  cmsCloseProfile(profile);
  if (bytes.empty()) return FALSE;
  auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, bytes.size()));
  if (!block) return FALSE;
  std::memcpy(block, bytes.data(), bytes.size());
  *buffer = block;
  return TRUE;
}
