// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/icm_transforms.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim/icm/icm_settings.h"
#include "kba/kim/icm/icm_templates.h"
#include "kba/media/util.h"
#include "platform/win/global_memory.h"

namespace {

// Opens the platform's profile handles, builds and runs transform records, and splits raw
// translations over threads. Creating a record opens the destination and the optional proof, then
// describes the source through a temporary file; KimICMFreeKICMTransform releases all of it. A
// record without a platform transform is valid and means a plain copy. The threaded functions take
// a bare transform handle and do not use these records.
constexpr DWORD kSplitMinimum = 400;
constexpr int kMaxSlices = 4;

HPROFILE OpenFile(const wchar_t* path) {
  // The size is in bytes and includes the terminator: a path of 5 characters gives 12.
  PROFILE profile{PROFILE_FILENAME, const_cast<wchar_t*>(path), static_cast<DWORD>((wcslen(path) + 1) * 2)};
  return OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ_PROFILE, OPEN_EXISTING_PROFILE);
}

// Opens a new[] profile and releases it.
HPROFILE OpenAndRelease(BYTE* bytes, int size) {
  // Takes ownership of the bytes: they are deleted whether or not the profile opens, so the caller
  // must not use them again.
  HPROFILE handle = bytes ? KimICMOpenProfile(bytes, size) : nullptr;
  delete[] bytes;
  return handle;
}

void CloseIfOpen(HPROFILE& profile) {
  if (profile) CloseColorProfile(profile);
  profile = nullptr;
}

bool IsDepth(DWORD bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 48; }

// The default stands for 48 bits only because KimICMTransformImageBits has already refused other
// depths.
BMFORMAT FormatOfDepth(DWORD bits) {
  switch (bits) {
    case 8: return BM_GRAY;
    case 16: return BM_16b_GRAY;
    case 24: return BM_RGBTRIPLETS;
    default: return BM_16b_RGB;
  }
}

BYTE* Row(const sRGBImageBits4ICM& image, int row) {
  // The ptrdiff_t cast keeps the product from overflowing int and lets a negative stride step
  // backwards: row 2 with stride -300 is 600 bytes before bits.
  return static_cast<BYTE*>(image.bits) + static_cast<ptrdiff_t>(row) * image.stride;
}

// The plain copy between descriptions when there is no transform.
int CopyBits(const sRGBImageBits4ICM& from, const sRGBImageBits4ICM& to) {
  // Same buffer, depth and stride: nothing has to move. This also accepts 8 and 16 bits, which the
  // loop below refuses.
  if (from.bitsPerPixel == to.bitsPerPixel && from.bits == to.bits && from.stride == to.stride) return 1;
  const size_t samples = static_cast<size_t>(from.width) * 3;
  for (int row = 0; row < from.height; ++row) {
    const BYTE* in = Row(from, row);
    BYTE* out = Row(to, row);
    if (from.bitsPerPixel == to.bitsPerPixel && (from.bitsPerPixel == 24 || from.bitsPerPixel == 48)) {
      // The factor is the bytes per sample, 1 or 2, so 10 pixels copy 30 or 60 bytes. memmove
      // allows the two rows to overlap.
      std::memmove(out, in, samples * (from.bitsPerPixel / 24));
    } else if (from.bitsPerPixel == 48 && to.bitsPerPixel == 24) {
      // Keeps the high byte of each little-endian 16-bit sample. Running forwards works in place,
      // as the write position never passes the read position.
      for (size_t i = 0; i < samples; ++i) out[i] = in[2 * i + 1];
    } else if (from.bitsPerPixel == 24 && to.bitsPerPixel == 48) {
      // Doubling the byte spreads 0..255 over 0..65535, so 0x80 becomes 0x8080. Going from the
      // last sample down lets a row widen in place, because each write lands at or beyond the
      // sample just read.
      for (size_t i = samples; i-- > 0;) out[2 * i] = out[2 * i + 1] = in[i];
    } else {
      return 0;
    }
  }
  return 1;
}

}  // namespace

HPROFILE KimICMOpenSRGBProfile() {
  DWORD bytes = 0;
  // Called without a buffer, this only reports the bytes the path needs.
  GetStandardColorSpaceProfileW(nullptr, kStandardSRGB, nullptr, &bytes);
  if (bytes > 0) {
    // The memory comes zeroed and has one element more than the path needs, so the text is
    // terminated.
    auto* path = static_cast<wchar_t*>(GlobalAlloc(GPTR, (bytes / 2 + 1) * sizeof(wchar_t)));
    HPROFILE handle = nullptr;
    if (path && GetStandardColorSpaceProfileW(nullptr, kStandardSRGB, path, &bytes)) handle = OpenFile(path);
    GlobalFree(path);
    if (handle) return handle;
  }
  const std::wstring folder = KimICMColorFolder() + L"/";
  for (const wchar_t* name : {L"sRGB Color Space Profile.ICC", L"sRGB Color Space Profile.icm"}) {
    if (HPROFILE handle = OpenFile((folder + name).c_str())) return handle;
  }
  int size = 0;
  if (HPROFILE handle = OpenAndRelease(KimICMGetBuiltInSRGBProfileData(size), size)) return handle;
  // The last resort makes a profile from the sRGB template. The platform allocates the result,
  // hence GlobalFree; size 0 makes the helper read the size from the profile's header.
  LOGCOLORSPACEW space{};
  KimICMFillSRGBLogColorSpace(space);
  BYTE* made = nullptr;
  if (!CreateProfileFromLogColorSpaceW(&space, &made)) return nullptr;
  HPROFILE handle = KimICMOpenProfile(made, 0);
  GlobalFree(made);
  return handle;
}

HPROFILE KimICMOpenLabProfile() {
  int size = 0;
  return OpenAndRelease(KimICMGetLabProfileData(size), size);
}

HPROFILE KimICMOpenDestination(const BYTE* profile, int size) {
  // A given profile that does not open gives null. sRGB steps in only when no profile was given.
  return profile ? KimICMOpenProfile(profile, size) : KimICMOpenSRGBProfile();
}

sKICMTransform* KimICMCreateKICMTransform(const BYTE* source, int source_size, const BYTE* destination,
                                          int destination_size, const BYTE* proof, int proof_size, int best,
                                          int intent) {
  auto* record = new (std::nothrow) sKICMTransform{};
  if (!record) return nullptr;
  // Nothing to convert between: the record stays without a transform, and KimICMTransformImageBits
  // then copies the pixels.
  if (!source && !destination && !proof) return record;
  // Equal profiles need no conversion either, but a proof would still change the colours, so it
  // rules this shortcut out.
  if (!proof && KimICMSameProfile(source, source_size, destination, destination_size)) return record;
  record->destinationProfile = KimICMOpenDestination(destination, destination_size);
  if (!record->destinationProfile) {
    delete record;
    return nullptr;
  }
  if (proof) {
    record->proofProfile = KimICMOpenProfile(proof, proof_size);
    if (!record->proofProfile) {
      CloseIfOpen(record->destinationProfile);
      delete record;
      return nullptr;
    }
  }
  // Comes after both handles are open, so the early exits above have no temporary file to delete.
  const LOGCOLORSPACEW space = KimICMSourceTemplate(source, source_size, intent, &record->sourceProfileFile);
  const DWORD flags = (best ? BEST_MODE : NORMAL_MODE) | (record->proofProfile ? USE_RELATIVE_COLORIMETRIC : 0);
  record->transform = CreateColorTransformW(&space, record->destinationProfile, record->proofProfile, flags);
  if (!record->transform) {
    // The record may now own two handles and a file, so the full release is used instead of a bare
    // delete.
    KimICMFreeKICMTransform(record);
    return nullptr;
  }
  return record;
}

sKICMTransform* KimICMCreateKICMTransform(const BYTE* source, int source_size, HDC dc, int proof) {
  int proof_size = 0, monitor_size = 0;
  // Without a printer profile this stays null and the transform is made without proofing.
  const BYTE* printer = proof ? KimICMGetPrinterProfile(proof_size) : nullptr;
  const BYTE* monitor = KimICMGetMonitorProfile(monitor_size);
  BYTE* loaded = nullptr;
  // The monitor role wins, then the profile of the device context. If neither gives one, monitor
  // is null and the destination falls back to sRGB.
  if (!monitor) {
    wchar_t name[MAX_PATH_ICM] = {};
    DWORD length = MAX_PATH_ICM;
    if (KimICMGetICMProfileW(dc, &length, name)) loaded = KimICMLoadProfile(name, monitor_size);
    monitor = loaded;
  }
  sKICMTransform* record =
      KimICMCreateKICMTransform(source, source_size, monitor, monitor_size, printer, proof_size, 1, 0);
  // Only the buffer loaded here is deleted. A profile from the monitor role belongs to the
  // settings.
  delete[] loaded;
  return record;
}

int KimICMTransformImageBits(sKICMTransform* transform, sRGBImageBits4ICM* source, sRGBImageBits4ICM* destination) {
  if (!source || !destination || !IsDepth(source->bitsPerPixel) || source->width != destination->width ||
      source->height != destination->height || source->width <= 0 || source->height <= 0) {
    return 0;
  }
  if (!transform || !transform->transform) return CopyBits(*source, *destination);
  const DWORD in = source->bitsPerPixel;
  const DWORD out = destination->bitsPerPixel;
  const bool rgb = (in == 24 || in == 48) && (out == 24 || out == 48);
  // Grey is translated only to the same depth, while 24 and 48 bits may be mixed.
  if (!rgb && in != out) return 0;
  // Rows are translated from the lowest address up, so negative strides are turned around.
  sRGBImageBits4ICM from = *source, to = *destination;
  for (sRGBImageBits4ICM* side : {&from, &to}) {
    if (side->stride < 0) {
      // Has to run before the sign changes, because Row uses the stride. With 100 rows and stride
      // -300, bits moves back 29700 bytes to the lowest row.
      side->bits = Row(*side, side->height - 1);
      side->stride = -side->stride;
    }
  }
  return TranslateBitmapBits(transform->transform, from.bits, FormatOfDepth(in), from.width, from.height,
                             from.stride, to.bits, FormatOfDepth(out), to.stride, nullptr, 0);
}

void KimICMFreeKICMTransform(sKICMTransform*& transform) {
  if (!transform) return;
  // The transform goes first, then the handles it was made from, then the file its source template
  // named.
  if (transform->transform) DeleteColorTransform(transform->transform);
  CloseIfOpen(transform->proofProfile);
  CloseIfOpen(transform->destinationProfile);
  KimICMReleaseSourceFile(transform->sourceProfileFile);
  delete transform;
  transform = nullptr;
}

std::vector<KimICMSlice> KimICMPlanSlices(DWORD width, DWORD height, int processors) {
  // With at least 400 rows and at most 4 slices, each slice of a split has 100 rows or more, so
  // none is empty.
  if (processors < 2 || width < kSplitMinimum || height < kSplitMinimum) return {{0, height}};
  const DWORD count = static_cast<DWORD>(std::min(processors, kMaxSlices));
  const DWORD rows = height / count;
  std::vector<KimICMSlice> slices;
  for (DWORD i = 0; i + 1 < count; ++i) slices.push_back({i * rows, rows});
  // The last slice takes the rounding remainder: 1002 rows on 4 processors give three slices of
  // 250 and a last one of 252 starting at row 750.
  slices.push_back({(count - 1) * rows, height - (count - 1) * rows});
  return slices;
}

BOOL KimICMTranslateBitmapBitsOn(int processors, HTRANSFORM transform, PVOID source, BMFORMAT source_format,
                                 DWORD width, DWORD height, DWORD source_stride, PVOID destination,
                                 BMFORMAT destination_format, DWORD destination_stride, PBMCALLBACKFN callback,
                                 ULONG_PTR data) {
  const std::vector<KimICMSlice> slices = KimICMPlanSlices(width, height, processors);
  // The callback is passed on only here, where the whole image is one slice.
  if (slices.size() == 1) {
    return TranslateBitmapBits(transform, source, source_format, width, height, source_stride, destination,
                               destination_format, destination_stride, callback, data);
  }
  auto run = [&](const KimICMSlice& slice) {
    // Widening first_row to size_t keeps the byte offset from wrapping at 32 bits in a 64-bit
    // process.
    return TranslateBitmapBits(transform, static_cast<BYTE*>(source) + size_t{slice.first_row} * source_stride,
                               source_format, width, slice.rows, source_stride,
                               static_cast<BYTE*>(destination) + size_t{slice.first_row} * destination_stride,
                               destination_format, destination_stride, nullptr, 0);
  };
  // Sized before a thread starts and not resized afterwards, so each thread can write its own
  // element without a lock.
  std::vector<BOOL> answers(slices.size(), FALSE);
  std::vector<std::thread> threads;
  std::vector<size_t> on_caller;
  for (size_t i = 0; i + 1 < slices.size(); ++i) {
    try {
      // i is captured by value because the loop goes on changing it while the thread runs.
      threads.emplace_back([&, i] { answers[i] = run(slices[i]); });
    } catch (...) {
      on_caller.push_back(i);  // a slice whose thread cannot start runs here
    }
  }
  on_caller.push_back(slices.size() - 1);
  bool caller_ok = true;
  for (size_t i : on_caller) {
    // After one failure the caller skips its remaining slices, as the answer is already FALSE.
    if (caller_ok) caller_ok = run(slices[i]) != FALSE;
  }
  // Joined before any return: the threads use locals of this function by reference, and destroying
  // a thread that is not joined ends the process.
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i + 1 < slices.size(); ++i) {
    // Slices that ran on the caller never set answers, so they are left out here and judged by
    // caller_ok.
    if (std::find(on_caller.begin(), on_caller.end(), i) == on_caller.end() && !answers[i]) return FALSE;
  }
  return caller_ok ? TRUE : FALSE;
}

BOOL KimICMTranslateBitmapBitsThreaded(HTRANSFORM transform, PVOID source, BMFORMAT source_format, DWORD width,
                                       DWORD height, DWORD source_stride, PVOID destination,
                                       BMFORMAT destination_format, DWORD destination_stride,
                                       PBMCALLBACKFN callback, ULONG_PTR data) {
  return KimICMTranslateBitmapBitsOn(KdaUtilGetProcessorCount(FALSE), transform, source, source_format, width, height,
                                     source_stride, destination, destination_format, destination_stride, callback,
                                     data);
}
