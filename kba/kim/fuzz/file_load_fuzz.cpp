// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the loaders as a program does: a file named by its format, loaded
// by path with and without the metadata, as a preview, through the older entry point and its
// fall-back to the older readers, and by the older file readers themselves (TIFF pages are
// stretched to square pixels as the default settings ask). Every image given must have
// pixels within the readers' size limit.
#include <cstddef>
#include <cstdint>

#include "kba/formats/gif_data.h"
#include "kba/kim/fuzz/fuzz_library.h"
#include "kba/kim/older_loader.h"
#include "kba/kim_loading.h"

namespace {

constexpr UINT kPixelRequests[] = {0xFFFF, 0xFFFF | KIMLOAD_METADATA, KIMLOAD_PIXELS | KIMLOAD_METADATA};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kim_fuzz::FuzzLibrary& library = kim_fuzz::FuzzLibrary::Get();
  const std::filesystem::path path = library.Write(data, size);
  const std::wstring wide = path.wstring();
  for (const UINT flags : kPixelRequests) {
    const HIMAGE image = KimLoadImageFromFileW(wide.c_str(), 0, 0, flags, nullptr, nullptr, nullptr);
    kim_fuzz::CheckLoaded(image, size, "the file loader");
    KIMDeleteImage(image);
  }
  KIMDeleteImage(KimLoadImageFromFileW(wide.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr));
  const HIMAGE older_entry = KIMLoadImageOffsetW(nullptr, wide.c_str(), 0, nullptr, 0, 0);
  kim_fuzz::CheckLoaded(older_entry, size, "the older entry point");
  KIMDeleteImage(older_entry);
  tagKimFileRecord record{};
  const HIMAGE older = KimLoadImageFileOld(nullptr, path.string().c_str(), 0, 0, &record, -3, nullptr);
  kim_fuzz::CheckLoaded(older, size, "the older file readers");
  delete record.gifData;
  KIMDeleteImage(older);
  std::filesystem::remove(path);
  return 0;
}
