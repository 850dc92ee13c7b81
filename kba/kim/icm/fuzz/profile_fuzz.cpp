// SPDX-License-Identifier: GPL-3.0-or-later
// Profile bytes from outside: loaded from a file, named, asked for their colour space and
// used as the source of a transform that translates a few pixels. Nothing may crash, hang or
// print.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "kba/kim/icm/icm_transforms.h"
#include "kba/kim_icm.h"

namespace {

// Writes each fuzz input to a temporary profile file, loads it back through the profile readers
// and, when it loads, uses the bytes as the source of two colour translations of a tiny picture.
// The readers that take a path run on every input, while those that take bytes run just on what
// KimICMLoadProfile accepted.
const std::filesystem::path& ProfileFile() {
  // The process id keeps parallel runs from overwriting one another's file.
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kelvo-profile-fuzz-" + std::to_string(getpid()) + ".icc");
  return path;
}

void Translate(const BYTE* profile, int size) {
  sKICMTransform* transform = KimICMCreateKICMTransform(profile, size, nullptr, 0, nullptr, 0, 1, 0);
  // Eight pixels, 4 wide and 2 high, at 3 bytes each: 24 bytes in rows of 12, with the second row
  // left black.
  BYTE pixels[4 * 2 * 3] = {0, 0, 255, 255, 255, 255, 10, 200, 30, 128, 128, 128};
  BYTE out[sizeof pixels] = {};
  sRGBImageBits4ICM from{pixels, 4, 2, 12, 24, KIM_ICM_EMBEDDED, profile, static_cast<DWORD>(size)};
  sRGBImageBits4ICM to{out, 4, 2, 12, 24, KIM_ICM_SRGB, nullptr, 0};
  KimICMTransformImageBits(transform, &from, &to);
  KimICMFreeKICMTransform(transform);
  KimICMColorProfileImageBits(&from, &to, profile, size, nullptr, 0, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // The inner block closes the stream, so the bytes are written out before the loader opens the
    // path.
    std::ofstream file(ProfileFile(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int loaded_size = 0;
  std::unique_ptr<BYTE[]> loaded(KimICMLoadProfile(ProfileFile().wstring().c_str(), loaded_size));
  std::unique_ptr<wchar_t[]> from_file(KimICMGetProfileName(ProfileFile().wstring().c_str()));
  KimICMIsColorProfile(ProfileFile().wstring().c_str());
  if (!loaded) return 0;
  std::unique_ptr<wchar_t[]> name(KimICMGetProfileName(loaded.get(), loaded_size));
  KimICMGetProfileDataColorSpace(loaded.get());
  Translate(loaded.get(), loaded_size);
  std::filesystem::remove(ProfileFile());
  return 0;
}
